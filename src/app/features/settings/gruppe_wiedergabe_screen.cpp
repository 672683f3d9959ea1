/*
 * Builds the playback settings page: some cards open a page of their own, the others are switches
 * saved on the spot. The constructor creates and connects the cards; aufbauen() fills them from
 * AppSettings and runs again after a switch, a closed page or a language change. One value comes
 * from elsewhere: startPruefen() asks AutostartEintrag whether the program starts by itself and
 * keeps the answer in m_startetSelbst. The switches share schalten(), which gets one callback that
 * saves and one that puts the value in memory back when saving fails.
 */
#include "features/settings/gruppe_wiedergabe_screen.h"

#include "core/config/app_settings.h"
#include "core/config/autostart_eintrag.h"
#include "core/utils/detached_task.h"
#include "features/settings/controls_settings_screen.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_ziele.h"
#include "features/settings/video_scale_screen.h"
#include "features/shared/focus_ring.h"
#include "features/shared/tv_content_area.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QEvent>
#include <QVBoxLayout>

namespace tolvek {

GruppeWiedergabeScreen::GruppeWiedergabeScreen(QWidget *parent)
    : SettingsPage(QStringLiteral("gruppe-wiedergabe"), parent)
{
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    // Sets `spalte` through its parameter, so it has to run before the layout is used.
    QWidget *flaeche = scrollingColumn(spalte);
    spalte->setSpacing(4);
    body()->addWidget(new TvContentArea(QStringLiteral("gruppe-wiedergabe"), flaeche, this));

    const auto karte = [this, spalte](SettingsRow::Art art, const QString &name, MaterialSymbol symbol) {
        auto *row = new SettingsRow(art, name, this, symbol);
        spalte->addWidget(new FocusRing(row, this));
        return row;
    };
    // Takes a function that makes the route, not the route itself: it runs at the click, when the
    // card's text, used for the target's route, has been set and is in the current language.
    // During the constructor that text is not there yet.
    const auto seite = [this](SettingsRow *row, std::function<Navigator::Route()> route) {
        connect(row, &SettingsRow::clicked, this,
                [this, row, route] { startDetached(oeffnen(route(), QPointer<QWidget>(row))); });
    };
    AppSettings &einst = AppSettings::instance();

    m_steuerung =
        karte(SettingsRow::Art::weiter, QStringLiteral("wiedergabe-steuerung"), MaterialSymbol::settingsRemote);
    // The outer lambda is the function seite() calls at the click; the inner one is the route,
    // which creates the screen for the parent it is given.
    seite(m_steuerung, [] { return [](QWidget *parent) { return new ControlsSettingsScreen(parent); }; });
    m_bildgroesse = karte(SettingsRow::Art::weiter, QStringLiteral("wiedergabe-bildgroesse"), MaterialSymbol::tv);
    seite(m_bildgroesse, [this] { return settingsZielRoute(SettingsZiel::bildgroesse, m_bildgroesse->text()); });

    m_filmPfad = karte(SettingsRow::Art::schalter, QStringLiteral("wiedergabe-film-pfad"), MaterialSymbol::movie);
    // The two callbacks capture the settings and not the page, because schalten() may still call
    // the second one after the page has closed.
    connect(m_filmPfad, &SettingsRow::clicked, this, [this, &einst] {
        startDetached(schalten(
            m_filmPfad, [&einst](bool an) { return einst.saveSafeFilmDecoder(an); },
            [&einst](bool an) { einst.safeFilmDecoder = an; }));
    });
    m_livePfad = karte(SettingsRow::Art::schalter, QStringLiteral("wiedergabe-live-pfad"), MaterialSymbol::liveTv);
    connect(m_livePfad, &SettingsRow::clicked, this, [this, &einst] {
        startDetached(schalten(
            m_livePfad, [&einst](bool an) { return einst.saveSafeLiveDecoder(an); },
            [&einst](bool an) { einst.safeLiveDecoder = an; }));
    });
    // The next-episode button and the intro are stored as flags that turn them off.
    m_naechsteFolge =
        karte(SettingsRow::Art::schalter, QStringLiteral("wiedergabe-naechste-folge"), MaterialSymbol::fastForward);
    // Both callbacks negate. Switching on passes true and stores the flag as false; if that fails,
    // the old position false comes back and sets the flag to true again.
    connect(m_naechsteFolge, &SettingsRow::clicked, this, [this, &einst] {
        startDetached(schalten(
            m_naechsteFolge, [&einst](bool an) { return einst.saveNaechsteFolgeAus(!an); },
            [&einst](bool an) { einst.naechsteFolgeAus = !an; }));
    });
    m_puffer = karte(SettingsRow::Art::weiter, QStringLiteral("wiedergabe-puffer"), MaterialSymbol::timer);
    seite(m_puffer, [this] { return settingsZielRoute(SettingsZiel::puffer, m_puffer->text()); });
    m_intro = karte(SettingsRow::Art::schalter, QStringLiteral("wiedergabe-intro"), MaterialSymbol::playArrow);
    connect(m_intro, &SettingsRow::clicked, this, [this, &einst] {
        startDetached(schalten(
            m_intro, [&einst](bool an) { return einst.saveIntroAus(!an); },
            [&einst](bool an) { einst.introAus = !an; }));
    });
    m_start = karte(SettingsRow::Art::weiter, QStringLiteral("wiedergabe-start"), MaterialSymbol::rocketLaunch);
    seite(m_start, [this] { return settingsZielRoute(SettingsZiel::autostart, m_start->text()); });
    spalte->addStretch(1);

    aufbauen();
    focusWithFirstFrame(m_steuerung);
    // The answer comes later. Until then m_startetSelbst is false and the card says that the
    // program starts on demand.
    startDetached(startPruefen());
}

// Sets values on existing cards and creates nothing, so it can run at any time after the
// constructor made them. Without texts from L::tryOf() it changes nothing.
void GruppeWiedergabeScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    const AppSettings &einst = AppSettings::instance();
    setTitle(t.setPlayback());
    m_steuerung->setText(t.setControls());
    m_steuerung->setZeile(einst.tvMode ? t.setControlsRemote() : t.setControlsMouseTouch());
    m_bildgroesse->setText(t.setVideoScaleTitle());
    m_bildgroesse->setZeile(VideoScaleScreen::label(t, einst.videoScale));
    m_filmPfad->setText(t.setMoviesSafePath());
    m_filmPfad->setAn(einst.safeFilmDecoder);
    m_filmPfad->setZeile(einst.safeFilmDecoder ? t.setMoviesSafePathOn() : t.setMoviesSafePathOff());
    m_livePfad->setText(t.setLiveSafePath());
    m_livePfad->setAn(einst.safeLiveDecoder);
    m_livePfad->setZeile(einst.safeLiveDecoder ? t.setLiveSafePathOn() : t.setLiveSafePathOff());
    m_naechsteFolge->setText(t.setNextEpisodeTitle());
    // The flag says "off", the switch shows "on": a flag of true gives a switch that is off.
    m_naechsteFolge->setAn(!einst.naechsteFolgeAus);
    m_naechsteFolge->setZeile(einst.naechsteFolgeAus ? t.setNextEpisodeOff() : t.setNextEpisodeOn());
    m_puffer->setText(t.setBufferTitle());
    // The seconds are shown only for a fixed buffer; with bufferAuto set they are left out.
    m_puffer->setZeile(einst.bufferAuto ? t.setBufferAutoShort() : t.setBufferFixedSecs(einst.bufferSecs));
    m_intro->setText(t.setIntroTitle());
    m_intro->setAn(!einst.introAus);
    m_intro->setZeile(einst.introAus ? t.setIntroOff() : t.setIntroOn());
    m_start->setText(t.setStart());
    // Only an autostart entry that runs this program makes it start by itself; the flags alone start nothing here.
    m_start->setZeile(m_startetSelbst ? t.setStartsByItself() : t.setStartsOnDemand());
}

