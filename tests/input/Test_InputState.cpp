// The two copies of the input state: what window messages gather and what one frame sees.
#include <gtest/gtest.h>

#include <string>

#include "core/Options_Runner.h"
#include "input/IO_Main.h"

namespace {

constexpr int32_t kA = 65, kB = 66;

// Messages (Input_On...) write a gathered copy of the state, and IO_Update latches it into the
// frame copy that the IO_ readers answer from. A test therefore sends messages, latches, then
// reads. The first latch after a reset works differently, so SetUp spends it; otherwise a test's
// own first IO_Update would be that one.
class InputState : public ::testing::Test {
protected:
    void SetUp() override {
        Runner_ResetOptions();
        IO_ResetState();
        IO_Update();  // the first frame's latch, which takes the frame state over
    }
    void TearDown() override { IO_ResetState(); }
    // Sends UTF-16 units one at a time, as window messages do, so a character above FFFF arrives
    // as two calls.
    void Type(const std::u16string& text) {
        for (char16_t c : text) Input_OnChar(uint16_t(c));
    }
};

TEST_F(InputState, AutoRepeatPressesOnceAndReleasesOnce) {
    Input_OnKeyDown(kA, false);
    IO_Update();
    EXPECT_TRUE(IO_KeyPressed(kA));
    EXPECT_TRUE(IO_KeyHeld(kA));
    for (int frame = 0; frame < 3; ++frame) {
        // True marks an auto-repeat: the key stays held but gives no second press.
        Input_OnKeyDown(kA, true);
        IO_Update();
        EXPECT_FALSE(IO_KeyPressed(kA));
        EXPECT_TRUE(IO_KeyHeld(kA));
    }
    Input_OnKeyUp(kA);
    IO_Update();
    EXPECT_TRUE(IO_KeyReleased(kA));
    EXPECT_FALSE(IO_KeyHeld(kA));
    // Edges last one latch, so the release is gone in the next frame.
    IO_Update();
    EXPECT_FALSE(IO_KeyReleased(kA));
}

// Presses and releases are collected until the latch, while held is the state at the latch. A tap
// shorter than a frame is thus not lost.
TEST_F(InputState, KeyPressedAndReleasedBetweenFramesShowsBothButNotHeld) {
    Input_OnKeyDown(kA, false);
    Input_OnKeyUp(kA);
    IO_Update();
    EXPECT_TRUE(IO_KeyPressed(kA));
    EXPECT_TRUE(IO_KeyReleased(kA));
    EXPECT_FALSE(IO_KeyHeld(kA));
}

TEST_F(InputState, CurrentKeyComesBackWhenTheSecondKeyIsReleased) {
    const auto step = [](auto message) {
        message();
        IO_Update();
        return IO_GetKey();
    };
    EXPECT_EQ(step([] { Input_OnKeyDown(kA, false); }), kA);
    EXPECT_EQ(step([] { Input_OnKeyDown(kB, false); }), kB);
    // A is still down, so it becomes the current key again without a new message.
    EXPECT_EQ(step([] { Input_OnKeyUp(kB); }), kA);
    EXPECT_EQ(step([] { Input_OnKeyUp(kA); }), 0);
    // The last key follows presses, so A coming back as the current key did not change it.
    EXPECT_EQ(IO_GetLastKey(), kB);
}

TEST_F(InputState, TypedTextTakesPrintableCharactersAndBackspace) {
    Type(u"ab\b");
    Input_OnChar(0x0410);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "a\xD0\x90");
    // Control characters are kept as the last character but add nothing to the text.
    for (uint16_t control : {13, 9, 1, 31}) {
        Input_OnChar(control);
        IO_Update();
        EXPECT_EQ(IO_GetLastChar(), control);
        EXPECT_STREQ(IO_GetKeyboardString(), "a\xD0\x90");
    }
    // Two characters are left, so the third backspace meets an empty text.
    Type(u"\b\b\b");  // a backspace on an empty text changes nothing
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
}

TEST_F(InputState, SurrogatePairsReadAsOneCharacterAndGoWithOneBackspace) {
    // Three units arrive: x and the two halves of the pair. The halves are joined into one
    // character of four UTF-8 bytes.
    Type(u"x\U0001F600");
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "x\xF0\x9F\x98\x80");
    Input_OnChar(8);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "x");
}

