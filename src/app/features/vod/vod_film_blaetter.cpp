/*
 * Builds the two sheets for a film and hands the open dialog back to the caller. Nothing is
 * carried out here: the entries only bind an answer key to a symbol and a text, and the caller
 * acts on the key.
 */
#include "features/vod/vod_film_blaetter.h"

#include "core/models/vod_item.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/listen_blatt.h"
#include "l10n/app_localizations.h"

namespace tolvek {

namespace {

// Names the section for the sheets and also for the watch-list lookup, so a changed value would
// miss existing marks.
const QString kFilmBereich = QStringLiteral("vod");

AntwortDialog *blatt(QWidget *requester, const QString &name, const VodItem &film)
{
    return ListenBlatt::oeffnen(requester, name, kFilmBereich, MaterialSymbol::movie, film.title());
}

void eintrag(AntwortDialog *dialog, const QString &antwort, MaterialSymbol symbol, const QString &text)
{
    ListenBlatt::eintrag(dialog, kFilmBereich, antwort, symbol, text);
}

// The mark is read once, while the sheet is built. Adding and removing share the key `kMerken`, so
// the answer alone does not say which was meant.
void merkenEintrag(AntwortDialog *dialog, const VodItem &film, const L &l)
{
    const bool gemerkt = ProfileManager::instance().isGemerkt(kFilmBereich, film.streamId());
    eintrag(dialog, VodFilmBlatt::kMerken, gemerkt ? MaterialSymbol::bookmark : MaterialSymbol::bookmarkBorder,
            gemerkt ? l.gemNichtMehrMerken() : l.gemMerken());
}

} // namespace

AntwortDialog *VodFilmBlatt::merken(QWidget *requester, const VodItem &film)
{
    AntwortDialog *dialog = blatt(requester, QStringLiteral("vod-merken-blatt"), film);
    merkenEintrag(dialog, film, L::of(dialog));
    return dialog;
}

AntwortDialog *VodFilmBlatt::resume(QWidget *requester, const VodItem &film)
{
    AntwortDialog *dialog = blatt(requester, QStringLiteral("vod-resume-blatt"), film);
    const L l = L::of(dialog);
    // Added first because the first entry takes the focus.
    eintrag(dialog, kWeiter, MaterialSymbol::playArrow, l.continueWatching());
    eintrag(dialog, kVonVorn, MaterialSymbol::replay, l.vsPlayFromStart());
    eintrag(dialog, kEntfernen, MaterialSymbol::deleteBin, l.vsRemoveFromContinue());
    merkenEintrag(dialog, film, l);
    return dialog;
}

} // namespace tolvek