// The new position is the opposite of the one the row shows: a row that is on leads to
// speichern(false). The callbacks are taken by value and so live in the coroutine's frame across
// the wait; `zeile` is a bare pointer and is used only before it.
QCoro::Task<> GruppeWiedergabeScreen::schalten(SettingsRow *zeile, std::function<QCoro::Task<bool>(bool an)> speichern,
                                               std::function<void(bool an)> zuruecknehmen)
{
    const QPointer<GruppeWiedergabeScreen> self(this);
    const bool vorher = zeile->an();
    auto sichern = speichern(!vorher);
    const bool gespeichert = co_await sichern;
    // Comes before the test of `self`: the settings live on without the page, so a failed save
    // must be taken back even when the page has closed meanwhile.
    if (!gespeichert)
        zuruecknehmen(vorher);
    if (!self)
        co_return;
    // Shows the value that now holds, which after a failed save is the old one.
    aufbauen();
    const L t = L::of(this);
    Messenger::instance().zeigen(gespeichert ? t.setAppliesNextChannel() : t.setNichtGespeichert(), kHinweisMs);
}

// The page just closed may have changed any of the values shown, so all cards are read again
// before the focus returns to the card that opened it.
QCoro::Task<> GruppeWiedergabeScreen::oeffnen(Navigator::Route route, QPointer<QWidget> zeile)
{
    const QPointer<GruppeWiedergabeScreen> self(this);
    co_await Navigator::instance().pushUndWarten(std::move(route));
    if (!self)
        co_return;
    aufbauen();
    // The autostart entry may have changed too. Until the answer is there, the card keeps the last
    // known state.
    startDetached(startPruefen());
    if (zeile && zeile->isVisible())
        zeile->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> GruppeWiedergabeScreen::startPruefen()
{
    const QPointer<GruppeWiedergabeScreen> self(this);
    const bool aktiv = co_await AutostartEintrag::aktiv();
    if (!self)
        co_return;
    // Stored first, because aufbauen() reads the member for the start card.
    m_startetSelbst = aktiv;
    aufbauen();
}

void GruppeWiedergabeScreen::changeEvent(QEvent *event)
{
    // Texts already set do not follow a new language by themselves; aufbauen() writes them again.
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
