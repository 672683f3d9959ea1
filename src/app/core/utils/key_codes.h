#pragma once

#include <QString>
#include <QtCore/qnamespace.h>

namespace tolvek {

/// Logical key codes as the key bindings store them. A key that types a character has that character's code
/// point (letters in lower case, Space is 32); every other key keeps its fixed Qt::Key value. Neither changes from
/// one run to the next, so stored codes keep their meaning.
namespace LogicalKey {
inline constexpr int space = 0x20;
inline constexpr int select = Qt::Key_Select;
inline constexpr int enter = Qt::Key_Return;
inline constexpr int numpadEnter = Qt::Key_Enter;
inline constexpr int escape = Qt::Key_Escape;
inline constexpr int arrowLeft = Qt::Key_Left;
inline constexpr int arrowRight = Qt::Key_Right;
inline constexpr int arrowUp = Qt::Key_Up;
inline constexpr int arrowDown = Qt::Key_Down;
inline constexpr int mediaPlay = Qt::Key_MediaPlay;
inline constexpr int mediaPause = Qt::Key_MediaPause;
inline constexpr int mediaPlayPause = Qt::Key_MediaTogglePlayPause;
inline constexpr int mediaRewind = Qt::Key_AudioRewind;
inline constexpr int mediaFastForward = Qt::Key_AudioForward;
} // namespace LogicalKey

/// The logical code of a key as Qt reports it in `QKeyEvent::key()`.
int logicalKeyFromQt(int qtKey);

/// The display label of a known key ("Arrow Left"; a character key shows the character itself); empty for a code
/// that belongs to no known key.
QString logicalKeyLabel(int code);

} // namespace tolvek
