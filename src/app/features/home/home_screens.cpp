/*
 * Turns an area number into a new page for the home shell and gives the pages that lead elsewhere
 * the shell's callbacks. Each call makes another widget with `parent` as its parent; keeping and
 * replacing pages is up to the caller. A number without a case ends as a label with the area's
 * name.
 */
#include "features/home/home_screens.h"

#include "core/config/app_theme.h"
#include "features/home/rail_order.h"
#include "features/home/weitere_screen.h"
#include "features/library/private_library_screen.h"
#include "features/live/live_screen.h"
#include "features/live/sport_guide_lader.h"
#include "features/live/sport_guide_screen.h"
#include "features/radio/radio_screen.h"
#include "features/recordings/recordings_screen.h"
#include "features/search/global_search_screen.h"
#include "features/series/series_list_screen.h"
#include "features/settings/settings_screen.h"
#include "features/start/kachel_start_screen.h"
#include "features/start/start_screen.h"
#include "features/vod/vod_list_screen.h"
#include "l10n/app_localizations.h"

#include <QEvent>

namespace tolvek {

QWidget *HomeScreens::bauen(int bereich, bool kacheln, const BereichsRueckrufe &rueckrufe, QWidget *parent)
{
    switch (bereich) {
    case Bereich::start: {
        if (kacheln) {
            // More opens as if chosen on the rail, the other areas by the ordinary selection.
            return new KachelStartScreen(
                [r = rueckrufe](int ziel) {
                    if (ziel == Bereich::weitere) {
                        if (r.ausLeiste)
                            r.ausLeiste(ziel);
                    } else if (r.waehlen) {
                        r.waehlen(ziel, true);
                    }
                },
                [r = rueckrufe] {
                    if (r.waehlen)
                        r.waehlen(Bereich::settings, true);
                },
                parent);
        }
        auto *seite = new StartScreen(rueckrufe.startBeruehrt, rueckrufe.startVerlassen, parent);
        // The page is sender and context at once, so the connection ends with it. The callback is
        // copied into the lambda because `rueckrufe` is a reference that need not outlive this
        // call.
        QObject::connect(seite, &StartScreen::zeigtTafeln, seite, [melden = rueckrufe.startZeigtTafeln](bool ja) {
            if (melden)
                melden(ja);
        });
        return seite;
    }
    case Bereich::weitere:
        // The list is the one from the moment of building; later changes have to be set on the
        // page.
        return new WeitereScreen(rueckrufe.weitere, rueckrufe.waehlen, parent);
    case Bereich::live:
        return new LiveScreen(parent);
    case Bereich::vod:
        return new VodListScreen(parent);
    case Bereich::series:
        return new SeriesListScreen(parent);
    case Bereich::sport:
        return new SportGuideLader(parent);
    case Bereich::radio:
        return new RadioScreen(parent);
    case Bereich::library:
        return new PrivateLibraryScreen(parent);
    case Bereich::recordings:
        return new RecordingsScreen(parent);
    case Bereich::search:
        return new GlobalSearchScreen(parent);
    case Bereich::settings:
        return new SettingsScreen(rueckrufe.zurueck, parent);
    // Area 4 has no case either, so asking for it would give the placeholder too.
    default:
        return new BereichsPlatzhalter(bereich, parent);
    }
}

BereichsPlatzhalter::BereichsPlatzhalter(int bereich, QWidget *parent) : QLabel(parent), m_bereich(bereich)
{
    setObjectName(QStringLiteral("platzhalter-") + bereichsSchluessel(bereich));
    setAlignment(Qt::AlignCenter);
    setFont(textFont(TextStyle::title, font()));
    retranslate();
}

void BereichsPlatzhalter::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // `retranslate` leaves the text alone when `tryOf` yields nothing, as may happen in the
    // constructor. A new parent is another chance to find the translations, besides a change of
    // language.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        retranslate();
}

void BereichsPlatzhalter::retranslate()
{
    if (const std::optional<L> l = L::tryOf(this))
        setText(bereichsName(*l, m_bereich));
}

} // namespace tolvek
