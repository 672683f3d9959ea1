#pragma once

#include "core/player/player_engine.h"

#include <memory>
#include <mutex>

struct mpv_handle;

namespace tolvek {

/// The media engine on libmpv. libmpv requires LC_NUMERIC "C" (`EngineFactory::prepareProcess`); the engine
/// ends off the calling thread.
class MpvEngine : public PlayerEngine
{
public:
    /// A new engine; nullptr when libmpv cannot create one.
    static std::unique_ptr<MpvEngine> create();
    ~MpvEngine() override;

    bool setOption(const QString &name, const QString &value) override;
    bool initialize() override;
    bool setProperty(const QString &name, const QVariant &value) override;
    std::optional<QString> property(const QString &name) override;
    bool propertyAnfragen(const QString &name, quint64 anfrage) override;
    std::optional<QVariant> command(const QStringList &args) override;
    bool observe(const QString &name, Format format) override;
    void requestLogMessages(const QString &minLevel) override;
    void setWakeup(std::function<void()> wakeup) override;
    std::optional<EngineEvent> nextEvent() override;
    std::unique_ptr<EngineRenderer> rendererErzeugen() override;
    std::optional<QVersionNumber> clientApiVersion() const override;

private:
    explicit MpvEngine(mpv_handle *handle);
    static void onWakeup(void *self);

    mpv_handle *m_handle;
    std::mutex m_wakeupLock;
    std::function<void()> m_wakeup;
};

} // namespace tolvek
