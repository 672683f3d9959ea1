/*
 * Decides which player action a key triggers and how keys are named on the controls screen. Taught
 * keys are read from AppSettings at each call, so a change applies to the next key press, while
 * built-in keys sit in constant tables. The names from playerActionName join the two: they are the
 * keys of the stored map, so renaming one cuts off what users have taught under it.
 */
#include "core/config/key_bindings.h"

#include "core/config/app_settings.h"
#include "core/utils/key_codes.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <span>

namespace tolvek {

namespace {

// actionFor searches the built-in keys in this order, and actionNamed recognises only what is
// listed. A new action has to be added here, in defaults and in playerActionName.
constexpr std::array kAktionen{PlayerAction::playPause, PlayerAction::seekBack, PlayerAction::seekForward,
                               PlayerAction::showControls, PlayerAction::exitFullscreen};

std::span<const int> defaults(PlayerAction action)
{
    using namespace LogicalKey;
    // The arrays are static because the returned span only points at them and would dangle with
    // local ones.
    static constexpr std::array playPause{select, enter, space, mediaPlay, mediaPause, mediaPlayPause};
    static constexpr std::array seekBack{arrowLeft, mediaRewind};
    static constexpr std::array seekForward{arrowRight, mediaFastForward};
    static constexpr std::array showControls{arrowDown, arrowUp};
    static constexpr std::array exitFullscreen{escape};
    switch (action) {
    case PlayerAction::playPause:
        return playPause;
    case PlayerAction::seekBack:
        return seekBack;
    case PlayerAction::seekForward:
        return seekForward;
    case PlayerAction::showControls:
        return showControls;
    case PlayerAction::exitFullscreen:
        return exitFullscreen;
    }
    return {};
}

std::optional<PlayerAction> actionNamed(const QString &name)
{
    for (PlayerAction action : kAktionen)
        if (playerActionName(action) == name)
            return action;
    return std::nullopt;
}

} // namespace

QString playerActionName(PlayerAction action)
{
    switch (action) {
    case PlayerAction::playPause:
        return QStringLiteral("playPause");
    case PlayerAction::seekBack:
        return QStringLiteral("seekBack");
    case PlayerAction::seekForward:
        return QStringLiteral("seekForward");
    case PlayerAction::showControls:
        return QStringLiteral("showControls");
    case PlayerAction::exitFullscreen:
        return QStringLiteral("exitFullscreen");
    }
    return {};
}

std::optional<PlayerAction> KeyBindings::actionFor(int key)
{
    for (const auto &[name, code] : AppSettings::instance().keymap) {
        if (code != key)
            continue;
        // An entry whose name belongs to no action is passed over and the search goes on, so the
        // key can still reach its built-in action.
        if (const std::optional<PlayerAction> action = actionNamed(name))
            return action;
    }
    // Both calls of defaults view the same static array, which makes their iterators comparable.
    for (PlayerAction action : kAktionen)
        if (std::ranges::find(defaults(action), key) != defaults(action).end())
            return action;
    return std::nullopt;
}

QString KeyBindings::defaultLabelFor(PlayerAction action)
{
    QStringList labels;
    for (int key : defaults(action))
        if (const QString label = logicalKeyLabel(key).trimmed(); !label.isEmpty())
            labels << label;
    return labels.join(QStringLiteral(", "));
}

std::optional<QString> KeyBindings::customLabelFor(PlayerAction action)
{
    const QString name = playerActionName(action);
    for (const auto &[entry, code] : AppSettings::instance().keymap)
        if (entry == name)
            return labelForKeyId(code);
    return std::nullopt;
}

QString KeyBindings::labelForKeyId(int code)
{
    if (const QString label = logicalKeyLabel(code).trimmed(); !label.isEmpty())
        return label;
    // A key without a label stays recognisable by its code: 255 is shown as "Taste 0xff".
    return QStringLiteral("Taste 0x") + QString::number(qint64(code), 16);
}

} // namespace tolvek
