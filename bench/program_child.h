#pragma once

// The whole program as a benchmark's child, on a private display against the loopback provider: what this side sets
// up for it, how a child is run, and the child's own start and account setup.

#include "support/ganzer_weg_programm.h"
#include "support/private_display.h"
#include "support/temp_app_root.h"

#include <QProcess>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tolvek::bench {

/// This side of a run: a private display, the test stream, a temporary root and the loopback provider.
class ProgramStage
{
public:
    /// The stage with `channels` live channels whose streams are sent `repeats` times; none when the display, ffmpeg
    /// with libx264 or a loopback port is missing, which is printed as "<name> benchmark skipped: …".
    static std::unique_ptr<ProgramStage> make(const char *name, int repeats, int channels);

    const QString &display() const { return m_display; }
    test::GanzerWegAnbieter &provider() { return *m_provider; }

private:
    ProgramStage() = default;

    test::PrivateDisplay m_x;
    QString m_display;
    std::optional<test::TempAppRoot> m_root;
    std::optional<test::GanzerWegAnbieter> m_provider;
};

/// Runs this program again as a child on `display`, with `environment` added to the system's, until it ends or
/// `timeoutMs` passed; the provider answers on this thread meanwhile. `started`, when set, is called once it runs.
/// True when it ended by itself with 0; otherwise it says why on standard error, under `role`.
bool runProgramChild(QProcess &child, const QString &display, const QProcessEnvironment &environment, qint64 timeoutMs,
                     const char *role, const std::function<void(QProcess &)> &started = {});

/// `runProgramChild` for a child that prints its result: its standard output when it ended by itself with 0, else
/// none, its output and errors then written to standard error.
std::optional<QString> programChildOutput(const QString &display, const QProcessEnvironment &environment,
                                          qint64 timeoutMs, const char *role);

/// The child's side: the program's application as the end-to-end walks host it (no session bus, scale 1, the engine
/// module beside the program), running `role`.
int runAsProgramChild(int argc, char **argv, const std::function<int()> &role);

/// In the child: the account typed into the setup screen once, with a pointer, up to the loaded live list (waited
/// for up to `listMs`), with the provider at `address`. 0 when it went through, else the number of the failed step.
int setUpAccount(const QString &address, int listMs);

} // namespace tolvek::bench