TEST_F(InputState, ATypedCharacterAboveFFFFSurvivesBeingSetBackAndGoesWithOneBackspace) {
    Type(u"x\U0001F600");
    IO_Update();
    const std::string typed = IO_GetKeyboardString();
    // The setter turns UTF-8 back into the stored pair. Kept in another form, it would not go away
    // with the one backspace below.
    IO_SetKeyboardString(typed.c_str());  // keyboard_string = keyboard_string
    EXPECT_EQ(IO_GetKeyboardString(), typed);
    // Typing goes on after the pair, and takes it away whole.
    const std::pair<const char16_t*, const char*> steps[] = {
        {u"y", "x\xF0\x9F\x98\x80y"}, {u"\b", "x\xF0\x9F\x98\x80"}, {u"\b", "x"}};
    for (const auto& [keys, text] : steps) {
        Type(keys);
        IO_Update();
        EXPECT_STREQ(IO_GetKeyboardString(), text);
    }
    // The same pair written as two three-byte halves is one character too.
    IO_SetKeyboardString("\xED\xA0\xBD\xED\xB8\x80");
    // ED A0 BD is the half D83D and ED B8 80 the half DE00, which together make U+1F600.
    EXPECT_EQ(IO_GetKeyboardString(), std::string("\xF0\x9F\x98\x80"));
}

TEST_F(InputState, ATextCutAtTheLimitEndsOnAWholeCharacter) {
    const std::string smile = "\xF0\x9F\x98\x80";
    const struct {
        size_t before;  // characters ahead of the pair
        // The limit is 1024 UTF-16 units. After 1022 letters the pair just fits; after 1023 it
        // would need 1025, so it is dropped whole.
        std::string kept;
    } cases[] = {{1022, std::string(1022, 'z') + smile}, {1023, std::string(1023, 'z')}};
    for (const auto& c : cases) {
        IO_SetKeyboardString((std::string(c.before, 'z') + smile + "tail").c_str());
        EXPECT_EQ(IO_GetKeyboardString(), c.kept) << c.before;
    }
}

TEST_F(InputState, TypingRestartsTheFullTextButNotInsideAPair) {
    // Leaves room for exactly the two halves, so the text becomes full with the second half and
    // not between them.
    for (int i = 0; i < 1022; ++i) Input_OnChar(u'k');
    Type(u"\U0001F600");
    IO_Update();
    const std::string text = IO_GetKeyboardString();
    EXPECT_EQ(text, std::string(1022, 'k') + "\xF0\x9F\x98\x80");
    Input_OnChar(u'n');  // now full: the text restarts
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "n");
}

TEST_F(InputState, FullTextRestartsAndNeverOverflows) {
    // With a restart after each 1024 characters, 3000 leave 3000 - 2 * 1024 = 952. The checks ask
    // only for a text that is neither empty nor too long.
    for (int i = 0; i < 3000; ++i) Input_OnChar(u'k');
    IO_Update();
    const std::string text = IO_GetKeyboardString();
    EXPECT_GT(text.size(), 0u);
    EXPECT_LE(text.size(), 1024u);
}

TEST_F(InputState, SettersOfTheFrameStateAndTheirLifetime) {
    IO_SetKeyboardString("d\xC3\xA9j\xC3\xA0");
    EXPECT_STREQ(IO_GetKeyboardString(), "d\xC3\xA9j\xC3\xA0");
    IO_Update();  // the setter wrote both copies
    EXPECT_STREQ(IO_GetKeyboardString(), "d\xC3\xA9j\xC3\xA0");
    IO_SetKeyboardString(std::string(2000, 'z').c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'z'));

    Input_OnKeyDown(kB, false);
    IO_Update();
    IO_SetKey(kA);
    EXPECT_EQ(IO_GetKey(), kA);
    // Not a key code, so the setter leaves the earlier value in place.
    IO_SetKey(300);
    EXPECT_EQ(IO_GetKey(), kA);
    // Unlike the text, a key set by hand is in the frame copy alone and lasts until the next
    // latch.
    IO_Update();
    EXPECT_EQ(IO_GetKey(), kB);  // the gathered key again

    IO_SetLastKey(-7);
    IO_Update();
    EXPECT_EQ(IO_GetLastKey(), -7);  // kept by later latches
    // B was not released, yet no current key is reported once the last key has been set to -7.
    EXPECT_EQ(IO_GetKey(), 0);
}

