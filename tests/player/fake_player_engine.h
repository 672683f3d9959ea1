#pragma once

#include "core/player/engine_factory.h"
#include "core/player/player_engine.h"
#include "core/player/player_registration.h"
#include "core/player/player_services.h"
#include "core/player/player_settings.h"
#include "core/player/wrapped_address_resolver.h"
#include "support/fake_scheduler.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <deque>

namespace tolvek::test {

/// A media engine that records what the player asks of it and delivers the events a test queues. Like the
/// engine it starts idle and paused: "loadfile" leaves idle and reports the file started and loaded, "stop"
/// ends the file and goes idle again, and setting "pause" reports the new value.
class FakePlayerEngine : public PlayerEngine
{
public:
    QList<std::pair<QString, QString>> options;
    QList<std::pair<QString, QVariant>> properties;
    QList<QStringList> commands;
    QMap<QString, QString> answers; ///< property reads
    QStringList observed;
    bool loadfileAnswers = true;
    bool loadfileFails = false; ///< a file that starts and ends with an error instead of loading
    bool asksWithoutWaiting = false; ///< `propertyAnfragen` answers through the event queue
    bool starts = true; ///< what `initialize` answers
    int drains = 0;     ///< how often the player emptied the event queue
    std::optional<QVersionNumber> api = QVersionNumber(2, 1); ///< what `clientApiVersion` answers
    bool zeichnet = false; ///< `rendererErzeugen` gives a renderer that draws nothing

    bool setOption(const QString &name, const QString &value) override
    {
        options.append({name, value});
        return true;
    }
    bool initialize() override { return starts; }
    std::optional<QVersionNumber> clientApiVersion() const override { return api; }
    bool setProperty(const QString &name, const QVariant &value) override
    {
        properties.append({name, value});
        if (name == QLatin1String("pause"))
            push(propertyEvent(name, value.typeId() == QMetaType::Bool ? value.toBool()
                                                                       : value.toString() == QLatin1String("yes")));
        return true;
    }
    std::optional<QString> property(const QString &name) override
    {
        return answers.contains(name) ? std::optional(answers.value(name)) : std::nullopt;
    }
    bool propertyAnfragen(const QString &name, quint64 anfrage) override
    {
        if (!asksWithoutWaiting)
            return false;
        EngineEvent antwort;
        antwort.kind = EngineEvent::Kind::PropertyReply;
        antwort.name = name;
        antwort.anfrage = anfrage;
        if (answers.contains(name))
            antwort.value = answers.value(name);
        push(antwort);
        return true;
    }
    std::optional<QVariant> command(const QStringList &args) override
    {
        commands.append(args);
        if (args.value(0) == QLatin1String("loadfile") && loadfileAnswers) {
            ++m_entry;
            queue(idleEvent(false));
            EngineEvent start;
            start.kind = EngineEvent::Kind::StartFile;
            start.entryId = m_entry;
            queue(start);
            EngineEvent geladen;
            geladen.kind = loadfileFails ? EngineEvent::Kind::EndFile : EngineEvent::Kind::FileLoaded;
            geladen.entryId = m_entry;
            geladen.failed = loadfileFails;
            push(geladen);
            return QVariantMap{{QStringLiteral("playlist_entry_id"), m_entry}};
        }
        if (args.value(0) == QLatin1String("stop")) {
            EngineEvent ende;
            ende.kind = EngineEvent::Kind::EndFile;
            ende.entryId = m_entry;
            queue(ende);
            push(idleEvent(true));
        }
        return QVariant();
    }
    bool observe(const QString &name, Format) override
    {
        observed.append(name);
        return true;
    }
    void requestLogMessages(const QString &) override {}
    std::unique_ptr<EngineRenderer> rendererErzeugen() override
    {
        struct Leer final : EngineRenderer
        {
            void setUpdate(std::function<void()>) override {}
            bool frameDue() override { return false; }
            void render(int, int, int) override {}
            void skip() override {}
            void reportSwap() override {}
        };
        return zeichnet ? std::make_unique<Leer>() : nullptr;
    }
    void setWakeup(std::function<void()> wakeup) override { m_wakeup = std::move(wakeup); }
    std::optional<EngineEvent> nextEvent() override
    {
        if (m_events.empty()) {
            ++drains;
            return std::nullopt;
        }
        EngineEvent e = m_events.front();
        m_events.pop_front();
        return e;
    }

    /// Queues an event and wakes the player, which drains its queue from the event loop.
    void push(EngineEvent event)
    {
        queue(std::move(event));
        if (m_wakeup)
            m_wakeup();
    }
    /// Queues a property change and lets the player drain it.
    void change(const QString &name, const QVariant &value)
    {
        push(propertyEvent(name, value));
        QCoreApplication::processEvents();
    }
    /// The current file ends with an error, as the engine ends a stream that failed; with `ohneTonausgabe` the error
    /// is that no sound output could be opened.
    void endFileError(const QString &text = QStringLiteral("loading failed"), bool ohneTonausgabe = false)
    {
        EngineEvent e;
        e.kind = EngineEvent::Kind::EndFile;
        e.entryId = m_entry;
        e.failed = true;
        e.text = text;
        e.ohneTonausgabe = ohneTonausgabe;
        queue(e);
        push(idleEvent(true));
        QCoreApplication::processEvents();
    }
    void logError(const QString &text)
    {
        EngineEvent e;
        e.kind = EngineEvent::Kind::LogMessage;
        e.text = text;
        push(e);
        QCoreApplication::processEvents();
    }

