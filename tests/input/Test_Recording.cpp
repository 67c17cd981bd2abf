// The record layout, and playback of files that are cut short, damaged or missing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/Test_BuiltinCall.h"
#include "common/Test_Support.h"
#include "core/Options_Runner.h"
#include "input/IO_Main.h"
#include "input/IO_Record.h"

namespace {

// Checks the byte layout of a recorded input frame and how the input system behaves when its
// record file is cut short or cannot be opened. The layout test encodes a frame and reads the
// bytes directly, then decodes them again. The other tests set the options, call IO_Init and let
// each IO_Update advance one frame, with live key events added to see whether they get through.
// Options and input state are global, so the fixture resets both before and after a test.
class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        Runner_ResetOptions();
        IO_ResetState();
    }
    void TearDown() override {
        IO_ResetState();
        Runner_ResetOptions();
    }
    void Play(const std::string& path) {
        g_Options.playbackInput = true;
        g_Options.recordFile = path;
        IO_Init();
    }
};

// Joins four bytes, lowest first, so 41 00 00 00 in hex gives 65. Going byte by byte also suits
// offsets such as 3018 that are not multiples of four. The bytes up to at + 3 must exist.
uint32_t Word(const IO_RecordBytes& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

TEST_F(Recording, FieldsSitAtTheirOffsetsAndTheTextTailIsZero) {
    IO_FrameState frame;
    frame.lastChar = 0x1234;
    frame.text = {};
    frame.text[0] = u'o';
    frame.text[1] = u'k';
    frame.text[5] = u'x';  // behind the terminator: not written
    frame.lastKey = 65;
    frame.currentKey = 66;
    frame.held[200] = 1;
    frame.released[7] = 1;
    frame.pressed[255] = 1;
    frame.lastButton[9] = 3;
    frame.currentButton[0] = 2;
    frame.buttonHeld[29] = 1;
    frame.wheelDown[9] = 1;
    frame.cursor = {-5, 1080};
    frame.mouseX[0] = -40;
    frame.mouseY[0] = 70000;
    frame.mouseX[1] = 99;  // only device 0 travels
    const IO_RecordBytes bytes = IO_EncodeFrame(frame);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 0x1234);
    EXPECT_EQ(bytes[2], u'o');
    EXPECT_EQ(bytes[4], u'k');
    // Text starts at byte 2 with two bytes per unit, so text[5] sits at 2 + 2 * 5 = 12.
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(Word(bytes, 2052), 65u);
    EXPECT_EQ(Word(bytes, 2056), 66u);
    EXPECT_EQ(bytes[2060 + 200], 1);
    EXPECT_EQ(bytes[2316 + 7], 1);
    EXPECT_EQ(bytes[2572 + 255], 1);
    EXPECT_EQ(Word(bytes, 2828 + 36), 3u);
    EXPECT_EQ(Word(bytes, 2868), 2u);
    EXPECT_EQ(bytes[2908 + 29], 1);
    EXPECT_EQ(bytes[3008 + 9], 1);
    EXPECT_EQ(int32_t(Word(bytes, 3018)), -5);
    EXPECT_EQ(Word(bytes, 3022), 1080u);
    EXPECT_EQ(int32_t(Word(bytes, 3026)), -40);
    EXPECT_EQ(Word(bytes, 3030), 70000u);

    IO_FrameState back;
    IO_DecodeFrame(bytes.data(), bytes.size(), back);
    // Clears in the source the two values that the record leaves out, so that both frames should
    // encode alike.
    frame.text[5] = 0;
    frame.mouseX[1] = 0;
    EXPECT_EQ(IO_EncodeFrame(back), IO_EncodeFrame(frame));
    EXPECT_EQ(back.text, frame.text);
}

TEST_F(Recording, DamagedAndTruncatedRecordsPlayToTheirEndAndFreeze) {
    qxtest::TempDir dir;
    IO_FrameState first;
    first.text.fill(u'x');  // no terminator anywhere
    first.held[65] = first.pressed[65] = 1;
    first.currentKey = 65;
    first.mouseX[0] = 12;
    IO_FrameState second = first;
    second.lastChar = u'y';
    second.mouseX[0] = 500;
    const IO_RecordBytes a = IO_EncodeFrame(first);
    const IO_RecordBytes b = IO_EncodeFrame(second);
    const std::string file = dir.File("damaged.rec");
    // The second record ends at byte 2100. The held keys start at 2060, so 40 of them are present
    // and key 65, at byte 2125, is not.
    qxtest::WriteFile(file, std::string(a.begin(), a.end()) + std::string(b.begin(), b.begin() + 2100));
    Play(file);

    IO_Update();
    // Bytes 2 to 2051 hold 1025 units; without a terminator the string still stops at 1024.
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'x'));
    EXPECT_TRUE(IO_KeyPressed(65));
    int32_t x = 0, y = 0;
    IO_MousePosition(0, x, y);
    EXPECT_EQ(x, 12);

    IO_Update();  // cut inside the held keys: what lies before the cut is taken
    EXPECT_EQ(IO_GetLastChar(), u'y');
    EXPECT_FALSE(IO_KeyPressed(65));  // the pressed keys were not reached
    IO_MousePosition(0, x, y);
    // The second record's 500 lies at byte 3026, past the cut, so the first record's position
    // stays.
    EXPECT_EQ(x, 12);

    // Repeated over several frames because the frozen state must last, not just survive the first
    // update after the end of the file.
    for (int frame = 0; frame < 3; ++frame) {
        Input_OnKeyDown(66, false);  // live input never comes back
        IO_Update();
        EXPECT_TRUE(IO_KeyHeld(65));
        EXPECT_FALSE(IO_KeyHeld(66));
        EXPECT_EQ(IO_GetLastChar(), u'y');
    }
}

TEST_F(Recording, AFileThatCannotBeOpenedIsReported) {
    qxtest::TempDir dir;
    calltest::ConsoleText console;
    g_Options.recordInput = true;
    // Opening a file for writing does not create its parent folders, so this path fails.
    g_Options.recordFile = dir.File("missing/folder/input.rec");
    IO_Init();
    IO_Update();
    EXPECT_NE(console.Text().find("input.rec"), std::string::npos) << console.Text();
    Input_OnKeyDown(65, false);
    IO_Update();
    EXPECT_TRUE(IO_KeyHeld(65));  // recording failed, input goes on

    IO_ResetState();
    Play(dir.File("none.rec"));
    // No update has run since Play, so a missing playback file has to be reported by IO_Init
    // itself.
    EXPECT_NE(console.Text().find("none.rec"), std::string::npos);
    Input_OnKeyDown(65, false);
    IO_Update();
    EXPECT_FALSE(IO_KeyHeld(65));  // playing back without a file: no input at all
}

}  // namespace
