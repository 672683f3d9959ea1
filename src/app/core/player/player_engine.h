#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVersionNumber>
#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

/// One event of the media engine, drained on the thread that owns the engine.
struct EngineEvent
{
    enum class Kind { PropertyChange, LogMessage, StartFile, FileLoaded, EndFile, Shutdown, PropertyReply };

    Kind kind = Kind::PropertyChange;
    QString name;        ///< the property's name (PropertyChange)
    QVariant value;      ///< the property's value; invalid while the engine has none (PropertyChange)
    QString text;        ///< the log line (LogMessage) or the error of a failed file (EndFile)
    qint64 entryId = -1; ///< the playlist entry of StartFile and EndFile
    bool failed = false; ///< the file ended because of an error (EndFile)
    /// The error that ended the file was that no sound output could be opened, not the stream (EndFile)
    bool ohneTonausgabe = false;
    quint64 anfrage = 0; ///< the request a PropertyReply answers
};

/// Draws the engine's picture into the OpenGL context that was current when it was made. It must be
/// destroyed with that context current and before its engine. All calls but `setUpdate` come from the
/// thread of that context, which they never block.
class EngineRenderer
{
public:
    virtual ~EngineRenderer() = default;
    /// Called from any thread when a new picture is due; an empty function stops the calls.
    virtual void setUpdate(std::function<void()> update) = 0;
    /// After an update: whether a new picture waits to be drawn.
    virtual bool frameDue() = 0;
    /// Draws the current picture into framebuffer `fbo` of `width` x `height` device pixels at once, without
    /// waiting for the picture's display time.
    virtual void render(int fbo, int width, int height) = 0;
    /// Takes the due picture without drawing it, for a view nobody sees: the engine counts it as shown
    /// instead of stalling or dropping it.
    virtual void skip() = 0;
    /// The last drawn picture reached the screen.
    virtual void reportSwap() = 0;
};

/// A thin seam over the media engine's client interface, so the player's logic can run against a fake.
/// Values cross it as Qt types: flags as bool, integers as qint64, reals as double, texts as QString,
/// structured values as QVariantList/QVariantMap.
class PlayerEngine
{
public:
    enum class Format { Flag, Int64, Double, String, Node };

    virtual ~PlayerEngine() = default;

    /// Sets a start option; only before `initialize`.
    virtual bool setOption(const QString &name, const QString &value) = 0;
    virtual bool initialize() = 0;
    virtual bool setProperty(const QString &name, const QVariant &value) = 0;
    /// A property as text; none when the engine cannot answer.
    virtual std::optional<QString> property(const QString &name) = 0;
    /// Asks for a property as text without waiting; the answer comes as a PropertyReply carrying `anfrage`.
    virtual bool propertyAnfragen(const QString &, quint64) { return false; }
    /// Runs a command; its result (e.g. a map), or none when it failed.
    virtual std::optional<QVariant> command(const QStringList &args) = 0;
    virtual bool observe(const QString &name, Format format) = 0;
    /// Log messages of this level and above arrive as LogMessage events.
    virtual void requestLogMessages(const QString &minLevel) = 0;
    /// Called from any thread when events are waiting; an empty function stops the calls.
    virtual void setWakeup(std::function<void()> wakeup) = 0;
    /// The next waiting event; none when the queue is empty. Never blocks.
    virtual std::optional<EngineEvent> nextEvent() = 0;
    /// A renderer for the current OpenGL context; none when the engine cannot render (only one at a time).
    virtual std::unique_ptr<EngineRenderer> rendererErzeugen() { return nullptr; }
    /// The version of the client interface that the loaded engine reports (major.minor); none when unknown.
    virtual std::optional<QVersionNumber> clientApiVersion() const { return std::nullopt; }
};

} // namespace tolvek
