#include "features/live/live_preview_view.h"

#include "core/config/app_theme.h"
#include "features/live/programm_zeilen.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/zeilen_kuerzen.h"
#include "l10n/app_localizations.h"
#include "player/player_controller.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

constexpr int kBeschreibungZeilen = 14;
constexpr int kBalkenHoehe = 5;
constexpr int kZeitSpalte = 56;
constexpr int kLogoBreite = 160;
constexpr int kSymbol = 64;

QLabel *zeile(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

void gedaempft(QLabel *label)
{
    QPalette p = label->palette();
    QColor farbe = p.color(QPalette::WindowText);
    farbe.setAlphaF(0.6f);
    p.setColor(QPalette::WindowText, farbe);
    label->setPalette(p);
}

} // namespace

LivePreviewView::LivePreviewView(QWidget *parent, LivePreviewUmgebung umgebung) : QWidget(parent)
{
    m_bild = new QStackedWidget(this);
    m_bild->setObjectName(QStringLiteral("vorschau-bild"));
    m_bild->setMinimumHeight(120);
    m_videoSeite = new QWidget(m_bild);
    m_videoSeite->setObjectName(QStringLiteral("vorschau-video"));
    auto *videoLage = new QVBoxLayout(m_videoSeite);
    videoLage->setContentsMargins(0, 0, 0, 0);
    m_nichtMoeglich = zeile(m_bild, "vorschau-nicht-moeglich");
    m_nichtMoeglich->setAlignment(Qt::AlignCenter);
    m_nichtMoeglich->setWordWrap(true);
    m_warten = new QProgressBar(m_bild);
    m_warten->setObjectName(QStringLiteral("vorschau-warten"));
    m_warten->setRange(0, 0);
    m_warten->setTextVisible(false);
    m_logo = new QWidget(m_bild);
    m_logo->setObjectName(QStringLiteral("vorschau-logo"));
    auto *logoLage = new QVBoxLayout(m_logo);
    logoLage->setAlignment(Qt::AlignCenter);
    for (QWidget *seite : {m_videoSeite, static_cast<QWidget *>(m_nichtMoeglich), static_cast<QWidget *>(m_warten),
                           static_cast<QWidget *>(m_logo)})
        m_bild->addWidget(seite);

    m_spalte = new QScrollArea(this);
    m_spalte->setObjectName(QStringLiteral("vorschau-spalte"));
    m_spalte->setWidgetResizable(true);
    m_spalte->setFrameShape(QFrame::NoFrame);
    m_spalte->setFocusPolicy(Qt::NoFocus);
    m_spalte->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inhalt = new QWidget(m_spalte);
    auto *lage = new QVBoxLayout(inhalt);
    m_name = zeile(inhalt, "vorschau-name");
    QFont fett = m_name->font();
    fett.setBold(true);
    fett.setPointSizeF(fett.pointSizeF() * 1.3);
    m_name->setFont(fett);
    m_hinweis = zeile(inhalt, "vorschau-hinweis");
    gedaempft(m_hinweis);
    m_titel = zeile(inhalt, "vorschau-titel");
    m_titel->setWordWrap(true);
    m_balken = new QProgressBar(inhalt);
    m_balken->setObjectName(QStringLiteral("vorschau-balken"));
    m_balken->setRange(0, 1000);
    m_balken->setTextVisible(false);
    m_balken->setFixedHeight(kBalkenHoehe);
    m_rest = zeile(inhalt, "vorschau-rest");
    m_beschreibung = zeile(inhalt, "vorschau-beschreibung");
    m_danach = zeile(inhalt, "vorschau-danach");
    QFont fettKlein = m_danach->font();
    fettKlein.setBold(true);
    m_danach->setFont(fettKlein);
    auto *folge = new QGridLayout;
    folge->setColumnMinimumWidth(0, kZeitSpalte);
    folge->setColumnStretch(1, 1);
    for (int i = 0; i < LivePreviewPane::kFolgende; ++i) {
        m_folgeZeiten.append(zeile(inhalt, "vorschau-folge-zeit"));
        m_folgeTitel.append(zeile(inhalt, "vorschau-folge-titel"));
        m_folgeTitel.last()->setMinimumWidth(1);
        folge->addWidget(m_folgeZeiten.last(), i, 0, Qt::AlignTop);
        folge->addWidget(m_folgeTitel.last(), i, 1, Qt::AlignTop);
    }
    for (QWidget *w :
         {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_hinweis), static_cast<QWidget *>(m_titel),
          static_cast<QWidget *>(m_balken), static_cast<QWidget *>(m_rest), static_cast<QWidget *>(m_beschreibung),
          static_cast<QWidget *>(m_danach)})
        lage->addWidget(w);
    lage->addLayout(folge);
    lage->addStretch(1);
    m_spalte->setWidget(inhalt);

    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->addWidget(m_bild, 1);
    aussen->addWidget(m_spalte, 1);

    // Made last: the pane reports to the widgets above from its first moment.
    m_pane = new LivePreviewPane(std::move(umgebung), this);
    connect(m_pane, &LivePreviewPane::geaendert, this, &LivePreviewView::zeigen);
    zeigen();
}

