#pragma once

#include "core/player/engine_module_api.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class QLibrary;

namespace tolvek {

/// The module that holds the media engine (libmpv and, through it, FFmpeg). It is loaded on first use, so the
/// program starts without those libraries. It loads at most once, from any thread, and is never unloaded; a
/// module that is missing or does not fit stays unusable and tells why.
class EngineModule
{
public:
    /// The module at `path`; an empty path means "libtolvek_mpv.so" beside the library that holds this code.
    explicit EngineModule(QString path = {});
    ~EngineModule();
    EngineModule(const EngineModule &) = delete;
    EngineModule &operator=(const EngineModule &) = delete;

    /// The process's module.
    static EngineModule &process();
    /// Where the process's module lies, for programs whose code does not sit beside it (tests, benchmarks);
    /// only before its first use.
    static void setProcessPath(QString path);

    /// The module's table, loaded on the first call; nullptr when the module cannot be used (see `error`).
    const EngineModuleApi *api();
    /// Why the module cannot be used; empty when it can. Loads it when that was not tried yet.
    QString error();
    /// Whether loading was tried.
    bool tried() const { return m_tried; }
    /// Whether loading has ended, either way: `api` then answers at once.
    bool settled() const { return m_settled; }

    static inline const QString kFileName = QStringLiteral("libtolvek_mpv.so");

private:
    void load();

    QString m_path;
    std::once_flag m_once;
    std::atomic<bool> m_tried = false;
    std::atomic<bool> m_settled = false;
    std::unique_ptr<QLibrary> m_library;
    const EngineModuleApi *m_api = nullptr;
    QString m_error;
};

} // namespace tolvek
