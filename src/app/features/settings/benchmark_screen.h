#pragma once

#include "core/diagnostics/benchmark_ergebnis.h"
#include "core/player/player_messung.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tolvek {

class FarbKarte;
class PlayerController;
class Scheduler;

/// What the benchmark page works with; empty members take the program's own.
struct BenchmarkUmgebung
{
    /// The waits of a run.
    Scheduler *scheduler = nullptr;
    /// The player of the picture test: the engine's live player with the safe live decoder of the settings.
    std::function<std::unique_ptr<PlayerController>()> player;
    /// The test player's current measurement: the engine player's last one.
    std::function<std::optional<PlayerMessung>(PlayerController &)> messung;
};

/// The performance test of the support group: reads the device and its memory, measures computing power and how
/// smoothly the interface draws, opens the first live channel of the access for a picture test, then shows the
/// grade, the measurements, the hints and the device's facts and offers to send the result in as a report.
class BenchmarkScreen : public SettingsPage
{
    Q_OBJECT
public:
    static constexpr int kBildHoehe = 160;
    /// The picture test waits in steps of a second, at most this often.
    static constexpr int kWarteSchritte = 70;
    /// A measurement ends the picture test only after this many seconds.
    static constexpr int kMindestSekunden = 9;
    /// Before the computing test, so that its step is drawn.
    static constexpr int kZeichenPauseMs = 50;
    static constexpr int kSchritt = 240;
    static constexpr int kRollMs = 120;

    explicit BenchmarkScreen(QWidget *parent = nullptr, BenchmarkUmgebung umgebung = {});
    ~BenchmarkScreen() override;

    /// One run; does nothing while one is running.
    QCoro::Task<> starten();
    /// Sends the result in; nothing without one.
    QCoro::Task<> senden();

    bool laeuft() const { return m_laeuft; }
    int schritt() const { return m_schritt; }
    const std::optional<BenchmarkErgebnis> &ergebnis() const { return m_ergebnis; }
    const std::optional<QString> &fehler() const { return m_fehler; }
    bool gesendet() const { return m_gesendet; }
    /// The player of a running picture test; null otherwise.
    PlayerController *testPlayer() const { return m_testPlayer.get(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> laden();
    /// Shows a step while the page is open.
    void melde(int schritt, const QString &text);
    /// The picture test's measurement; none without an access, channels or measurement. Raises what the player
    /// raises, after letting it go.
    QCoro::Task<std::optional<PlayerMessung>> bildTest();
    QCoro::Task<> spielerWeg(std::shared_ptr<PlayerController> player);
    void aufbauen();
    void ergebnisZeigen();
    void hardwareZeigen();
    QWidget *notenKarte();

    BenchmarkUmgebung m_umgebung;
    Scheduler &m_scheduler;

    bool m_laeuft = false;
    /// Counts the runs, so that a report's reply knows whether its result is still the shown one.
    int m_laeufe = 0;
    int m_schritt = 0;
    QString m_schrittText;
    std::optional<BenchmarkErgebnis> m_ergebnis;
    QStringList m_codecZeilen;
    QVariantMap m_fakten;
    std::optional<QString> m_fehler;
    bool m_gesendet = false;
    bool m_sendetGerade = false;
    std::shared_ptr<PlayerController> m_testPlayer;

    QToolButton *m_leistenStart;
    QWidget *m_note;
    FarbKarte *m_noteKarte;
    QWidget *m_siegel;
    QLabel *m_noteName;
    QLabel *m_noteText;
    QLabel *m_noteGemessen;
    QLabel *m_intro;
    QLabel *m_dauer;
    QWidget *m_hardware;
    QGridLayout *m_hardwareZeilen;
    QWidget *m_bildPlatz;
    QVBoxLayout *m_bildLage;
    QProgressBar *m_balken;
    QLabel *m_fortschritt;
    QWidget *m_startRing;
    QPushButton *m_start;
    QLabel *m_fehlerZeile;
    QWidget *m_ergebnisTeil;
    QVBoxLayout *m_ergebnisLage;
    QPushButton *m_senden;
    QWidget *m_sendenRing;
    QProgressBar *m_sendenBalken;
    QLabel *m_sendenHinweis;
};

} // namespace tolvek
