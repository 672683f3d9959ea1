/*
 * Turns a settings target into two things: a short name for labels and a route that builds its
 * page. A route is a function that creates the page under the parent it is handed, so choosing a
 * target constructs nothing until the route is called. The two switches list the targets
 * independently of each other, so a new target needs a case in both. A value without a route case
 * falls through to a plain placeholder page, which takes its label from the name switch.
 */
#include "features/settings/settings_ziele.h"

#include "features/settings/access_settings_screen.h"
#include "features/settings/auto_start_settings_screen.h"
#include "features/settings/benchmark_screen.h"
#include "features/settings/buffer_settings_screen.h"
#include "features/settings/extra_inhalte_screen.h"
#include "features/settings/fernwartung_screen.h"
#include "features/settings/gruppe_support_screen.h"
#include "features/settings/gruppe_wiedergabe_screen.h"
#include "features/settings/gruppe_zugaenge_screen.h"
#include "features/settings/hilfe_screen.h"
#include "features/settings/recordings_settings_screen.h"
#include "features/settings/report_screen.h"
#include "features/settings/settings_page.h"
#include "features/settings/video_scale_screen.h"
#include "features/settings/vpn_settings_screen.h"

#include <QVBoxLayout>

namespace tolvek {

namespace {

/// The page of a target value that names no screen (a number outside the list): its title and nothing else. It holds
/// the focus itself, so that the remote's Back leaves it.
class SettingsPlatzhalter final : public SettingsPage
{
public:
    // QWidget's default focus policy is NoFocus, which keeps a widget out of Tab and click focus;
    // StrongFocus admits both. The page has no child here that could take the focus in its place.
    SettingsPlatzhalter(const QString &name, const QString &titel, QWidget *parent) : SettingsPage(name, parent)
    {
        setTitle(titel);
        setFocusPolicy(Qt::StrongFocus);
        body()->addStretch(1);
        focusWithFirstFrame(this);
    }
};

} // namespace

// The switch has no default on purpose of the check it allows: compilers that warn about unhandled
// enumerators can then report a target added without a name.
QString settingsZielName(SettingsZiel ziel)
{
    switch (ziel) {
    case SettingsZiel::aufnahmen:
        return QStringLiteral("aufnahmen");
    case SettingsZiel::extras:
        return QStringLiteral("extras");
    case SettingsZiel::hilfe:
        return QStringLiteral("hilfe");
    case SettingsZiel::zugaenge:
        return QStringLiteral("zugaenge");
    case SettingsZiel::support:
        return QStringLiteral("support");
    case SettingsZiel::wiedergabe:
        return QStringLiteral("wiedergabe");
    case SettingsZiel::bildgroesse:
        return QStringLiteral("bildgroesse");
    case SettingsZiel::puffer:
        return QStringLiteral("puffer");
    case SettingsZiel::autostart:
        return QStringLiteral("autostart");
    case SettingsZiel::zugangsdaten:
        return QStringLiteral("zugangsdaten");
    case SettingsZiel::vpn:
        return QStringLiteral("vpn");
    case SettingsZiel::bericht:
        return QStringLiteral("bericht");
    case SettingsZiel::fernwartung:
        return QStringLiteral("fernwartung");
    case SettingsZiel::benchmark:
        return QStringLiteral("benchmark");
    }
    // Reached only by a value that matches no enumerator, such as one cast from a foreign number.
    // The empty name leaves the placeholder's label as just "platzhalter-".
    return {};
}

// `titel` matters only in the default case; the other pages are created with nothing but their
// parent.
Navigator::Route settingsZielRoute(SettingsZiel ziel, const QString &titel)
{
    switch (ziel) {
    case SettingsZiel::aufnahmen:
        return [](QWidget *parent) { return new RecordingsSettingsScreen(parent); };
    case SettingsZiel::extras:
        return [](QWidget *parent) { return new ExtraInhalteScreen(parent); };
    case SettingsZiel::hilfe:
        return [](QWidget *parent) { return new HilfeScreen(parent); };
    case SettingsZiel::wiedergabe:
        return [](QWidget *parent) { return new GruppeWiedergabeScreen(parent); };
    case SettingsZiel::zugaenge:
        return [](QWidget *parent) { return new GruppeZugaengeScreen(parent); };
    case SettingsZiel::vpn:
        return [](QWidget *parent) { return new VpnSettingsScreen(parent); };
    case SettingsZiel::support:
        return [](QWidget *parent) { return new GruppeSupportScreen(parent); };
    case SettingsZiel::bildgroesse:
        return [](QWidget *parent) { return new VideoScaleScreen(parent); };
    case SettingsZiel::puffer:
        return [](QWidget *parent) { return new BufferSettingsScreen(parent); };
    case SettingsZiel::autostart:
        return [](QWidget *parent) { return new AutoStartSettingsScreen(parent); };
    case SettingsZiel::fernwartung:
        return [](QWidget *parent) { return new FernwartungScreen(parent); };
    case SettingsZiel::bericht:
        return [](QWidget *parent) { return new ReportScreen(parent); };
    case SettingsZiel::benchmark:
        return [](QWidget *parent) { return new BenchmarkScreen(parent); };
    case SettingsZiel::zugangsdaten:
        return [](QWidget *parent) { return new AccessSettingsScreen(parent); };
    // The default also catches an enumerator that was added without a case, and it silences the
    // compiler's warning about it: a target named "foo" would open as "platzhalter-foo". Both
    // captures are copies, because the route may be called after this function has returned and
    // the reference `titel` has gone.
    default:
        return [ziel, titel](QWidget *parent) {
            return new SettingsPlatzhalter(QStringLiteral("platzhalter-") + settingsZielName(ziel), titel, parent);
        };
    }
}

} // namespace tolvek
