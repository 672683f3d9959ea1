#pragma once

#include "features/library/folder_picker.h"

namespace tolvek {

/// The folder picker of the whole program once the settings are there: on a television the remote-driven folder
/// browser, with a pointer the system's folder dialog.
class DeviceFolderPicker final : public FolderPicker
{
public:
    bool available() const override;
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *context, QString title) override;

    /// Installs the one instance in the seam of `FolderPicker`.
    static void einsetzen();
};

} // namespace tolvek
