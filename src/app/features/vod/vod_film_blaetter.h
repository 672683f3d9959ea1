#pragma once

#include <QString>

class QWidget;

namespace tolvek {

class AntwortDialog;
class VodItem;

/// The bottom sheets of a film in the film list: under a header with the film's name, the watch-list entry alone,
/// or the resume menu (continue, from the start, out of continue watching, and the watch-list entry). Each entry
/// answers its key; the first takes the focus.
class VodFilmBlatt
{
public:
    static inline const QString kWeiter = QStringLiteral("weiter");
    static inline const QString kVonVorn = QStringLiteral("von-vorn");
    static inline const QString kEntfernen = QStringLiteral("entfernen");
    static inline const QString kMerken = QStringLiteral("merken");

    /// "vod-merken-blatt".
    static AntwortDialog *merken(QWidget *requester, const VodItem &film);
    /// "vod-resume-blatt".
    static AntwortDialog *resume(QWidget *requester, const VodItem &film);
};

} // namespace tolvek
