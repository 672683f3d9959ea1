// The entry of the engine module: everything that needs libmpv or FFmpeg is reached through here, so the
// application itself links neither and loads them only when something plays or asks about them.

#include "core/player/engine_module_api.h"
#include "core/player/mpv_engine.h"

#include <mpv/client.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

namespace tolvek {

namespace {

PlayerEngine *createEngine()
{
    return MpvEngine::create().release();
}

LinkedMediaLibraries mediaLibraries()
{
    LinkedMediaLibraries l;
    l.ffmpegVersion = QString::fromUtf8(av_version_info());
    for (const char *reported : {avutil_license(), avcodec_license()}) {
        const QString text = QString::fromUtf8(reported);
        if (!l.ffmpegLicences.contains(text))
            l.ffmpegLicences.append(text);
    }
    const unsigned long api = mpv_client_api_version();
    l.mpvClientApi = QStringLiteral("%1.%2").arg(api >> 16).arg(api & 0xffff);
    l.mpvVersion = QStringLiteral("libmpv (Client-API %1)").arg(l.mpvClientApi);
    // The engine answers its version and build configuration only once it runs; this one opens nothing.
    if (const std::unique_ptr<MpvEngine> engine = MpvEngine::create()) {
        for (const auto &[name, value] :
             {std::pair{"config", "no"}, std::pair{"load-scripts", "no"}, std::pair{"ytdl", "no"},
              std::pair{"input-default-bindings", "no"}, std::pair{"vo", "null"}, std::pair{"ao", "null"}})
            engine->setOption(QString::fromLatin1(name), QString::fromLatin1(value));
        if (engine->initialize()) {
            l.mpvVersion = engine->property(QStringLiteral("mpv-version")).value_or(l.mpvVersion);
            l.mpvConfiguration = engine->property(QStringLiteral("mpv-configuration")).value_or(QString());
        }
    }
    return l;
}

const EngineModuleApi kApi{kEngineModuleApiVersion, &createEngine, &mediaLibraries};

} // namespace

} // namespace tolvek

extern "C" __attribute__((visibility("default"))) const tolvek::EngineModuleApi *tolvek_engine_module()
{
    return &tolvek::kApi;
}
