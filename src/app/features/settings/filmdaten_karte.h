#pragma once

#include <QCoro/QCoroTask>
#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tolvek {

class Clock;
class SettingsRow;

/// The film-data card of the access settings: how many titles of the current access still miss their extra data
/// (release date, age rating, genre), the switches for automatic collection and for trailers from the video site,
/// the pauses of the provider and of the film-metadata service, and the collection by hand with the collectors'
/// progress and Cancel. The collectors are the process's: the card shows passes started anywhere, and a collection
/// started here goes on when the card closes.
class FilmdatenKarte : public QFrame
{
    Q_OBJECT
public:
    /// Null takes the system's clock.
    explicit FilmdatenKarte(QWidget *parent = nullptr, Clock *clock = nullptr);

    /// The missing titles: -1 while counting, -2 when the count failed.
    int fehlend() const { return m_fehlend; }
    /// A collection started from this card runs.
    bool vonHand() const { return m_vonHand; }

protected:
    void changeEvent(QEvent *event) override;

private:
    enum class Phase { filme, serien };

    QCoro::Task<> zaehlen();
    QCoro::Task<> laden();
    /// Shows count, switches, notices and the progress area as the card's state and the watched values say.
    void zeigen();
    void texteSetzen();

    Clock &m_clock;
    int m_fehlend = -1;
    bool m_vonHand = false;
    Phase m_phase = Phase::filme;

    QLabel *m_titel;
    QProgressBar *m_zaehlt;
    QLabel *m_zaehlung;
    SettingsRow *m_automatik;
    QLabel *m_automatikText;
    SettingsRow *m_trailer;
    QLabel *m_trailerText;
    QWidget *m_anbieterPause;
    QLabel *m_anbieterPauseText;
    QLabel *m_tmdbPause;
    QPushButton *m_laden;
    QWidget *m_lauf;
    QLabel *m_laufText;
    QProgressBar *m_balken;
    QLabel *m_zaehler;
    QPushButton *m_abbrechen;
};

} // namespace tolvek
