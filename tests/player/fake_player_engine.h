#pragma once

#include "core/player/player_engine.h"
#include "core/player/player_umgebung.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QPointer>
#include <deque>

namespace tolvek::test {

/// A media engine that records what the player asks of it and delivers the events a test queues.
/// "loadfile" answers like the engine: the file starts and is loaded.
class FakePlayerEngine : public PlayerEngine
{
public:
    QList<std::pair<QString, QString>> options;
    QList<std::pair<QString, QVariant>> properties;
    QList<QStringList> commands;
    QMap<QString, QString> answers; ///< property reads
    QStringList observed;
    bool loadfileAnswers = true;

    bool setOption(const QString &name, const QString &value) override
    {
        options.append({name, value});
        return true;
    }
    bool initialize() override { return true; }
    bool setProperty(const QString &name, const QVariant &value) override
    {
        properties.append({name, value});
        return true;
    }
    std::optional<QString> property(const QString &name) override
    {
        return answers.contains(name) ? std::optional(answers.value(name)) : std::nullopt;
    }
    std::optional<QVariant> command(const QStringList &args) override
    {
        commands.append(args);
        if (args.value(0) == QLatin1String("loadfile") && loadfileAnswers) {
            ++m_entry;
            EngineEvent start;
            start.kind = EngineEvent::Kind::StartFile;
            start.entryId = m_entry;
            push(start);
            EngineEvent geladen;
            geladen.kind = EngineEvent::Kind::FileLoaded;
            push(geladen);
            return QVariantMap{{QStringLiteral("playlist_entry_id"), m_entry}};
        }
        return QVariant();
    }
    bool observe(const QString &name, Format) override
    {
        observed.append(name);
        return true;
    }
    void requestLogMessages(const QString &) override {}
    void setWakeup(std::function<void()> wakeup) override { m_wakeup = std::move(wakeup); }
    std::optional<EngineEvent> nextEvent() override
    {
        if (m_events.empty())
            return std::nullopt;
        EngineEvent e = m_events.front();
        m_events.pop_front();
        return e;
    }

    void push(EngineEvent event)
    {
        m_events.push_back(std::move(event));
        if (m_wakeup)
            m_wakeup();
    }
    /// Queues a property change and lets the player drain it.
    void change(const QString &name, const QVariant &value)
    {
        EngineEvent e;
        e.name = name;
        e.value = value;
        push(e);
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
    std::deque<EngineEvent> m_events;
    std::function<void()> m_wakeup;
    qint64 m_entry = 0;
};

/// An environment whose engine is a fake and whose grace timers run when the test says so.
class FakePlayerUmgebung : public PlayerUmgebung
{
public:
    bool hintergrund = false;
    int startPuffer = 30;
    QStringList registry;
    FakePlayerEngine *engine = nullptr; ///< the engine the last player got
    struct Frist
    {
        int ms;
        qint64 faellig;
        QPointer<QObject> context;
        std::function<void()> action;
    };
    QList<Frist> fristen;
    double scale = 0;
    qint64 jetzt = 0; ///< advances to a timer's due time when it runs
    bool vordergrund = true;
    QMap<QString, double> pixelRaten, obergrenzen;
    QStringList gespeichert; ///< "rate <key> <value>" and "obergrenze <key> <value|none>"

    bool imHintergrund() const override { return hintergrund; }
    void anmelden(PlayerController *) override { registry << QStringLiteral("anmelden"); }
    void abmelden(PlayerController *) override { registry << QStringLiteral("abmelden"); }
    int startPufferSekunden(bool) const override { return startPuffer; }
    double videoScale() const override { return scale; }
    double learnedPixelRate(const QString &key) const override { return pixelRaten.value(key); }
    double pixelObergrenze(const QString &key) const override { return obergrenzen.value(key); }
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
    bool vordergrundAktiv() const override { return vordergrund; }
    qint64 jetztMs() const override { return jetzt; }
    QCoro::Task<QString> stalkerAufloesen(QString address) override
    {
        co_return QStringLiteral("http://127.0.0.1:1/aufgeloest/") + address.mid(10);
    }
    std::unique_ptr<PlayerEngine> engineErzeugen() override
    {
        auto e = std::make_unique<FakePlayerEngine>();
        engine = e.get();
        return e;
    }
    void nachFrist(int ms, QObject *context, std::function<void()> action) override
    {
        fristen.append({ms, jetzt + ms, context, std::move(action)});
    }
    /// Runs the waiting timers of `ms`, including those they start; returns how many ran.
    int fristenAblaufen(int ms = 1200)
    {
        int gelaufen = 0;
        for (qsizetype i = 0; i < fristen.size();) {
            if (fristen[i].ms != ms) {
                ++i;
                continue;
            }
            Frist f = fristen.takeAt(i);
            if (f.context) {
                f.action();
                ++gelaufen;
            }
            i = 0;
        }
        return gelaufen;
    }
    /// Runs the first waiting timer whose length is not in `ausser` (by default the error grace and the
    /// picture watch); returns its length, or -1 when there is none.
    int naechsteFrist(QList<int> ausser = {1200, 30'000})
    {
        for (qsizetype i = 0; i < fristen.size(); ++i) {
            if (ausser.contains(fristen[i].ms))
                continue;
            Frist f = fristen.takeAt(i);
            jetzt = std::max(jetzt, f.faellig);
            if (f.context)
                f.action();
            return f.ms;
        }
        return -1;
    }
};

} // namespace tolvek::test
