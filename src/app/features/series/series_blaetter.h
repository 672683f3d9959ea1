#pragma once

#include <QString>

class QWidget;

namespace tolvek {

class AntwortDialog;
class SeriesItem;

/// The bottom sheets of a series in the series list: under a header with the series' title, the watch-list entry
/// alone, or the resume menu (continue, show all episodes, start over, out of continue watching, and the watch-list
/// entry). Each entry answers its key; the first takes the focus.
class SeriesBlatt
{
public:
    static inline const QString kWeiter = QStringLiteral("weiter");
    static inline const QString kFolgen = QStringLiteral("folgen");
    static inline const QString kVonVorn = QStringLiteral("von-vorn");
    static inline const QString kEntfernen = QStringLiteral("entfernen");
    static inline const QString kMerken = QStringLiteral("merken");

    /// "series-merken-blatt".
    static AntwortDialog *merken(QWidget *requester, const SeriesItem &series);
    /// "series-resume-blatt".
    static AntwortDialog *resume(QWidget *requester, const SeriesItem &series);
};

} // namespace tolvek
