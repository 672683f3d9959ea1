/*
 * Sorts player error lines into the kinds a user can be told, picks where a stream resumes, and
 * judges whether a picture is too heavy for the device. The program's own codes are compared
 * whole, while engine prose is searched for lower-case fragments, so the order of the checks
 * decides the kind. Only bildFormatUeberfordert asks a player; the other functions work on their
 * arguments alone.
 */
#include "player/player_controller.h"

#include "player/player_texte.h"

#include <algorithm>

namespace tolvek {

using std::chrono::milliseconds;

PlayerZustandsFehler::PlayerZustandsFehler() : std::logic_error("PlayerController.init() wurde nicht aufgerufen.") {}

QString fehlerAnzeige(const PlayerTexte &texte, const QString &fehler)
{
    return fehler == QLatin1String("HEVC_OHNE_GPU") ? texte.playerHevcOhneGpu() : fehler;
}

PlayerFehlerArt playerFehlerArt(const QString &fehler)
{
    if (fehler == QLatin1String("HEVC_OHNE_GPU"))
        return PlayerFehlerArt::hevcOhneGpu;
    if (fehler == QLatin1String(kQuelleAntwortetNicht))
        return PlayerFehlerArt::quelleAntwortetNicht;
    if (fehler == QLatin1String(kQuelleOhneAdresse))
        return PlayerFehlerArt::nichtAbspielbar;
    const QString text = fehler.toLower();
    const auto enthaelt = [&](std::initializer_list<const char *> woerter) {
        return std::any_of(woerter.begin(), woerter.end(),
                           [&](const char *wort) { return text.contains(QLatin1String(wort)); });
    };
    // A connection the server's host refuses reaches no server: that is not a refused sign-in.
    if (enthaelt({"connection refused", "could not connect"}))
        return PlayerFehlerArt::keineVerbindung;
    if (enthaelt({"refused", "403", "401", "forbidden", "unauthorized", "access denied"}))
        return PlayerFehlerArt::abgelehnt;
    if (enthaelt({"404", "not found", "no such file"}))
        return PlayerFehlerArt::nichtGefunden;
    if (enthaelt({"timed out", "timeout", "unreachable", "no route to host", "resolve", "name or service",
                  "host is down", "connection reset", "connection closed", "broken pipe", "network", "could not connect"}))
        return PlayerFehlerArt::keineVerbindung;
    // Text that matches no fragment, the empty one included, ends here.
    return PlayerFehlerArt::nichtAbspielbar;
}

bool istSchwarzbild(const QString &fehler)
{
    return fehler.contains(QLatin1String("VIDEO_DECODING_STALLED"));
}

bool istQuellenAusfall(const QString &fehler)
{
    return fehler == QLatin1String(kQuelleAntwortetNicht) || fehler == QLatin1String(kQuelleOhneAdresse);
}

milliseconds rettungsStelle(milliseconds position, std::optional<milliseconds> fallback)
{
    // At 4 s with a fallback of 20 min the result is 20 min; exactly 10 s stays 10 s, and 4 s
    // without a fallback stays 4 s.
    if (position < std::chrono::seconds(10) && fallback)
        return *fallback;
    return position;
}

milliseconds wechselStelle(bool keep, milliseconds position, std::optional<milliseconds> fallback)
{
    if (keep)
        return rettungsStelle(position, fallback);
    // Without `keep` the position reached does not count, and a missing fallback means the
    // beginning.
    return fallback.value_or(milliseconds(0));
}

QCoro::Task<bool> bildFormatUeberfordert(PlayerController &player, HardwareFrage hardware)
{
    const auto info = co_await player.videoInfo();
    if (!info)
        co_return false;
    const auto format = co_await player.bildFormat();
    std::optional<bool> inHardware;
    // While the format is unknown, the question is put for 10-bit HEVC instead.
    if (hardware)
        inHardware = format ? hardware(format->mime, format->zehnBit) : hardware(QStringLiteral("video/hevc"), true);
    // Only a definite no counts, because an empty optional never equals false. 1920 x 1080 gives
    // 2,073,600 pixels and stays under the limit; 2560 x 1440 gives 3,686,400 and exceeds it.
    co_return inHardware == false && info->width > 0 && info->height > 0 &&
        qint64(info->width) * info->height > 2'500'000;
}

} // namespace tolvek
