/*
 * Builds the two bottom sheets for a series, one with the watch-list entry alone and one with the
 * resume menu. Both open a sheet through ListenBlatt, add their entries in display order and
 * return the dialog without waiting for an answer, so acting on the chosen key is left to the
 * caller.
 */
#include "features/series/series_blaetter.h"

#include "core/models/series_item.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/listen_blatt.h"
#include "l10n/app_localizations.h"

namespace tolvek {

namespace {

const QString kSerienBlattBereich = QStringLiteral("series");

// Symbol and label follow the watch list as it stands when the sheet is built. The answer key is
// the same for adding and removing, so whoever handles it has to toggle rather than read a
// direction from the key.
void serienMerkenEintrag(AntwortDialog *dialog, const SeriesItem &series, const L &l)
{
    const bool gemerkt = ProfileManager::instance().isGemerkt(kSerienBlattBereich, series.seriesId());
    ListenBlatt::eintrag(dialog, kSerienBlattBereich, SeriesBlatt::kMerken,
                         gemerkt ? MaterialSymbol::bookmark : MaterialSymbol::bookmarkBorder,
                         gemerkt ? l.gemNichtMehrMerken() : l.gemMerken());
}

} // namespace

AntwortDialog *SeriesBlatt::merken(QWidget *requester, const SeriesItem &series)
{
    AntwortDialog *dialog = ListenBlatt::oeffnen(requester, QStringLiteral("series-merken-blatt"), kSerienBlattBereich,
                                                 MaterialSymbol::tv, series.title());
    serienMerkenEintrag(dialog, series, L::of(dialog));
    return dialog;
}

AntwortDialog *SeriesBlatt::resume(QWidget *requester, const SeriesItem &series)
{
    AntwortDialog *dialog = ListenBlatt::oeffnen(requester, QStringLiteral("series-resume-blatt"), kSerienBlattBereich,
                                                 MaterialSymbol::tv, series.title());
    const L l = L::of(dialog);
    ListenBlatt::eintrag(dialog, kSerienBlattBereich, kWeiter, MaterialSymbol::playArrow, l.continueWatching());
    ListenBlatt::eintrag(dialog, kSerienBlattBereich, kFolgen, MaterialSymbol::list, l.vsShowEpisodes());
    ListenBlatt::eintrag(dialog, kSerienBlattBereich, kVonVorn, MaterialSymbol::replay, l.vsStartOver(),
                         l.vsResetSeriesHistory());
    ListenBlatt::eintrag(dialog, kSerienBlattBereich, kEntfernen, MaterialSymbol::deleteBin,
                         l.vsRemoveFromContinue());
    serienMerkenEintrag(dialog, series, l);
    return dialog;
}

} // namespace tolvek
