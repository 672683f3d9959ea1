#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace tolvek {

/// Lets the user choose a folder of the device. The plain default offers the system's folder dialog, and only in
/// pointer mode: on a television it is not available until the file browser of the settings installs itself.
class FolderPicker : public Seam<FolderPicker>
{
public:
    virtual ~FolderPicker() = default;

    /// Whether a folder can be chosen here at all.
    virtual bool available() const;
    /// The chosen folder's path; none when the user left without one or nothing can be chosen.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QWidget *context, QString title);
};

} // namespace tolvek