    /// The values a property was set to, in order.
    QStringList setValues(const QString &name) const
    {
        QStringList out;
        for (const auto &[n, v] : properties)
            if (n == name)
                out << (v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char('\n')) : v.toString());
        return out;
    }
    QList<QStringList> commandsNamed(const QString &name) const
    {
        QList<QStringList> out;
        for (const QStringList &c : commands)
            if (c.value(0) == name)
                out << c;
        return out;
    }

private:
    static EngineEvent propertyEvent(const QString &name, const QVariant &value)
    {
        EngineEvent e;
        e.name = name;
        e.value = value;
        return e;
    }
    static EngineEvent idleEvent(bool idle) { return propertyEvent(QStringLiteral("idle-active"), idle); }
    void queue(EngineEvent event) { m_events.push_back(std::move(event)); }

    std::deque<EngineEvent> m_events;
    std::function<void()> m_wakeup;
    qint64 m_entry = 0;
};

/// Hands out fake engines and keeps the last one for the test.
class FakeEngineFactory : public EngineFactory
{
public:
    FakePlayerEngine *engine = nullptr;
    bool enginesStart = true;
    std::optional<QVersionNumber> api = QVersionNumber(2, 1);

    QCoro::Task<std::unique_ptr<PlayerEngine>> create() override
    {
        auto e = std::make_unique<FakePlayerEngine>();
        e->starts = enginesStart;
        e->api = api;
        engine = e.get();
        co_return std::move(e);
    }
    QString unavailableReason() override { return {}; }
};

/// Settings held in memory; writes are recorded.
class FakePlayerSettings : public PlayerSettings
{
public:
    int startPuffer = 30;
    double scale = 0;
    QMap<QString, double> pixelRaten, obergrenzen;
    QStringList gespeichert; ///< "rate <key> <value>" and "obergrenze <key> <value|none>"

    int effectiveBufferSecs(bool) const override { return startPuffer; }
    double videoScale() const override { return scale; }
    double learnedPixelRateFor(const QString &key) const override { return pixelRaten.value(key); }
    double pixelObergrenzeFor(const QString &key) const override { return obergrenzen.value(key); }
    void saveLearnedPixelRate(const QString &key, double rate) override
    {
        pixelRaten[key] = rate;
        gespeichert << QStringLiteral("rate %1 %2").arg(key).arg(qint64(rate));
    }
    void savePixelObergrenze(const QString &key, std::optional<double> ceiling) override
    {
        obergrenzen[key] = ceiling.value_or(0);
        gespeichert << QStringLiteral("obergrenze %1 %2")
                           .arg(key, ceiling ? QString::number(qint64(*ceiling)) : QStringLiteral("none"));
    }
};

/// A registry link that records registrations and whose background flag the test sets.
class FakeRegistration : public PlayerRegistration
{
public:
    bool hintergrund = false;
    bool vordergrund = true;
    QStringList log;

    void add(RegistrierterPlayer *) override { log << QStringLiteral("anmelden"); }
    void remove(RegistrierterPlayer *) override { log << QStringLiteral("abmelden"); }
    bool inBackground() const override { return hintergrund; }
    bool foregroundActive() const override { return vordergrund; }
};

/// Resolves every wrapped address to a loopback address that names it, or fails with `fehler` when it is set.
class FakeResolver : public WrappedAddressResolver
{
public:
    std::optional<ProviderError> fehler;

    QCoro::Task<ProviderResult<QString>> resolve(QString address) override
    {
        if (fehler)
            co_return ProviderResult<QString>::failed(*fehler);
        co_return ProviderResult<QString>{
            QStringLiteral("http://127.0.0.1:1/aufgeloest/") + address.section(QStringLiteral("://"), 1), std::nullopt};
    }
};

/// Fakes for every service of a test player, and a scheduler whose time the test moves.
struct FakePlayerServices
{
    std::shared_ptr<FakeRegistration> registration = std::make_shared<FakeRegistration>();
    std::shared_ptr<FakePlayerSettings> settings = std::make_shared<FakePlayerSettings>();
    std::shared_ptr<FakeEngineFactory> engines = std::make_shared<FakeEngineFactory>();
    std::shared_ptr<FakeResolver> resolver = std::make_shared<FakeResolver>();
    FakeScheduler scheduler;

    PlayerServices services() { return {registration, settings, engines, resolver, &scheduler.clock, &scheduler}; }
};

} // namespace tolvek::test