TEST_F(InputState, ValuesSetBeforeTheFirstFrameSurviveTheFirstLatch) {
    // Undoes the latch made in SetUp, so the IO_Update below is the first one again.
    IO_ResetState();
    IO_SetLastChar(u'q');
    IO_SetButton(2, 0);
    IO_SetKey(kA);
    IO_Update();
    EXPECT_EQ(IO_GetLastChar(), u'q');
    EXPECT_EQ(IO_GetButton(0), 2);
    EXPECT_EQ(IO_GetKey(), kA);
}

TEST_F(InputState, ShortClickShowsPressedAndReleasedInTheNextFrame) {
    Input_OnMouseDown(1, 5, 6);
    // The pointer record changes with the message itself; no latch is needed to see it.
    EXPECT_EQ(IO_PointerRecord(0).state, 0x80000003u);
    Input_OnMouseUp(1, 5, 6);
    EXPECT_EQ(IO_PointerRecord(0).state, 0u);
    IO_Update();
    EXPECT_TRUE(IO_MouseButtonPressed(1, 0));
    EXPECT_TRUE(IO_MouseButtonReleased(1, 0));
    EXPECT_FALSE(IO_MouseButtonHeld(1, 0));
    // The current button follows what is down at the latch, while the last button remembers the
    // click.
    EXPECT_EQ(IO_GetButton(0), 0);
    EXPECT_EQ(IO_GetLastButton(0), 1);
    IO_Update();
    EXPECT_FALSE(IO_MouseButtonPressed(1, 0));
}

TEST_F(InputState, WheelShowsForOneFrameAndPositionsStaySigned) {
    bool handled = false;
    Input_OnWheelDown(handled);
    EXPECT_TRUE(handled);
    Input_OnMouseMove(-12, -3);
    IO_Update();
    EXPECT_TRUE(IO_WheelDown(0));
    int32_t x = 0, y = 0;
    IO_MousePosition(0, x, y);
    EXPECT_EQ(x, -12);
    EXPECT_EQ(y, -3);
    IO_Update();
    EXPECT_FALSE(IO_WheelDown(0));
}

TEST_F(InputState, OutOfRangeReadsAreZeroAndWritesIgnored) {
    EXPECT_FALSE(IO_KeyHeld(300));
    EXPECT_FALSE(IO_KeyHeld(-5));
    EXPECT_FALSE(IO_MouseButtonHeld(4, 0));
    EXPECT_FALSE(IO_MouseButtonHeld(1, 10));
    EXPECT_EQ(IO_GetButton(10), 0);
    IO_SetButton(4, 0);
    IO_SetLastButton(1, 10);
    EXPECT_EQ(IO_GetButton(0), 0);
    EXPECT_EQ(IO_GetKeyMap(400), 400);
    // Started at 1 to show that a read for an unknown device writes zero and does not leave the
    // caller's values alone.
    int32_t x = 1, y = 1;
    IO_MousePosition(11, x, y);
    EXPECT_EQ(x, 0);
}

TEST_F(InputState, KeyMapStoresMessagesUnderTheTargetCode) {
    IO_SetKeyMap(kA, kB);
    Input_OnKeyDown(kA, false);
    IO_Update();
    EXPECT_TRUE(IO_KeyHeld(kB));
    EXPECT_FALSE(IO_KeyHeld(kA));
    EXPECT_EQ(IO_GetLastKey(), kB);
    IO_SetKeyMap(kB, 300);  // a target above 255 makes the key ignored
    Input_OnKeyDown(kB, false);
    IO_Update();
    // Had the message been stored under its target, 300 would be read here.
    EXPECT_EQ(IO_GetLastKey(), kB);
    IO_ResetKeyMap();
    EXPECT_EQ(IO_GetKeyMap(kA), kA);
}

TEST_F(InputState, ClearEmptiesTextKeysAndButtonsUntilNewMessages) {
    Input_OnKeyDown(kA, false);
    Input_OnMouseDown(2, 0, 0);
    Input_OnChar(u'w');
    IO_Update();
    // Empties both copies. If only the frame copy were cleared, the next latch would bring A back,
    // as no release was sent for it.
    IO_Clear();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_FALSE(IO_KeyHeld(kA));
    EXPECT_FALSE(IO_MouseButtonHeld(2, 0));
    IO_Update();
    EXPECT_FALSE(IO_KeyHeld(kA));
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    Input_OnKeyDown(kB, false);
    IO_Update();
    EXPECT_TRUE(IO_KeyHeld(kB));
}

}  // namespace
