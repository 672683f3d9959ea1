/*
 * Checks which player action a key triggers and how keys are named for the user. Qt key codes are
 * turned into logical ids by logicalKeyFromQt, and KeyBindings looks an id up among the taught
 * keys before it falls back to the built-in ones. The taught keys live in the keymap of the shared
 * AppSettings instance, which the tests replace as a whole and empty again after each test. A last
 * test covers the separate question of which keys activate a control.
 */
#include "core/config/app_settings.h"
#include "core/config/key_bindings.h"
#include "core/utils/key_codes.h"
#include "core/utils/ok_tasten.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

class KeyBindingsTest : public ::testing::Test
{
protected:
    // The keymap belongs to the singleton, so a key taught in one test would otherwise still be in
    // force in the next.
    void TearDown() override { AppSettings::instance().keymap.clear(); }
    static void teach(KeyMap map) { AppSettings::instance().keymap = std::move(map); }
    static std::optional<PlayerAction> forQt(int qtKey) { return KeyBindings::actionFor(logicalKeyFromQt(qtKey)); }
};

TEST_F(KeyBindingsTest, BuiltInKeysOfTheFullScreenPlayer)
{
    const struct
    {
        int qtKey;
        std::optional<PlayerAction> action;
    } cases[] = {
        {Qt::Key_AudioRewind, PlayerAction::seekBack},
        {Qt::Key_Escape, PlayerAction::exitFullscreen},
        {Qt::Key_A, std::nullopt},
        {Qt::Key_Space, PlayerAction::playPause},
        {Qt::Key_Return, PlayerAction::playPause},
        {Qt::Key_Enter, std::nullopt}, // Numpad Enter is not one of them
        {Qt::Key_MediaTogglePlayPause, PlayerAction::playPause},
        {Qt::Key_Up, PlayerAction::showControls},
        {Qt::Key_AudioForward, PlayerAction::seekForward},
    };
    for (const auto &c : cases)
        EXPECT_EQ(forQt(c.qtKey), c.action) << std::hex << c.qtKey;
}

TEST_F(KeyBindingsTest, ATaughtKeyTakesOverTheKeyButTheActionKeepsItsBuiltInKeys)
{
    teach({{QStringLiteral("playPause"), logicalKeyFromQt(Qt::Key_Up)}});
    // Up has a built-in meaning, showControls, and loses it to the taught entry. Teaching adds a
    // key and takes none away: Down still shows the controls and Space still plays and pauses.
    EXPECT_EQ(forQt(Qt::Key_Up), PlayerAction::playPause);
    EXPECT_EQ(forQt(Qt::Key_Down), PlayerAction::showControls);
    EXPECT_EQ(forQt(Qt::Key_Space), PlayerAction::playPause);

    // Entries with other names are skipped; among the rest the first stored one wins.
    teach({{QStringLiteral("zoom"), 'x'}, {QStringLiteral("seekForward"), 'x'}, {QStringLiteral("seekBack"), 'x'}});
    // "zoom" names no action, so seekForward is the first valid entry for 'x'. The match also
    // shows that letters get a lower-case id, since Qt::Key_X itself is the code of 'X'.
    EXPECT_EQ(forQt(Qt::Key_X), PlayerAction::seekForward);
}

TEST_F(KeyBindingsTest, LabelsOfBuiltInAndTaughtKeys)
{
    EXPECT_EQ(KeyBindings::defaultLabelFor(PlayerAction::playPause),
              QStringLiteral("Select, Enter, Media Play, Media Pause, Media Play Pause"))
        << "Space has a blank label and is left out";
    EXPECT_EQ(KeyBindings::defaultLabelFor(PlayerAction::seekBack), QStringLiteral("Arrow Left, Media Rewind"));

    EXPECT_EQ(KeyBindings::customLabelFor(PlayerAction::playPause), std::nullopt);
    teach({{QStringLiteral("playPause"), logicalKeyFromQt(Qt::Key_Space)},
           {QStringLiteral("seekBack"), logicalKeyFromQt(Qt::Key_Q)},
           {QStringLiteral("seekForward"), logicalKeyFromQt(Qt::Key_ChannelUp)}});
    // Space has an id but nothing visible to print, so the label falls back to the id in
    // hexadecimal.
    EXPECT_EQ(KeyBindings::customLabelFor(PlayerAction::playPause), QStringLiteral("Taste 0x20"));
    EXPECT_EQ(KeyBindings::customLabelFor(PlayerAction::seekBack), QStringLiteral("q"));
    EXPECT_EQ(KeyBindings::customLabelFor(PlayerAction::seekForward), QStringLiteral("Channel Up"));

    EXPECT_EQ(KeyBindings::labelForKeyId(logicalKeyFromQt(Qt::Key_Odiaeresis)), QString(QChar(0xf6)));
    // This code is passed in without logicalKeyFromQt; an id without a name is printed in
    // hexadecimal without leading zeros.
    EXPECT_EQ(KeyBindings::labelForKeyId(Qt::Key_unknown), QStringLiteral("Taste 0x1ffffff"));
    EXPECT_EQ(KeyBindings::labelForKeyId(0x7f), QStringLiteral("Taste 0x7f")) << "a control character has no label";
}

TEST(OkTastenTest, ConfirmingKeysAndSpaceActivate)
{
    // Numpad Enter counts here although the full screen player has no action for it.
    for (int qtKey : {Qt::Key_Enter, Qt::Key_Space, Qt::Key_Return, Qt::Key_Select})
        EXPECT_TRUE(istAktivierTaste(logicalKeyFromQt(qtKey))) << std::hex << qtKey;
    for (int qtKey : {Qt::Key_Escape, Qt::Key_A, Qt::Key_MediaPlay})
        EXPECT_FALSE(istAktivierTaste(logicalKeyFromQt(qtKey))) << std::hex << qtKey;
}

} // namespace
