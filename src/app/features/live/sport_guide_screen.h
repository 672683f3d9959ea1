#pragma once

#include "core/models/live_channel.h"
#include "core/sport/sportart.h"
#include "features/live/sport_guide_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace tolvek {

class LoadError;

class FocusRing;
class AuswahlChip;
class SportLeistenEintrag;
class SportListe;
class SportPartienModel;
class SportPartieDelegate;
class TvContentArea;
class TvFocusScope;

/// The sport guide: the matches of the next eight days of one sport on the user's channels, with live scores,
/// a bar (on a narrow layout a row of chips) to switch between the sports and a filter by country and league.
/// It sits in the home shell's sport area behind `SportGuideLader` (`fromHome`) or on a page of its own that
/// the live channel screen pushes, which Back leaves.
class SportGuideScreen : public QWidget
{
    Q_OBJECT
public:
    /// Below this width (logical pixels) the narrow layout: chips over cards.
    static constexpr int kSchmalBis = 600;
    static constexpr int kLeistenBreite = 190;

    /// A page of its own with the channels the live screen loaded.
    explicit SportGuideScreen(QList<LiveChannel> channels, QWidget *parent = nullptr);
    SportGuideScreen(QList<LiveChannel> channels, bool fromHome, QWidget *parent = nullptr,
                     SportGuideDienste dienste = {});
    ~SportGuideScreen() override;

    const QList<LiveChannel> &channels() const { return m_state->channels(); }
    bool fromHome() const { return m_fromHome; }
    SportGuideState &state() const { return *m_state; }

    /// The narrow layout.
    bool schmal() const { return width() < kSchmalBis; }
    QLabel *titel() const { return m_titel; }
    QLabel *filterZeile() const { return m_filterZeile; }
    QLabel *leerText() const { return m_leerText; }
    /// The view of a failed load, while it is shown.
    LoadError *fehlerSeite() const { return m_fehlerSeite; }
    QLabel *ladeText() const { return m_ladeText; }
    QToolButton *filterKnopf() const { return m_filterKnopf; }
    SportListe *liste() const { return m_liste; }
    TvFocusScope *leiste() const { return m_leiste; }
    AuswahlChip *chip(Sportart sport) const { return m_chips[std::size_t(sport)]; }
    SportLeistenEintrag *leistenEintrag(Sportart sport) const { return m_eintraege[std::size_t(sport)]; }

    /// The country and league dialog; returns when it is closed.
    QCoro::Task<> filterWaehlen();
    /// After a tap on a match: asks for the channel where there is a choice, then plays a running match or offers
    /// to record a coming one. The information channel leads to the question which event channel shows the match,
    /// which is then remembered and played.
    QCoro::Task<> waehle(SportPartie partie);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void aufbauen();
    void listeFuellen();
    /// A load that found no calendar: the error view with its retry in place of the list.
    void fehlerZeigen(const QString &text);
    void nachLaden();
    QWidget *sportKnoten(Sportart sport) const;
    bool leisteGezeigt() const;

    bool listeTaste(QKeyEvent *event);
    bool leisteTaste(QKeyEvent *event);
    bool knopfTaste(QKeyEvent *event);
    bool inBereichsleiste();
    bool hinein();
    bool aufEingrenzen();

    QCoro::Task<std::optional<LiveChannel>> eventFrage(SportPartie partie);
    /// Plays `kanal` full screen and returns when the player page is closed.
    QCoro::Task<> abspielen(LiveChannel kanal);
    QCoro::Task<> aufnehmen(SportPartie partie, LiveChannel kanal);

    bool m_fromHome;
    LivePlayerUmgebung m_player;
    SportGuideState *m_state;
    TvContentArea *m_inhalt = nullptr;
    QWidget *m_zurueck = nullptr;
    QLabel *m_titel = nullptr;
    QLabel *m_filterZeile = nullptr;
    QWidget *m_filterHuelle = nullptr;
    QToolButton *m_filterKnopf = nullptr;
    QWidget *m_chipZeile = nullptr;
    QWidget *m_chipLinie = nullptr;
    TvFocusScope *m_leiste = nullptr;
    QWidget *m_leistenLinie = nullptr;
    TvFocusScope *m_listeScope = nullptr;
    QStackedLayout *m_seiten = nullptr;
    QWidget *m_ladeSeite = nullptr;
    QLabel *m_ladeText = nullptr;
    QWidget *m_leerSeite = nullptr;
    /// The failed load with its retry; made anew for each failure.
    QPointer<LoadError> m_fehlerSeite;
    QString m_fehlerText;
    QLabel *m_leerText = nullptr;
    SportListe *m_liste = nullptr;
    SportPartienModel *m_model = nullptr;
    SportPartieDelegate *m_delegate = nullptr;
    std::array<AuswahlChip *, 6> m_chips{};
    std::array<SportLeistenEintrag *, 6> m_eintraege{};
    bool m_warSchmal = false;
    bool m_karteFokussiert = false;
    bool m_begonnen = false;
    /// Where the focus was when a match was picked; it returns there from the player.
    QPointer<QWidget> m_wahlFokus;
};

} // namespace tolvek
