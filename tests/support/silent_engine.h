#pragma once

#include "core/player/engine_factory.h"
#include "core/player/player_engine.h"

namespace tolvek::test {

/// The real libmpv engine without a sound device. With `bildOhneAnsicht` it also decodes the picture
/// although no video view asks for it (for tests that check the picture without a window).
class StummeEngine final : public PlayerEngine
{
public:
    StummeEngine(std::unique_ptr<PlayerEngine> engine, bool bildOhneAnsicht)
        : m_engine(std::move(engine)), m_bildOhneAnsicht(bildOhneAnsicht)
    {
        m_engine->setOption(QStringLiteral("ao"), QStringLiteral("null"));
    }
    bool setOption(const QString &name, const QString &value) override
    {
        optionen.append({name, value});
        const bool bild = m_bildOhneAnsicht && name == QLatin1String("vid");
        return m_engine->setOption(name, bild ? QStringLiteral("auto") : value);
    }
    bool initialize() override { return m_engine->initialize(); }
    bool setProperty(const QString &name, const QVariant &value) override
    {
        eigenschaften.append({name, value});
        return m_engine->setProperty(name, value);
    }
    std::optional<QString> property(const QString &name) override { return m_engine->property(name); }
    std::optional<QVariant> command(const QStringList &args) override { return m_engine->command(args); }
    bool observe(const QString &name, Format format) override { return m_engine->observe(name, format); }
    void requestLogMessages(const QString &level) override { m_engine->requestLogMessages(level); }
    void setWakeup(std::function<void()> wakeup) override { m_engine->setWakeup(std::move(wakeup)); }
    std::optional<EngineEvent> nextEvent() override { return m_engine->nextEvent(); }
    std::unique_ptr<EngineRenderer> rendererErzeugen() override { return m_engine->rendererErzeugen(); }
    std::optional<QVersionNumber> clientApiVersion() const override { return m_engine->clientApiVersion(); }

    /// The start options and the properties the player gave, in order.
    QList<std::pair<QString, QString>> optionen;
    QList<std::pair<QString, QVariant>> eigenschaften;

private:
    std::unique_ptr<PlayerEngine> m_engine;
    bool m_bildOhneAnsicht;
};

/// Makes `StummeEngine`s and keeps the last one for the test to ask.
class StummeEngines final : public EngineFactory
{
public:
    explicit StummeEngines(bool bildOhneAnsicht = false) : m_bildOhneAnsicht(bildOhneAnsicht) {}
    QCoro::Task<std::unique_ptr<PlayerEngine>> create() override
    {
        std::unique_ptr<PlayerEngine> engine = co_await EngineFactory::create();
        if (!engine)
            co_return std::unique_ptr<PlayerEngine>();
        auto stumm = std::make_unique<StummeEngine>(std::move(engine), m_bildOhneAnsicht);
        letzte = stumm.get();
        co_return std::move(stumm);
    }

    StummeEngine *letzte = nullptr; ///< valid while its player has not been disposed

private:
    bool m_bildOhneAnsicht;
};

} // namespace tolvek::test
