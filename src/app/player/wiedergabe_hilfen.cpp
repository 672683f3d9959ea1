#include "player/wiedergabe_hilfen.h"

#include "core/diagnostics/codec_inventar.h"
#include "core/diagnostics/crash_log.h"
#include "player/player_controller.h"

namespace tolvek {

using std::chrono::milliseconds;

namespace {

qint64 ganzeSekunden(milliseconds d)
{
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

} // namespace

QCoro::Task<bool> pufferSetzen(QPointer<PlayerController> player, int seconds)
{
    if (!player)
        co_return false;
    try {
        co_await player->setBufferSecs(seconds);
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<> controllerEntsorgen(std::shared_ptr<PlayerController> controller)
{
    try {
        co_await controller->dispose();
    } catch (const std::exception &) {
    }
}

QCoro::Task<> springen(std::shared_ptr<PlayerController> player, milliseconds stelle)
{
    try {
        co_await player->seek(stelle);
    } catch (const std::exception &) {
    }
}

std::optional<milliseconds> direktstartVerfehlt(std::optional<milliseconds> ziel, milliseconds position)
{
    if (!ziel || position >= *ziel - kDirektstartToleranz)
        return std::nullopt;
    CrashLog::note(QStringLiteral("Direktstart ignoriert \u2014 springe nach dem Laden von %1s an %2s")
                       .arg(ganzeSekunden(position))
                       .arg(ganzeSekunden(*ziel)));
    return ziel;
}

QString startWaechterZeile(const QString &titel, int sekunden, bool exohalf)
{
    return QStringLiteral("START-WAECHTER: \"%1\" steht nach %2s bei null (exohalf=%3) \u2014 Rettung")
        .arg(titel)
        .arg(sekunden)
        .arg(exohalf ? QStringLiteral("true") : QStringLiteral("false"));
}

QCoro::Task<bool> bildZuSchwer(std::shared_ptr<PlayerController> player)
{
    QCoro::Task<QList<CodecEintrag>> laden = CodecInventar::instance().laden();
    const QList<CodecEintrag> dekoder = co_await std::move(laden);
    try {
        auto hardware = [dekoder](const QString &mime, bool zehnBit) {
            return CodecInventar::kannHardwareIn(dekoder, mime, zehnBit);
        };
        QCoro::Task<bool> frage = bildFormatUeberfordert(*player, hardware);
        co_return co_await std::move(frage);
    } catch (const std::exception &) {
        co_return false;
    }
}

} // namespace tolvek
