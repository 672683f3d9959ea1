#pragma once

#include "core/library/library_types.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace tolvek {

class L;

/// What the category dialog answers.
struct KategorieAngaben
{
    bool adult = false;
    PrivateKind kind = PrivateKind::video;
    /// Trimmed, never empty.
    QString name;
};

/// The name of a kind of category: "Movies / videos", "Series (one folder per series)", the photos' one.
QString kategorieArtText(const L &l, PrivateKind kind);

/// The dialog that creates a category (without `kategorie`) or edits one: its name (the field takes the focus), its
/// kind among video, series and image, and whether it is for adults only. The confirm button does nothing while the
/// name is blank; Cancel and Back answer none.
QCoro::Task<std::optional<KategorieAngaben>> kategorieDialog(QWidget *anfrager,
                                                             std::optional<PrivateCategory> kategorie);

} // namespace tolvek
