/*
 * Picks a folder by the device's mode, read anew on each call: in TV mode through the program's
 * own browser page, otherwise through the base class, called by its qualified name so that the
 * call does not come back here.
 */
#include "features/settings/device_folder_picker.h"

#include "core/config/app_settings.h"
#include "features/settings/directory_browser_screen.h"

namespace tolvek {

bool DeviceFolderPicker::available() const
{
    return true;
}

QCoro::Task<std::optional<QString>> DeviceFolderPicker::pickFolder(QWidget *context, QString title)
{
    if (!AppSettings::instance().tvMode) {
        QCoro::Task<std::optional<QString>> dialog = FolderPicker::pickFolder(context, std::move(title));
        co_return co_await std::move(dialog);
    }
    // The browser names itself; a television has no room for a second title.
    QCoro::Task<std::optional<QString>> browser = DirectoryBrowserScreen::waehlen(std::nullopt);
    co_return co_await std::move(browser);
}

void DeviceFolderPicker::einsetzen()
{
    // Static, so that the pointer handed to install() stays valid after this function returns.
    static DeviceFolderPicker picker;
    FolderPicker::install(&picker);
}

} // namespace tolvek
