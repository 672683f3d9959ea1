#include "root/letzte_sicherung.h"

#include "core/diagnostics/crash_log.h"
#include "core/epg/epg_vorrat.h"
#include "core/playback/eine_wiedergabe.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/safe_file.h"

namespace tolvek {

void LetzteSicherung::anzeigeVerloren()
{
    // Into the profile's data in memory first, then the data to the file workers.
    EineWiedergabe::alleSichern();
    ProfileManager::instance().datenVorDemEndeSchreiben();
    EpgVorrat::instance().schreibenVorDemEnde();
    // Settings saved a moment ago wait on the file workers as well.
    if (!queuedFileWorkDoneWithin(kDateiFrist))
        CrashLog::note(QStringLiteral("SICHERUNG nach %1 s nicht fertig geschrieben")
                           .arg(std::chrono::duration_cast<std::chrono::seconds>(kDateiFrist).count()));
    CrashLog::note(QStringLiteral("SITZUNG ENDE Anzeige verloren"));
    CrashLog::spuelen();
}

} // namespace tolvek
