/*
 * Wraps the shared player area around the episode player and adds two next-episode controls, one
 * in the bar and one over the picture. The area pulls position, duration and play state through
 * callbacks and seeks through another, while auffrischen() pushes a full snapshot of the player
 * into it. The owner has to call auffrischen() whenever the player changes, since nothing here
 * listens to the player itself. The bar's control starts the next episode directly; the button
 * over the picture only emits a signal for the owner.
 */
#include "features/series/serien_video.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/series/serien_spieler.h"
#include "features/shared/focus_ring.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/load_error.h"
#include "features/shared/player_flaeche.h"
#include "features/shared/player_symbole.h"
#include "features/shared/symbol_icon.h"
#include "l10n/app_localizations.h"
#include "player/player_controller.h"

#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

SerienVideo::SerienVideo(SerienSpieler &spieler, PlayerFlaecheHaken haken, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_spieler(spieler)
{
    setObjectName(QStringLiteral("serie-player"));
    const L l = L::of(parent ? parent : this);

    m_leistenNaechste = new QToolButton(this);
    m_leistenNaechste->setObjectName(QStringLiteral("player-naechste-folge"));
    m_leistenNaechste->setFocusPolicy(Qt::StrongFocus);
    m_leistenNaechste->setIconSize(QSize(24, 24));
    setSymbol(m_leistenNaechste, kSymbolSkipNext, Qt::white);
    m_leistenNaechste->setToolTip(l.setNextEpisodeTitle());
    connect(m_leistenNaechste, &QToolButton::clicked, this, &SerienVideo::naechsteSpielen);

    // The bar's button must exist by now: it travels into the area with the hooks, which are moved
    // away a few lines further down.
    haken.vorStopp = {m_leistenNaechste};
    haken.fokusMarke = QStringLiteral("Serie/null");
    // The callbacks hold a plain pointer to the player, so the player has to outlive the area that
    // calls them.
    PlayerLeisteQuelle quelle{[s = &spieler] { return s->position(); }, [s = &spieler] { return s->dauer(); },
                              [s = &spieler](std::chrono::milliseconds stelle) { s->seek(stelle); },
                              [s = &spieler] { return s->playing(); }};
    m_flaeche = new PlayerFlaeche(*spieler.controller(), std::move(quelle), std::move(haken), scheduler, this);
    auto *lage = new QVBoxLayout(this);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->addWidget(m_flaeche);

    m_naechste = new QPushButton(l.setNextEpisodeTitle(), this);
    m_naechste->setObjectName(QStringLiteral("naechste-folge"));
    m_naechste->setFocusPolicy(Qt::StrongFocus);
    fuelle(m_naechste);
    m_naechste->setIconSize(QSize(22, 22));
    setSymbol(m_naechste, kSymbolSkipNext,
              AppAccent::byName(ProfileManager::instance().effectiveAccent()).onPrimary());
    connect(m_naechste, &QPushButton::clicked, this, &SerienVideo::naechsteFolgeGedrueckt);
    // The ring encloses the button, so auffrischen() shows and hides the ring and the button goes
    // with it.
    m_naechsteRing = new FocusRing(m_naechste, this);
    m_flaeche->setUeberLeiste(m_naechsteRing);

    // Position reports move the time display only while the bar shows.
    connect(&m_flaeche->leiste(), &PlayerLeisteState::geaendert, this,
            [this] { m_spieler.setLeisteSichtbar(m_flaeche->leiste().sichtbar()); });
    // The signal reports changes only, so the state the bar starts in is handed over once by hand.
    m_spieler.setLeisteSichtbar(m_flaeche->leiste().sichtbar());
    auffrischen();
}

PlayerLeisteState &SerienVideo::leiste() const
{
    return m_flaeche->leiste();
}

QWidget *SerienVideo::video() const
{
    return m_flaeche->video();
}

void SerienVideo::auffrischen()
{
    // The bar keeps its control in a focus ring: the ring comes and goes with it.
    m_leistenNaechste->parentWidget()->setVisible(!AppSettings::instance().naechsteFolgeAus &&
                                                  m_spieler.naechsteFolge().has_value());
    m_naechsteRing->setVisible(m_spieler.zeigeNaechsteFolge());
    const std::optional<Episode> folge = m_spieler.aktuelleFolge();
    const std::optional<QString> fehler = m_spieler.fehler();
    // Without a current episode the title is empty, and without an error so is the message, which
    // clears what an earlier call left there.
    m_flaeche->zeigen({m_spieler.playing(), m_spieler.buffering(), m_spieler.position(), m_spieler.dauer(),
                       m_spieler.vollbild(), folge ? folge->title() : QString(),
                       fehler ? L::of(this).livePlayerError(spielerFehlerText(L::of(this), *fehler))
                              : QString()});
}

void SerienVideo::naechsteSpielen()
{
    // Unlike the button over the picture, the bar's control leaves the current episode unmarked.
    m_flaeche->leiste().stopSeekMode();
    // After the last episode there is no next one; the press then ends seek mode and starts
    // nothing.
    if (const std::optional<Episode> naechste = m_spieler.naechsteFolge())
        startDetached(m_spieler.spielen(*naechste));
}

} // namespace tolvek
