#pragma once

#include <QString>

namespace tolvek {

/// The application's standard folders: application support (data files and the log), a per-user
/// temporary folder and the downloads folder. Tests point all three below one root.
class AppPaths
{
public:
    /// The application-support folder, created when missing and kept owner-only (0700); empty when it cannot be
    /// determined.
    static QString supportDir();
    /// Where the application-support folder belongs, whether or not it exists or can be made: what a message about
    /// a folder that cannot be written names.
    static QString supportDirLocation();
    /// A per-user folder for temporary and cache files (not the shared /tmp), created when missing.
    static QString tempDir();
    /// The user's downloads folder.
    static QString downloadsDir();

    /// Places the three folders below `root` ("support", "temp", "downloads"); an empty root restores
    /// the platform's folders.
    static void setRoot(const QString &root);
};

} // namespace tolvek
