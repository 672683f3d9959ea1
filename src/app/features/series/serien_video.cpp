#include "features/series/serien_video.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/series/serien_spieler.h"
#include "features/shared/focus_ring.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/vollbild_zurueck.h"
#include "l10n/app_localizations.h"
#include "player/player_controller.h"
#include "player/player_texte.h"

#include <QPushButton>

namespace tolvek {

SerienVideo::SerienVideo(SerienSpieler &spieler, QWidget *parent) : QWidget(parent), m_spieler(spieler)
{
    setObjectName(QStringLiteral("video"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette schwarz = palette();
    schwarz.setColor(QPalette::Window, Qt::black);
    setPalette(schwarz);

    m_bild = m_spieler.buildVideo();
    if (m_bild) {
        m_bild->setParent(this);
        m_bild->setFocusPolicy(Qt::NoFocus);
        m_bild->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_ring = new LadeRing(this);
    m_fehler = new TextLabel(this);
    m_fehler->setObjectName(QStringLiteral("video-fehler"));
    m_fehler->setTextFormat(Qt::PlainText);
    m_fehler->setWordWrap(true);
    m_fehler->setAlignment(Qt::AlignCenter);
    QPalette rot = m_fehler->palette();
    rot.setColor(QPalette::WindowText, AppAccent::errorColor());
    m_fehler->setPalette(rot);

    m_naechste = new QPushButton(L::of(parent ? parent : this).setNextEpisodeTitle(), this);
    m_naechste->setObjectName(QStringLiteral("naechste-folge"));
    m_naechste->setFocusPolicy(Qt::StrongFocus);
    fuelle(m_naechste);
    setSymbol(m_naechste, MaterialSymbol::fastForward,
              AppAccent::byName(ProfileManager::instance().effectiveAccent()).onPrimary());
    connect(m_naechste, &QPushButton::clicked, this, &SerienVideo::naechsteFolgeGedrueckt);
    m_naechsteRing = new FocusRing(m_naechste, this);
    m_zurueck = new VollbildZurueck(
        QStringLiteral("vollbild-zurueck"), [this] { emit zurueck(); }, [this] { setFocus(Qt::OtherFocusReason); },
        QString(), this);
    auffrischen();
}

void SerienVideo::auffrischen()
{
    m_ring->setVisible(m_spieler.buffering());
    const std::optional<QString> fehler = m_spieler.fehler();
    m_fehler->setText(fehler ? L::of(this).livePlayerError(fehlerAnzeige(PlayerTexte::aktuell(), *fehler)) : QString());
    m_fehler->setVisible(fehler.has_value());
    m_naechsteRing->setVisible(m_spieler.zeigeNaechsteFolge());
    const std::optional<Episode> folge = m_spieler.aktuelleFolge();
    m_zurueck->setTitle(folge ? folge->title() : QString());
    m_zurueck->setVisible(m_spieler.vollbild());
    anordnen();
}

void SerienVideo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    anordnen();
}

void SerienVideo::anordnen()
{
    if (m_bild)
        m_bild->setGeometry(rect());
    const QSize ring = m_ring->sizeHint().isValid() ? m_ring->sizeHint() : QSize(48, 48);
    m_ring->setGeometry(
        QRect(QPoint(0, 0), ring).translated(rect().center() - QPoint(ring.width(), ring.height()) / 2));
    m_fehler->setGeometry(rect().adjusted(kRand, kRand, -kRand, -kRand));
    m_naechsteRing->adjustSize();
    const QSize knopf = m_naechsteRing->size();
    m_naechsteRing->move(width() - kRand - knopf.width(), height() - kRand - knopf.height());
    m_naechsteRing->raise();
    m_zurueck->setGeometry(0, 0, width(), VollbildZurueck::kHeight);
    m_zurueck->raise();
}

} // namespace tolvek
