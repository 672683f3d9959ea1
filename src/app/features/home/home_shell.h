#pragma once

#include "core/profiles/profile.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QStackedWidget;

namespace tolvek {

class BereichsLeiste;
class ShellBanner;
class Clock;
class Scheduler;
class SyncLifecycleObserver;
class UntereLeiste;
class UpdateService;
struct BereichsRueckrufe;
enum class LebensPhase;

/// The screen behind the profile picker from which every area is reached. It keeps the twelve areas in one stack:
/// an area's screen is built on its first visit (through `HomeScreens`) and then kept, except that a change of the
/// settings' revision replaces the screens that depend on the access (start, live, films, series, recordings). It
/// publishes the shown area in `activeSection`, shows the navigation (a rail on a television, a bottom bar with a
/// pointer), runs the back key with its exit question and follows the application's lifecycle.
class HomeShell : public QWidget
{
    Q_OBJECT
public:
    /// What the shell works with; every part left empty takes the program's own.
    struct Umgebung
    {
        Scheduler *scheduler = nullptr;
        Clock *clock = nullptr;
        /// Whose lifecycle the shell follows; null: the program's observer.
        SyncLifecycleObserver *lebenslauf = nullptr;
        UpdateService *update = nullptr;
        /// Ends the application; empty: Qt's request to quit.
        std::function<void()> beenden;
    };

    /// A second back within this time ends the application.
    static constexpr qint64 kFrageUs = 2'000'000;
    static constexpr qint64 kHinweisMs = 2000;

    explicit HomeShell(QWidget *parent = nullptr);
    explicit HomeShell(Umgebung umgebung, QWidget *parent = nullptr);
    ~HomeShell() override;

    /// Shows `bereich`: the stored last main area, the published area, the sync poll and the stored last tab (both
    /// only with `remember`), the performance probe's line and a memory release; on a television the focus moves
    /// into the area when it was lost.
    void select(int bereich, bool remember = true);
    /// `select`, then on a television the focus goes into the area.
    void selectFromRail(int bereich);
    /// Leaves the showcase start page for good and shows live.
    void leaveStart();

    int current() const { return m_current; }
    int letzterHauptbereich() const { return m_letzterHaupt; }
    bool besucht(int bereich) const;
    /// The screen in an area's slot; null while the area was never visited, and always for area 4.
    QWidget *bildschirm(int bereich) const;
    /// The areas in the navigation, in order.
    QList<int> shownSections() const;
    /// The areas the More page offers.
    QList<int> weitere() const;
    /// Whether the navigation (rail or bottom bar) is laid out now.
    bool navigationDa() const;
    UntereLeiste *untereLeiste() const { return m_untereLeiste; }
    BereichsLeiste *rail() const { return m_rail; }
    ShellBanner *banner() const { return m_banner; }

    /// The waits between the attempts to focus the rail and to enter an area.
    static constexpr qint64 kRailAbstandMs = 200;
    static constexpr qint64 kInhaltAbstandMs = 250;
    static constexpr int kRailVersuche = 12;
    static constexpr int kInhaltVersuche = 16;
    /// Held up or down moves the rail's focus at most once in this time.
    static constexpr qint64 kWiederholMs = 100;

signals:
    /// The application came back to the foreground.
    void wiederVorne();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Platz
    {
        QPointer<QWidget> bildschirm;
        QString schluessel;
    };

    bool tv() const;
    bool kachelOptik() const;
    bool startErlaubt() const;
    bool ohneStart() const;
    bool istOben() const;
    QString schluesselFuer(int bereich) const;
    BereichsRueckrufe rueckrufe();

    void aufbauen();
    void plaetzeBauen();
    void navigationBauen();
    void onSettingsChanged();
    void leisteNeu();
    void startBeruehrt();
    void startZeigtTafeln(bool ja);
    /// Area 0 is shown and the showcase start page was not used yet.
    bool startUnberuehrt() const;
    /// The showcase start page shows its boards unused, over the whole shell: no navigation.
    bool startVollbild() const;
    void handleBack();
    void beendenFragen();
    void lebenszyklus(LebensPhase phase);
    void profilOeffnen();

    // The television focus on the rail and into the areas (home_shell_tv_fokus.cpp).
    void showAndFocusRail(bool oben = false);
    void railVersuch(quint64 generation, bool oben, int uebrig);
    void railNochmal(quint64 generation, bool oben, int uebrig, const QString &grund);
    void enterContentSoon(int bereich);
    void inhaltVersuch(int bereich, quint64 generation, int uebrig);
    void inhaltPruefen(int bereich, quint64 generation, int uebrig);
    void inhaltNochmal(int bereich, quint64 generation, int uebrig);
    bool enterContent(int bereich);
    bool fokusIstTot() const;
    void fokusSichern();
    bool railHatFokus() const;
    bool railDa() const;
    std::optional<int> focusedRailIndex() const;
    void fokusGewechselt(QWidget *alt, QWidget *neu);
    bool railKey(QKeyEvent *event);
    bool profilTaste(QKeyEvent *event);
    bool okOderLinks(QKeyEvent *event, const std::function<void()> &ok);
    bool contentKey(QKeyEvent *event);
    std::optional<Profile> profilKnopfFuer() const;

    Umgebung m_umgebung;
    Scheduler &m_scheduler;
    Clock &m_clock;

    int m_current = 1;
    int m_letzterHaupt = 0;
    std::array<bool, 12> m_besucht{};
    std::array<Platz, 12> m_plaetze{};
    QList<int> m_leiste;
    bool m_railVisible = true;
    bool m_startTouched = false;
    bool m_startTafeln = false;
    bool m_startLeft = false;
    bool m_gezeigt = false;
    std::optional<qint64> m_frageZeitUs;
    std::optional<qint64> m_wiederholtMs;
    quint64 m_railGeneration = 0;
    quint64 m_inhaltGeneration = 0;

    QStackedWidget *m_stack;
    QWidget *m_railHuelle;
    BereichsLeiste *m_rail;
    QWidget *m_trenner;
    QWidget *m_inhalt;
    UntereLeiste *m_untereLeiste;
    ShellBanner *m_banner;
};

} // namespace tolvek
