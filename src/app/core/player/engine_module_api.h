#pragma once

#include "core/player/player_engine.h"

#include <QString>
#include <QStringList>

namespace tolvek {

/// What the media libraries say about themselves at run time.
struct LinkedMediaLibraries
{
    QString ffmpegVersion;      ///< empty when unknown
    QStringList ffmpegLicences; ///< the distinct answers of libavutil and libavcodec
    QString mpvClientApi;       ///< "2.1"; empty when unknown
    QString mpvVersion;         ///< "mpv 0.35.1", or the client API version when no engine could start
    QString mpvConfiguration;   ///< how libmpv was configured; empty when unknown
};

/// The table the engine module hands the application. The module is built with the application, so C++ types
/// may cross; the version catches a module left over from another build.
struct EngineModuleApi
{
    int version;
    /// A new engine, not yet initialised, owned by the caller; nullptr when libmpv cannot create one.
    PlayerEngine *(*createEngine)();
    LinkedMediaLibraries (*mediaLibraries)();
};

inline constexpr int kEngineModuleApiVersion = 1;
/// The module's one exported function, which gives its table.
inline constexpr char kEngineModuleEntry[] = "tolvek_engine_module";
using EngineModuleEntryFn = const EngineModuleApi *(*)();

} // namespace tolvek
