// The "Sound.." family through the call gate: its names, counts and flags in order, the game's
// five audio builtins, audio switched off, arguments a call left out, and the retired music
// builtins.
#include <gtest/gtest.h>

#include <string>

#include "audio/Audio_OggStream.h"
#include "audio/Function_Audio.h"
#include "audio/Test_AudioSupport.h"
#include "common/Test_BuiltinCall.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"

using calltest::Call;
using calltest::Num;
using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ConsoleCapture;
using qxtest::TwoTones;

namespace {

class AudioBuiltins : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // The table is emptied first so that the audio family starts at index 0; the order test
        // relies on those positions.
        Code_Function_Free();
        Audio_RegisterFunctions();
    }
    void TearDown() override {
        // The table is shared by the program, so the audio entries are removed again. Error
        // capture is switched off here for all tests, including those that never turned it on.
        Code_Function_Free();
        Runtime_Error_SetCapture(false);
        Runtime_Error_Reset();
        AudioTest::TearDown();
    }
    // Searches the table by name and returns a pointer into it, valid only until the table is
    // freed or changed; an unknown name gives null.
    static const BuiltinFunction* Find(const char* name) {
        const BuiltinTable& table = Code_Function_Table();
        for (int32_t i = 0; i < table.count; ++i)
            if (std::string(table.entries[i].name) == name) return &table.entries[i];
        return nullptr;
    }
    static int32_t IndexOf(const char* name) {
        const BuiltinFunction* entry = Find(name);
        // The entries lie in one array, so the distance from its start is the index; -1 marks an
        // unknown name.
        return entry ? int32_t(entry - Code_Function_Table().entries) : -1;
    }
};

}  // namespace

TEST_F(AudioBuiltins, TheFamilyIsRegisteredInItsOrderWithItsCountsAndFlags) {
    const BuiltinTable& table = Code_Function_Table();
    // Asserted rather than expected, since the positions below mean little if the count is off.
    // With 135 entries the last index is 134, where audio_debug stands.
    ASSERT_EQ(table.count, 135);
    // The first name of each part of the table, where the part begins.
    const std::pair<const char*, int32_t> starts[] = {
        {"sound_play", 0},          {"sound_effect_set", 11},         {"cd_init", 23},
        {"audio_listener_position", 42}, {"audio_group_load", 98},    {"audio_sound_get_listener_mask", 114},
        {"audio_create_sync_group", 122}, {"audio_debug", 134},
    };
    for (const auto& [name, index] : starts) EXPECT_EQ(IndexOf(name), index) << name;
    // Each row gives the name, the argument count and the flag stored with the entry.
    const std::tuple<const char*, int32_t, uint8_t> entries[] = {
        {"audio_play_sound", 3, 1},         {"audio_play_sound_at", 9, 1}, {"audio_create_buffer_sound", 6, 0},
        {"cd_play", 2, 1},                  {"MCI_command", 1, 1},          {"audio_free_play_queue", 1, 0},
        {"audio_get_listener_info", 1, 1},  {"audio_play_music", 2, 0},     {"audio_stop_music", 0, 1},
        {"sound_fade", 3, 0},               {"audio_sound_gain", 3, 1},     {"audio_listener_set_orientation", 7, 1},
    };
    for (const auto& [name, count, flag] : entries) {
        const BuiltinFunction* entry = Find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->argCount, count) << name;
        EXPECT_EQ(entry->flag, flag) << name;
    }
    // Each routine has a fixed argument count. BUILTIN_ARGS_ANY would accept calls of any length.
    for (int32_t i = 0; i < table.count; ++i) {
        EXPECT_NE(table.entries[i].argCount, BUILTIN_ARGS_ANY) << table.entries[i].name;
        EXPECT_NE(table.entries[i].routine, nullptr) << table.entries[i].name;
    }
}

