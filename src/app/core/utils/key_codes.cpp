/*
 * Translates Qt key values into the codes that key bindings store, and those codes into labels.
 * Both directions split the codes at kErsteSondertaste: below it a code is a character's code
 * point, from there on it is a Qt::Key value that is kept as it is. Labels of special keys come
 * from a table, while those of character keys are made from the code itself, so the two ranges
 * must not overlap.
 */
#include "core/utils/key_codes.h"

#include <QChar>
#include <QHash>

namespace tolvek {

namespace {

// Qt gives keys that type a character values below this; every other key has one of its own above it.
constexpr int kErsteSondertaste = 0x01000000;

const QHash<int, QString> &sondertasten()
{
    // Built on the first call and shared by later ones; the language makes sure that this happens
    // once, even when threads call at the same time.
    static const QHash<int, QString> labels = [] {
        QHash<int, QString> h{
            {Qt::Key_Select, QStringLiteral("Select")},
            {Qt::Key_Return, QStringLiteral("Enter")},
            {Qt::Key_Enter, QStringLiteral("Numpad Enter")},
            {Qt::Key_Escape, QStringLiteral("Escape")},
            {Qt::Key_Tab, QStringLiteral("Tab")},
            {Qt::Key_Backspace, QStringLiteral("Backspace")},
            {Qt::Key_Insert, QStringLiteral("Insert")},
            {Qt::Key_Delete, QStringLiteral("Delete")},
            {Qt::Key_Pause, QStringLiteral("Pause")},
            {Qt::Key_Print, QStringLiteral("Print Screen")},
            {Qt::Key_Home, QStringLiteral("Home")},
            {Qt::Key_End, QStringLiteral("End")},
            {Qt::Key_Left, QStringLiteral("Arrow Left")},
            {Qt::Key_Up, QStringLiteral("Arrow Up")},
            {Qt::Key_Right, QStringLiteral("Arrow Right")},
            {Qt::Key_Down, QStringLiteral("Arrow Down")},
            {Qt::Key_PageUp, QStringLiteral("Page Up")},
            {Qt::Key_PageDown, QStringLiteral("Page Down")},
            {Qt::Key_Shift, QStringLiteral("Shift")},
            {Qt::Key_Control, QStringLiteral("Control")},
            {Qt::Key_Meta, QStringLiteral("Meta")},
            {Qt::Key_Alt, QStringLiteral("Alt")},
            {Qt::Key_CapsLock, QStringLiteral("Caps Lock")},
            {Qt::Key_NumLock, QStringLiteral("Num Lock")},
            {Qt::Key_ScrollLock, QStringLiteral("Scroll Lock")},
            {Qt::Key_Menu, QStringLiteral("Context Menu")},
            {Qt::Key_Help, QStringLiteral("Help")},
            {Qt::Key_Back, QStringLiteral("Go Back")},
            {Qt::Key_MediaPlay, QStringLiteral("Media Play")},
            {Qt::Key_MediaPause, QStringLiteral("Media Pause")},
            {Qt::Key_MediaTogglePlayPause, QStringLiteral("Media Play Pause")},
            {Qt::Key_MediaStop, QStringLiteral("Media Stop")},
            {Qt::Key_MediaPrevious, QStringLiteral("Media Track Previous")},
            {Qt::Key_MediaNext, QStringLiteral("Media Track Next")},
            {Qt::Key_MediaRecord, QStringLiteral("Media Record")},
            {Qt::Key_AudioRewind, QStringLiteral("Media Rewind")},
            {Qt::Key_AudioForward, QStringLiteral("Media Fast Forward")},
            {Qt::Key_VolumeDown, QStringLiteral("Audio Volume Down")},
            {Qt::Key_VolumeUp, QStringLiteral("Audio Volume Up")},
            {Qt::Key_VolumeMute, QStringLiteral("Audio Volume Mute")},
            {Qt::Key_ChannelUp, QStringLiteral("Channel Up")},
            {Qt::Key_ChannelDown, QStringLiteral("Channel Down")},
            {Qt::Key_Guide, QStringLiteral("Guide")},
            {Qt::Key_Info, QStringLiteral("Info")},
            {Qt::Key_Settings, QStringLiteral("Settings")},
            {Qt::Key_Subtitle, QStringLiteral("Subtitle")},
            {Qt::Key_Red, QStringLiteral("Red")},
            {Qt::Key_Green, QStringLiteral("Green")},
            {Qt::Key_Yellow, QStringLiteral("Yellow")},
            {Qt::Key_Blue, QStringLiteral("Blue")},
            {Qt::Key_Exit, QStringLiteral("Exit")},
            {Qt::Key_PowerOff, QStringLiteral("Power")},
        };
        // Relies on Qt numbering the function keys without gaps: n = 12 gives Key_F1 + 11, which
        // is Key_F12, with the label "F12".
        for (int n = 1; n <= 24; ++n)
            h.insert(Qt::Key_F1 + n - 1, QStringLiteral("F%1").arg(n));
        return h;
    }();
    return labels;
}

} // namespace

int logicalKeyFromQt(int qtKey)
{
    // Qt names letter keys by their upper-case code: Key_A is 65 and becomes 97, while Space has
    // no lower case and stays 32. Special keys, and negative values, pass through unchanged.
    if (qtKey >= 0 && qtKey < kErsteSondertaste)
        return int(QChar::toLower(char32_t(qtKey)));
    return qtKey;
}

QString logicalKeyLabel(int code)
{
    // A special key that the table lacks gives an empty label.
    if (code >= kErsteSondertaste)
        return sondertasten().value(code);
    // The range is tested before the cast, which would turn a negative code into a huge one.
    // Control characters such as 10 are not printable and get no label, nor do codes between the
    // last code point and the first special key.
    if (code < 0 || code > int(QChar::LastValidCodePoint) || !QChar::isPrint(char32_t(code)))
        return {};
    const char32_t zeichen = char32_t(code);
    // A code point above 0xFFFF takes two UTF-16 units, so it cannot be put into a single QChar.
    return QString::fromUcs4(&zeichen, 1);
}

} // namespace tolvek
