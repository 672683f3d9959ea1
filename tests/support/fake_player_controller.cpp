/*
 * Stands in for a real player: operations append a line to the shared call log and play nothing.
 * `init`, `open` and the three questions then pause in `warten` while their name is held, until
 * `freigeben` emits `freigegeben`. After that wait, `init` and `open` raise the scripted failures,
 * and the questions return the scripted answers.
 */
#include "support/fake_player_controller.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QWidget>
#include <stdexcept>

namespace tolvek::test {

FakePlayerController::FakePlayerController(bool live, QObject *parent) : PlayerController(parent), m_live(live) {}

FakePlayerController::~FakePlayerController() = default;

void FakePlayerController::freigeben(const QString &operation)
{
    // `halten` may have added the name more than once; removing every entry lets one release undo
    // them all.
    m_gehalten.removeAll(operation);
    emit freigegeben(operation);
}

QStringList FakePlayerController::opened() const
{
    QStringList adressen;
    // `open` logs its line before it waits or fails, so refused addresses are listed too; "open "
    // is 5 characters, hence `mid(5)`.
    for (const QString &call : std::as_const(*calls))
        if (call.startsWith(QLatin1String("open ")))
            adressen.append(call.mid(5));
    return adressen;
}

void FakePlayerController::sendTracks(const PlayerTracks &tracks)
{
    // Stored first, so a slot that asks `tracks` during the signal gets the new value.
    m_tracks = tracks;
    emit tracksChanged(tracks);
}

QCoro::Task<> FakePlayerController::warten(QString operation)
{
    // The player may be destroyed while a call waits, so `self` is checked before `m_gehalten` is
    // read again.
    QPointer<FakePlayerController> self(this);
    while (self && m_gehalten.contains(operation)) {
        const std::optional<QString> frei = co_await qCoro(this, &FakePlayerController::freigegeben);
        // All operations share the signal: releasing "open" also wakes a held "init", which loops
        // and waits again. A match leaves at once, even if the name has been held anew meanwhile.
        if (frei && *frei == operation)
            break;
    }
}

void FakePlayerController::brauchtEngine() const
{
    if (ohneEngine)
        throw PlayerZustandsFehler();
}

void FakePlayerController::werfen(const QString &operation) const
{
    if (fehler.contains(operation))
        throw std::runtime_error(fehler.value(operation).toStdString());
}

QCoro::Task<void> FakePlayerController::init()
{
    *calls << QStringLiteral("init");
    co_await warten(QStringLiteral("init"));
    werfen(QStringLiteral("init"));
    // A missing engine does not make `init` throw. The queued call reports it after `init` has run
    // through, and is dropped if the player is destroyed first.
    if (ohneEngine) {
        QMetaObject::invokeMethod(
            this, [this, grund = *ohneEngine] { emit error(grund); }, Qt::QueuedConnection);
    }
}

QCoro::Task<void> FakePlayerController::open(QString address, QMap<QString, QString>, bool play,
                                             std::optional<Dauer> startAt)
{
    // Raised before logging, so an `open` without an engine leaves no line in `calls`.
    brauchtEngine();
    *calls << QStringLiteral("open ") + address;
    startStellen.append(startAt);
    if (!play)
        angehaltenGeoeffnet.append(address);
    co_await warten(QStringLiteral("open"));
    // When several failures are set, `fehler` wins over `ablehnen`, and that over `ohneAdresse`.
    werfen(QStringLiteral("open"));
    if (ablehnen)
        throw PlayerAdressFehler(ablehnen->toStdString());
    if (ohneAdresse)
        throw PlayerQuellenFehler(ohneAdresse->toStdString());
}

QCoro::Task<void> FakePlayerController::play()
{
    *calls << QStringLiteral("play");
    co_return;
}

QCoro::Task<void> FakePlayerController::pause()
{
    *calls << QStringLiteral("pause");
    co_return;
}

QCoro::Task<void> FakePlayerController::playOrPause()
{
    *calls << QStringLiteral("playOrPause");
    co_return;
}

QCoro::Task<void> FakePlayerController::stop()
{
    brauchtEngine();
    *calls << QStringLiteral("stop");
    co_return;
}

QCoro::Task<void> FakePlayerController::seek(Dauer position)
{
    *calls << QStringLiteral("seek %1").arg(position.count());
    co_return;
}

QCoro::Task<void> FakePlayerController::setVolume(double volume)
{
    brauchtEngine();
    *calls << QStringLiteral("setVolume %1").arg(volume);
    co_return;
}

QCoro::Task<void> FakePlayerController::setBufferSecs(int seconds)
{
    *calls << QStringLiteral("setBufferSecs %1").arg(seconds);
    co_return;
}

QCoro::Task<void> FakePlayerController::setAudioTrack(QString id)
{
    *calls << QStringLiteral("setAudioTrack ") + id;
    co_return;
}

QCoro::Task<void> FakePlayerController::setSubtitleTrack(std::optional<QString> id)
{
    *calls << QStringLiteral("setSubtitleTrack ") + id.value_or(QStringLiteral("-"));
    co_return;
}

QCoro::Task<void> FakePlayerController::setDeinterlace(bool on)
{
    *calls << QStringLiteral("setDeinterlace %1").arg(on ? u"true" : u"false");
    co_return;
}

QCoro::Task<std::optional<bool>> FakePlayerController::isInterlaced()
{
    *calls << QStringLiteral("isInterlaced");
    co_await warten(QStringLiteral("isInterlaced"));
    // Read after the wait, so a test can still set the answer while the call is held.
    std::optional<bool> antwort = interlacedAntwort;
    co_return antwort;
}

QCoro::Task<std::optional<VideoInfo>> FakePlayerController::videoInfo()
{
    *calls << QStringLiteral("videoInfo");
    co_await warten(QStringLiteral("videoInfo"));
    std::optional<VideoInfo> antwort = videoInfoAntwort;
    co_return antwort;
}

QCoro::Task<std::optional<BildFormat>> FakePlayerController::bildFormat()
{
    *calls << QStringLiteral("bildFormat");
    co_await warten(QStringLiteral("bildFormat"));
    std::optional<BildFormat> antwort = bildFormatAntwort;
    co_return antwort;
}

QCoro::Task<void> FakePlayerController::dispose()
{
    *calls << QStringLiteral("dispose");
    co_return;
}

QWidget *FakePlayerController::buildVideo(bool showControls)
{
    *calls << QStringLiteral("buildVideo %1").arg(showControls ? u"true" : u"false");
    // It has no parent and no pointer to it is kept, so the caller owns it; each call makes
    // another.
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("fake-video"));
    return view;
}

} // namespace tolvek::test