void LivePreviewView::setVideoFraction(double fraction)
{
    m_videoFraction = std::clamp(fraction, 0.0, 1.0);
    auto *aussen = static_cast<QVBoxLayout *>(layout());
    const int bild = int(std::lround(m_videoFraction * 100));
    aussen->setStretch(0, bild);
    aussen->setStretch(1, 100 - bild);
}

QWidget *LivePreviewView::bildSeite() const
{
    return m_bild->currentWidget();
}

void LivePreviewView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        zeigen();
}

void LivePreviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    spalteZeigen();
}

void LivePreviewView::zeigen()
{
    videoAbgleichen();
    bildZeigen();
    spalteZeigen();
}

// One video view per player: a new player (after a stop) gets a new view, a stop takes the old one away.
void LivePreviewView::videoAbgleichen()
{
    PlayerController *player = m_pane->player();
    if (m_video && m_videoFuer == player)
        return;
    delete m_video;
    m_videoFuer = player;
    if (!player)
        return;
    m_video = player->buildVideo(false);
    m_video->setFocusPolicy(Qt::NoFocus);
    m_videoSeite->layout()->addWidget(m_video);
}

void LivePreviewView::bildZeigen()
{
    const std::optional<L> l = L::tryOf(this);
    switch (m_pane->bild()) {
    case LivePreviewPane::Bild::Video:
        m_bild->setCurrentWidget(m_videoSeite);
        break;
    case LivePreviewPane::Bild::NichtMoeglich:
        m_nichtMoeglich->setText(l ? l->livePreviewNotPossible() : QString());
        m_bild->setCurrentWidget(m_nichtMoeglich);
        break;
    case LivePreviewPane::Bild::Warten:
        m_bild->setCurrentWidget(m_warten);
        break;
    case LivePreviewPane::Bild::Logo:
        logoZeigen();
        m_bild->setCurrentWidget(m_logo);
        break;
    }
}

void LivePreviewView::logoZeigen()
{
    const std::optional<LiveChannel> &channel = m_pane->channel();
    std::optional<QString> adresse = channel ? channel->logo() : std::nullopt;
    if (adresse && adresse->isEmpty())
        adresse.reset();
    if (m_logoBild && adresse == m_logoAdresse)
        return;
    delete m_logoBild;
    m_logoAdresse = adresse;
    const auto symbol = [](QWidget *parent) -> QWidget * {
        auto *label = zeile(parent, "vorschau-tv-symbol");
        label->setPixmap(
            materialPixmap(MaterialSymbol::liveTv, kSymbol, AppAccent::textColor(), label->devicePixelRatioF()));
        return label;
    };
    m_logoBild =
        adresse
            ? new PlakatBild(*adresse, kLogoBreite,
                             {.fit = Qt::KeepAspectRatio, .breite = kLogoBreite, .hoehe = {}, .fehler = symbol}, m_logo)
            : symbol(m_logo);
    m_logo->layout()->addWidget(m_logoBild);
}

void LivePreviewView::spalteZeigen()
{
    const std::optional<L> l = L::tryOf(this);
    const std::optional<LiveChannel> &channel = m_pane->channel();
    const std::optional<EpgEntry> jetzt = m_pane->laufend();
    const QList<EpgEntry> danach = m_pane->folgende();

    m_name->setVisible(channel.has_value());
    m_name->setText(channel ? channel->name() : QString());
    m_hinweis->setVisible(!channel || !jetzt);
    if (!channel)
        m_hinweis->setText(l ? l->livePickChannelHint() : QString());
    else if (!jetzt)
        m_hinweis->setText(!l ? QString() : m_pane->programmLaedt() ? l->liveProgrammeLoading() : l->liveNoProgramme());

    m_titel->setVisible(jetzt.has_value());
    m_balken->setVisible(jetzt.has_value());
    m_rest->setVisible(jetzt.has_value());
    m_beschreibungText = jetzt && jetzt->description ? *jetzt->description : QString();
    m_beschreibung->setVisible(!m_beschreibungText.isEmpty());
    if (jetzt) {
        m_titel->setText(jetzt->title);
        m_balken->setValue(int(ProgrammZeilen::fortschritt(*jetzt, m_pane->clock()) * 1000));
        m_rest->setText(l ? ProgrammZeilen::restZeile(*l, *jetzt, m_pane->clock()) : QString());
    }
    beschreibungKuerzen();

    m_danach->setVisible(!danach.isEmpty());
    m_danach->setText(l ? l->liveDanach() : QString());
    for (int i = 0; i < LivePreviewPane::kFolgende; ++i) {
        const bool da = i < danach.size();
        m_folgeZeiten[i]->setVisible(da);
        m_folgeTitel[i]->setVisible(da);
        if (!da)
            continue;
        m_folgeZeiten[i]->setText(ProgrammZeilen::uhrzeit(danach[i].start));
        const int breite = std::max(1, m_spalte->viewport()->width() - kZeitSpalte - 24);
        m_folgeTitel[i]->setText(m_folgeTitel[i]->fontMetrics().elidedText(danach[i].title, Qt::ElideRight, breite));
    }
}

void LivePreviewView::beschreibungKuerzen()
{
    if (m_beschreibungText.isEmpty())
        return;
    const int breite = std::max(1, m_spalte->viewport()->width() - 24);
    m_beschreibung->setText(hoechstensZeilen(m_beschreibungText, m_beschreibung->font(), breite, kBeschreibungZeilen));
}

} // namespace tolvek