TEST_F(AudioBuiltins, TheGamesAudioBuiltinsPlayFadeStopAndAnswer) {
    Start(BuildAudioImage(TwoTones()));
    Call play("audio_play_sound", {Num(0), Num(5), Num(1)});
    // The first voice of the test gets id 400001, and the calls below use that number directly.
    ASSERT_EQ(play.Real(), 400001);
    EXPECT_EQ(Call("audio_is_playing", {Num(400001)}).Real(), 1);
    // The same builtin takes a voice id or a sound index. Only sound 0 has been started, so sound
    // 1 answers 0.
    EXPECT_EQ(Call("audio_is_playing", {Num(1)}).Real(), 0);
    // A builtin that only acts leaves its result undefined, so the new gain has to be read back by
    // the next call.
    EXPECT_EQ(Call("audio_sound_gain", {Num(400001), Num(0.5), Num(0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_DOUBLE_EQ(Call("audio_sound_get_gain", {Num(400001)}).Real(), 0.5);
    EXPECT_EQ(Call("audio_stop_sound", {Num(400001)}).Kind(), VALUE_UNDEFINED);
    // Stopping a single voice shows at once, unlike audio_stop_all below, which needs a tick.
    EXPECT_EQ(Call("audio_is_playing", {Num(400001)}).Real(), 0);
    Call second("audio_play_sound", {Num(1), Num(5), Num(1)});
    Call("audio_stop_all", {});
    EXPECT_EQ(Call("audio_is_playing", {Num(1)}).Real(), 1);  // soft: until the next tick
    Sound_Tick();
    EXPECT_EQ(Call("audio_is_playing", {Num(1)}).Real(), 0);
    EXPECT_EQ(Call("audio_get_name", {Num(1)}).Text(), "blip");
    EXPECT_EQ(Call("audio_exists", {Num(1)}).Real(), 1);
    EXPECT_EQ(Call("audio_sound_pitch", {Num(0), Num(1000)}).Kind(), VALUE_UNDEFINED);
    // The pitch of 1000 is cut to the upper limit of 256. The setter gives no sign of it; only
    // reading back shows the stored value.
    EXPECT_FLOAT_EQ(float(Call("audio_sound_get_pitch", {Num(0)}).Real()), 256.0f);
    EXPECT_NEAR(Call("audio_sound_length", {Num(0)}).Real(), 2.0, 1e-4);
}

TEST_F(AudioBuiltins, WithAudioOffEveryRoutineLeavesItsResultUndefined) {
    // Set before the audio starts, so the whole start already runs with sound switched off.
    g_Options.noAudio = true;
    Start(BuildAudioImage(TwoTones()));
    ConsoleCapture console;
    // The list mixes actions and queries: even those that normally answer a number or a text must
    // leave the result undefined.
    for (const char* name : {"audio_play_sound", "audio_is_playing", "audio_music_is_playing", "audio_play_music",
                             "audio_system", "audio_get_name", "audio_sound_get_gain", "audio_emitter_create"}) {
        EXPECT_EQ(Call(name, {Num(0), Num(5), Num(0)}).Kind(), VALUE_UNDEFINED) << name;
    }
    // Nothing is printed either, not even the deprecation notice that audio_play_music gives when
    // audio is on.
    EXPECT_EQ(console.Text(), "");
}

TEST_F(AudioBuiltins, ArgumentsACallLeftOutReadAsUndefined) {
    Start(BuildAudioImage(TwoTones()));
    Runtime_Error_SetCapture(true);
    // Only the first of three arguments is given, so argument 2 is the first one missing and the
    // one named in the error.
    Call play("audio_play_sound", {Num(1)});
    EXPECT_EQ(Runtime_Error_Text(), "audio_play_sound argument 2 incorrect type (5) expecting a Number (QxGR)");
    // The flag is cleared between calls so that each check sees the error of its own call.
    Runtime_Error_ClearFlag();
    // Eight of the nine arguments are given, so the last one is reported.
    Call at("audio_play_sound_at", {Num(1), Num(0), Num(0), Num(0), Num(100), Num(1000), Num(1), Num(0)});
    EXPECT_EQ(Runtime_Error_Text(), "audio_play_sound_at argument 9 incorrect type (5) expecting a Number (QxGR)");
    Runtime_Error_ClearFlag();
    Call none("audio_stop_sound", {});
    // The reader named at the end differs: a voice or sound id is read as a 32-bit integer
    // (QxGI32), while the two errors above come from reading a real number (QxGR).
    EXPECT_EQ(Runtime_Error_Text(), "audio_stop_sound argument 1 incorrect type (5) expecting a Number (QxGI32)");
    // Extra arguments are not read.
    Runtime_Error_ClearFlag();
    Call extra("audio_exists", {Num(0), calltest::Str("unread")});
    EXPECT_FALSE(Runtime_Error_Flag());
    EXPECT_EQ(extra.Real(), 1);
}

TEST_F(AudioBuiltins, TheRetiredMusicBuiltinsOnlySaySo) {
    Start(BuildAudioImage(TwoTones()));
    ConsoleCapture console;
    EXPECT_EQ(Call("audio_play_music", {Num(0), Num(1)}).Kind(), VALUE_UNDEFINED);
    // Unlike audio_play_music, this one still answers with a real 0, so a game that tests the
    // result simply sees no music playing.
    Call playing("audio_music_is_playing", {});
    EXPECT_EQ(playing.Kind(), VALUE_REAL);
    EXPECT_EQ(playing.Real(), 0);
    Call("audio_music_gain", {Num(0.5), Num(100)});
    // Compares the whole output, so each call must print exactly one line, in the order of the
    // calls.
    EXPECT_EQ(console.Text(),
              "audio_play_music :: deprecated function\naudio_music_is_playing :: deprecated function\n"
              "audio_music_gain :: deprecated function\n");
}

TEST_F(AudioBuiltins, MasksReadBackAsUnsignedNumbers) {
    Start(BuildAudioImage(TwoTones()));
    Call emitter("audio_emitter_create", {});
    // Masks are 32 bits wide. -2147483647 has the bits 0x80000001, which read back without a sign
    // give 4294967296 - 2147483647 = 2147483649.
    Call("audio_emitter_set_listener_mask", {Num(emitter.Real()), Num(-2147483647.0)});
    EXPECT_EQ(Call("audio_emitter_get_listener_mask", {Num(emitter.Real())}).Real(), 2147483649.0);
    // -1 sets all 32 bits, which reads back as 4294967295. The voice started below returns the
    // same number through its own getter.
    Call("audio_set_listener_mask", {Num(-1)});
    EXPECT_EQ(Call("audio_get_listener_mask", {}).Real(), 4294967295.0);
    Call voice("audio_play_sound", {Num(0), Num(5), Num(0)});
    EXPECT_EQ(Call("audio_sound_get_listener_mask", {Num(voice.Real())}).Real(), 4294967295.0);
    EXPECT_EQ(Call("audio_emitter_get_x", {Num(emitter.Real())}).Real(), 0.0);
    Call("audio_emitter_position", {Num(emitter.Real()), Num(3), Num(4), Num(5)});
    // The position call takes x, y and z after the emitter, so y is the 4 and not the 3.
    EXPECT_EQ(Call("audio_emitter_get_y", {Num(emitter.Real())}).Real(), 4.0);
}

TEST_F(AudioBuiltins, GroupBufferQueueRecordingStreamAndSyncBuiltinsReachTheirOperations) {
    Start(BuildAudioImage(TwoTones()));
    const std::pair<const char*, int32_t> counts[] = {
        {"audio_group_load", 1},         {"audio_group_unload", 1},        {"audio_group_load_progress", 1},
        {"audio_group_name", 1},         {"audio_free_buffer_sound", 1},   {"audio_create_play_queue", 3},
        {"audio_queue_sound", 4},        {"audio_start_recording", 1},     {"audio_stop_recording", 1},
        {"audio_get_recorder_count", 0}, {"audio_get_recorder_info", 1},   {"audio_create_sync_group", 1},
        {"audio_destroy_sync_group", 1}, {"audio_play_in_sync_group", 4},  {"audio_start_sync_group", 1},
        {"audio_pause_sync_group", 1},   {"audio_resume_sync_group", 1},   {"audio_stop_sync_group", 1},
        {"audio_sync_group_get_track_pos", 1}, {"audio_sync_group_debug", 1}, {"audio_sync_group_is_playing", 1},
        {"audio_create_stream", 1},      {"audio_destroy_stream", 1},      {"audio_debug", 1},
    };
    for (const auto& [name, count] : counts) {
        const BuiltinFunction* entry = Find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->argCount, count) << name;
        // The routine of sound_play serves as the comparison: a name that shares it does not reach
        // an operation of its own.
        EXPECT_NE(entry->routine, Find("sound_play")->routine) << name << " is still a stand-in";
    }
    // Group 0 answers 0 to a load request yet counts as loaded with progress 100, so there was
    // nothing to load.
    EXPECT_EQ(Call("audio_group_load", {Num(0)}).Real(), 0);
    EXPECT_EQ(Call("audio_group_is_loaded", {Num(0)}).Real(), 1);
    EXPECT_EQ(Call("audio_group_load_progress", {Num(0)}).Real(), 100);
    // An unknown group gives this fixed text rather than an error or an undefined value.
    EXPECT_EQ(Call("audio_group_name", {Num(3)}).Text(), "<undefined>");
    EXPECT_EQ(Call("audio_create_play_queue", {Num(4), Num(44100), Num(0)}).Real(), 200000);
    EXPECT_EQ(Call("audio_free_play_queue", {Num(200000)}).Real(), 1);

    // Only 1.0 of these values turns looping on. 0.5 and -1 do not, so the argument is not simply
    // tested for being nonzero.
    for (const auto& [argument, looping] : {std::pair{0.0, false}, {-1.0, false}, {0.5, false}, {1.0, true}}) {
        const int32_t group = int32_t(Call("audio_create_sync_group", {Num(argument)}).Real());
        OggSyncGroupView view;
        // The view shows the group's stored state, since no builtin used here reports whether it
        // loops.
        ASSERT_TRUE(g_OggAudio.DescribeSyncGroup(group, view));
        EXPECT_EQ(view.looping, looping) << argument;
        EXPECT_EQ(Call("audio_destroy_sync_group", {Num(group)}).Real(), 0);
    }
    {
        // Only the group and the sound are read: the same refusal with two or four arguments.
        const int32_t group = int32_t(Call("audio_create_sync_group", {Num(0)}).Real());
        ConsoleCapture console;
        EXPECT_EQ(Call("audio_play_in_sync_group", {Num(group), Num(0), Num(99), Num(-5)}).Real(), -1);
        EXPECT_EQ(Call("audio_play_in_sync_group", {Num(group), Num(0)}).Real(), -1);
        const std::string said = console.Text();
        const std::string line = "Error: cannot play uncompressed sounds in a sync group\n";
        // Exactly two equal lines: the odd values 99 and -5 in the longer call change nothing and
        // add no message.
        EXPECT_EQ(said, line + line);
    }
    EXPECT_EQ(Call("audio_debug", {Num(1)}).Real(), 0);
    // The builtin answers 0 whether the overlay goes on or off, so its effect is checked through
    // the option flags.
    EXPECT_EQ(g_Options.debugOverlayFlags, DEBUG_OVERLAY_AUDIO);
    EXPECT_EQ(Call("audio_debug", {Num(0)}).Real(), 0);
    EXPECT_EQ(g_Options.debugOverlayFlags, 0);
}
