// The older sound system: the command sequences its two players send (against a recording
// interpreter), its hardware sounds, fades and music, its resources and its builtins.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/CDAudio_Player.h"
#include "audio/Function_Audio.h"
#include "audio/MediaFile_Player.h"
#include "audio/Audio_Gain.h"
#include "audio/Music_Interpreter.h"
#include "audio/Sound_List.h"
#include "audio/Sound_Resources.h"
#include "audio/Test_AudioSupport.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_Support.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "data/LoadSave_Paths.h"
#include "runner/Function_Resource.h"

using calltest::Call;
using calltest::Num;
using calltest::Str;
using qxtest::AudioImageParts;
using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ConsoleCapture;

namespace {

// Records every command and answers from a script of replies by command.
class RecordingInterpreter : public MusicInterpreter {
public:
    // The file is passed apart from the command, so the log shows it in angle brackets, while
    // replies and failures are looked up by the bare command. A command without a scripted reply
    // answers with an empty string, and one listed in failing is still recorded before it returns
    // an error code.
    int32_t Send(const std::string& command, const std::string* file, std::string* answer, size_t) override {
        sent.push_back(file ? command + " <" + *file + ">" : command);
        const auto found = replies.find(command);
        if (answer) *answer = found == replies.end() ? "" : found->second;
        return failing.count(command) ? 263 : 0;
    }
    std::string ErrorText(int32_t) const override { return "no such alias"; }

    std::vector<std::string> sent;
    std::map<std::string, std::string> replies;
    std::set<std::string> failing;
};

// The older system runs here against a fake interpreter, so the music and CD tests can compare
// exact command texts without a device. Tests script the replies, call a player and take the log
// with Sent. Hardware sounds still use real OpenAL sources, and a few tests switch back to the
// real interpreter.
class SoundOlder : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Music_SetInterpreter(&fake_);
    }
    void TearDown() override {
        // The global pointer has to let go of fake_ before the fixture is destroyed, or it would
        // dangle.
        Music_SetInterpreter(nullptr);
        // Registered builtins and the error capture are global too, so they are undone here for
        // the tests that follow.
        Code_Function_Free();
        Runtime_Error_SetCapture(false);
        AudioTest::TearDown();
    }
    // Scripts the four answers the CD player asks for; a test can then overwrite single replies,
    // such as the position.
    void Disc(int32_t tracks, const char* mode, const char* position) {
        fake_.replies["status cdaudio media present"] = "true";
        fake_.replies["status cdaudio number of tracks"] = std::to_string(tracks);
        fake_.replies["status cdaudio mode"] = mode;
        fake_.replies["status cdaudio position"] = position;
    }
    // The older system started on an image of two WAV sounds, "tone" and "blip".
    void StartOlder(AudioImageParts parts = qxtest::TwoTones()) {
        // This flag in the image selects the older system, so it must be set before the image is
        // built.
        parts.newAudio = false;
        Start(BuildAudioImage(parts));
        Sound_PrepareAll();
    }
    // Hands over the log and empties it, so each check sees only the commands sent since the
    // previous one. The explicit clear matters because a moved-from vector has no guaranteed
    // content.
    std::vector<std::string> Sent() {
        std::vector<std::string> sent = std::move(fake_.sent);
        fake_.sent.clear();
        return sent;
    }

    RecordingInterpreter fake_;
};

using Commands = std::vector<std::string>;

}  // namespace

TEST_F(SoundOlder, TheMediaFilePlayerSendsItsSequences) {
    ConsoleCapture console;
    MediaFile_Play("music/theme.mp3", true);
    // The alias carries the file counter, here 1, and volumes go out in thousandths, so full
    // volume is 1000.
    EXPECT_EQ(Sent(), (Commands{"open type mpegvideo alias MediaFile1 <music/theme.mp3>",
                                "set MediaFile1 time format milliseconds", "set MediaFile1 seek exactly on",
                                "play MediaFile1 repeat", "setaudio MediaFile1 volume to 1000"}));
    MediaFile_SetVolume(0.75f);
    EXPECT_EQ(Sent(), Commands{"setaudio MediaFile1 volume to 750"});
    // The capital letter is deliberate test input: the mode is compared without regard to case, so
    // the stop still sends seek, stop and close.
    fake_.replies["status MediaFile1 mode"] = "Playing";
    MediaFile_Stop();
    EXPECT_EQ(Sent(), (Commands{"status MediaFile1 mode", "seek MediaFile1 to start", "stop MediaFile1",
                                "close MediaFile1"}));
    EXPECT_EQ(MediaFile_Counter(), 0);
    // A file that has ended is passed by when stopping, and closed when the next one opens.
    fake_.replies.clear();
    MediaFile_Play("a.ogg", false);
    // Drops the commands of opening, so that the next check holds only those of the stop.
    Sent();
    MediaFile_Stop();
    // The empty reply does not count as playing, so the stop ends after the query and the alias
    // stays open.
    EXPECT_EQ(Sent(), Commands{"status MediaFile1 mode"});
    MediaFile_Play("b.ogg", false);
    EXPECT_EQ(Sent().at(0), "close MediaFile1");
    // The counter went on to 2 because the first file had not been closed by its stop.
    EXPECT_EQ(MediaFile_Counter(), 2);
    MediaFile_ResetState();
    Music_SetInterpreter(&fake_);
    // With no file open the query names alias 0 and its failure is said.
    fake_.failing.insert("status MediaFile0 mode");
    EXPECT_FALSE(MediaFile_IsPlaying());
    EXPECT_EQ(Sent(), Commands{"status MediaFile0 mode"});
    EXPECT_EQ(console.Text(), "error getting mp3 status - no such alias\n");
    // A path past its room is refused, not cut.
    MediaFile_Play(std::string(1024, 'a').c_str(), false);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SoundOlder, TheCdPlayerSendsItsSequences) {
    Disc(10, "playing", "03:02:15:40");
    // Each presence check opens the device and asks for the medium. The track count runs its own
    // check after another open, which is why these commands repeat in the expected lists.
    const Commands presence{"open cdaudio", "status cdaudio media present"};
    // The head is taken by value, so extending it leaves the shared lists as they were.
    const auto with = [&](Commands head, const Commands& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const Commands tracks = with(with({"open cdaudio"}, presence), {"status cdaudio number of tracks"});
    CDAudio_Play(0, 3);
    // Track 0 is raised to 1, and the last track is inclusive while the command's end is not:
    // playing through 3 means running to the start of 4.
    EXPECT_EQ(Sent(), with(with(presence, {"set cdaudio time format tmsf wait"}),
                           with(tracks, {"play cdaudio from 1 to 4"})));
    CDAudio_Play(2, 10);
    // The range ends at the last of the ten tracks, and there is no track 11 to stop at, so the
    // command has no end.
    EXPECT_EQ(Sent(), with(with(presence, {"set cdaudio time format tmsf wait"}),
                           with(tracks, {"play cdaudio from 2"})));
    CDAudio_Play(5, 3);
    // With the first track after the last nothing is played, though the time format has been set
    // by then.
    EXPECT_EQ(Sent(), with(presence, {"set cdaudio time format tmsf wait"}));
    // The position reads track, minutes, seconds, frames. Only minutes and seconds count: 2 * 60 +
    // 15 = 135 seconds, or 135000 milliseconds, and the 40 frames are dropped.
    EXPECT_EQ(CDAudio_TrackPosition(), 135000);
    Sent();
    fake_.replies["status cdaudio position"] = "03:00:00:00";
    CDAudio_SetTrackPosition(125000);
    const Commands sent = Sent();
    // Guards the index below, since size() - 2 would wrap around on a shorter list.
    ASSERT_GE(sent.size(), 2u);
    // The track comes from the current position, and 125000 milliseconds are 2 minutes and 5
    // seconds, written without leading zeros.
    EXPECT_EQ(sent[sent.size() - 2], "play cdaudio from 3:2:5");
    EXPECT_EQ(sent.back(), "set cdaudio time format tmsf");
    fake_.replies["status cdaudio mode"] = "stopped";
    // A disc that has stopped reports as paused, as the mode has no separate answer here.
    EXPECT_TRUE(CDAudio_Paused());
    EXPECT_FALSE(CDAudio_Playing());
}

TEST_F(SoundOlder, WithoutADiscTheCdBuiltinsReadZero) {
    Music_SetInterpreter(nullptr);  // the real one: no device is ever opened
    Code_Function_Free();
    // The builtins are called by name, so they have to be registered before the loop.
    Audio_RegisterFunctions();
    for (const char* name : {"cd_present", "cd_number", "cd_playing", "cd_paused", "cd_track", "cd_length",
                             "cd_position", "cd_track_position"})
        EXPECT_EQ(Call(name, {}).Real(), 0) << name;
    EXPECT_EQ(Call("MCI_command", {Str("status cdaudio media present")}).Text(), "false");
    // Opening a file through the script command gets an empty answer, even though the command is
    // well formed.
    EXPECT_EQ(Call("MCI_command", {Str("open \"/etc/passwd\" type mpegvideo alias x")}).Text(), "");
    EXPECT_EQ(Music_Command("status x mode"), "");
}

TEST_F(SoundOlder, TheRealInterpreterOpensOnlyMusicFilesFoundWhereGameFilesAre) {
    Music_SetInterpreter(nullptr);
    StartOlder();
    qxtest::TempDir dir;
    LoadSave_SetBundleDirectory(dir.Path());
    // The file exists, so its refusal can come only from its extension.
    qxtest::WriteFile(dir.File("song.xm"), "module");
    // This one has a permitted name and is present, so it gets as far as being read and fails
    // there.
    qxtest::WriteFile(dir.File("broken.ogg"), "not an ogg file");
    ConsoleCapture console;
    for (const char* name : {"song.xm", "missing.ogg", "broken.ogg", "/etc/hostname", "../song.xm"}) {
        MediaFile_Play(name, false);
        EXPECT_FALSE(MediaFile_IsOpen()) << name;
    }
    const std::string said = console.Text();
    EXPECT_NE(said.find("error opening mp3 file song.xm - Only .ogg, .wav and .mp3 files play as music."),
              std::string::npos) << said;
    EXPECT_NE(said.find("error opening mp3 file missing.ogg - The file was not found."), std::string::npos);
    EXPECT_NE(said.find("error opening mp3 file broken.ogg - The file could not be played."), std::string::npos);
    // The name has no music extension either, yet the message is about finding it: the location is
    // settled before the extension is looked at.
    EXPECT_NE(said.find("error opening mp3 file /etc/hostname - The file was not found."), std::string::npos);
    // A failed open doesn't end the sequence. The play command still goes out and fails separately
    // because its alias was not opened.
    EXPECT_NE(said.find("error playing file for song.xm - No file is open under that alias."), std::string::npos);
    LoadSave_SetBundleDirectory("");
}

TEST_F(SoundOlder, HardwareSoundsPlayOnFourSourcesInTurnAndFadeOverFrames) {
    StartOlder();
    CSound* tone = Sound_Get(0);
    ASSERT_NE(tone, nullptr);
    const int32_t id = tone->GetSoundId();
    // The resource holds only an id. The list entry under that id holds the hardware sound with
    // its four sources.
    HardwareSound* sound = Sound_List().at(size_t(id)).sound;
    ASSERT_NE(sound, nullptr);
    for (int i = 0; i < 5; ++i) Sound_Play(nullptr, id, false);
    // The plays use sources 0, 1, 2, 3 and then 0 again, which leaves 1 as the next.
    EXPECT_EQ(sound->nextSource, 1);  // the fifth play took the first source again
    for (ALuint source : sound->sources) EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    Audio_SetRoomSpeedQuery([] { return 30; });
    Sound_SetVolume(id, 0.0, 1000);
    // The fade time is turned into frames by the room speed: 1000 milliseconds at 30 frames per
    // second give 30 ticks.
    EXPECT_EQ(sound->fadeFrames, 30);
    for (int i = 0; i < 30; ++i) Sound_Tick();
    EXPECT_FLOAT_EQ(sound->volume, 0.0f);
    Audio_SetRoomSpeedQuery([] { return 0; });
    Sound_SetVolume(id, 0.5, 1000);
    EXPECT_EQ(sound->fadeFrames, 1);  // a room of speed 0 fades at the next frame
    Sound_Tick();
    // Volume reaches the OpenAL source as gain, and the one tick completes the whole step from 0
    // to 0.5.
    EXPECT_FLOAT_EQ(SourceFloat(sound->sources[0], AL_GAIN), 0.5f);
    // The query is a global callback, so it is removed before the test ends.
    Audio_SetRoomSpeedQuery(nullptr);
}

TEST_F(SoundOlder, MusicPlaysByNameAndItsFadeIsNotClamped) {
    StartOlder();
    ASSERT_EQ(Sound_Get(0)->GetSoundId(), 0);
    Sound_Play("song.MP3", 0, false);  // upper case: not music
    EXPECT_TRUE(Sent().empty());
    // Since the name isn't taken as music, the call falls back to the sound id and plays hardware
    // sound 0.
    EXPECT_EQ(SourceInt(Sound_List().at(0).sound->sources[0], AL_SOURCE_STATE), AL_PLAYING);
    Sound_Play("song.mid", 0, false);
    // A .mid name is opened as the .mp3 of the same base name.
    EXPECT_EQ(Sent().at(0), "open type mpegvideo alias MediaFile1 <song.mp3>");
    const int32_t music = Sound_AllocEntry(SOUND_KIND_MUSIC);
    // A volume set on a music entry goes to the media player at the next tick. With a time of 0
    // one tick is enough, and 1.5 is sent as 1500 without being cut to 1000.
    Sound_SetVolume(music, 1.5, 0);
    Sound_Tick();
    EXPECT_EQ(Sent(), Commands{"setaudio MediaFile1 volume to 1500"});
    fake_.replies["status MediaFile1 mode"] = "playing";
    // The question uses the .mid name although the .mp3 was opened, so the query has to convert
    // names as the play call does.
    EXPECT_TRUE(Sound_IsPlaying("song.mid", -1));
    EXPECT_FALSE(Sound_IsPlaying("other.mid", -1));
    ConsoleCapture console;
    // The name has 1 + 300 + 4 = 305 characters, which is over the limit and is reported.
    Sound_Play(("x" + std::string(300, 'a') + ".mp3").c_str(), -1, false);
    EXPECT_NE(console.Text().find("too long"), std::string::npos);
}

TEST_F(SoundOlder, RestoringASoundAgainAndAgainReusesItsEntryAndSources) {
    StartOlder();
    Code_Function_Free();
    Resource_RegisterFunctions();
    for (int i = 0; i < 200; ++i) Call("sound_restore", {Num(0)});
    // Read after the loop, because a restore may put the sound under another entry.
    const int32_t id = Sound_Get(0)->soundId;
    ASSERT_GE(id, 0);
    // Had each restore kept its four sources, OpenAL would have run out long before the last.
    ASSERT_NE(Sound_List().at(size_t(id)).sound, nullptr);
    // Two sounds need two entries, which leaves room for one more; 200 restores that each took a
    // new entry would go far beyond that.
    EXPECT_LE(Sound_List().size(), 3u);
    // Sources were given back each time: the restored sound still has its own four.
    for (ALuint source : Sound_List().at(size_t(id)).sound->sources) EXPECT_TRUE(alIsSource(source));
    Call("sound_discard", {Num(0)});
    // A discard frees the list entry and resets the id to -1, but the resource can still be
    // fetched.
    EXPECT_EQ(Sound_Get(0)->soundId, -1);
    EXPECT_FALSE(Sound_List().at(size_t(id)).used);
}

TEST_F(SoundOlder, TheResourceTableFollowsTheChunksAndTheScripts) {
    AudioImageParts parts = qxtest::TwoTones();
    // The second argument names the audio entry. Slot 1 is a gap, and entry 7 lies outside the two
    // that exist, so "far" is loaded without data.
    parts.sounds = {qxtest::WavSound("tone", 0), std::nullopt, qxtest::WavSound("blip", 1), qxtest::WavSound("far", 7)};
    {
        ConsoleCapture console;
        StartOlder(parts);
        EXPECT_NE(console.Text().find("Wave_Init: sound 3 names audio entry 7 of 2: it has no data"), std::string::npos);
    }
    EXPECT_EQ(Sound_Get(3)->audioData, nullptr);
    Sound_Delete(3);
    // Deleting leaves an empty slot and doesn't shorten the table, so the indices of other sounds
    // stay valid.
    EXPECT_EQ(Sound_Count(), 4);
    EXPECT_FALSE(Sound_Exists(1));
    EXPECT_STREQ(Sound_GetName(1), "<undefined>");
    EXPECT_EQ(Sound_FindByName("blip"), 2);
    // Names are matched with case.
    EXPECT_EQ(Sound_FindByName("Blip"), -1);

    qxtest::TempDir dir;
    LoadSave_SetBundleDirectory(dir.Path());
    std::filesystem::create_directories(dir.File("music"));
    qxtest::WriteFile(dir.File("music/theme.mp3"), "not really");
    const int32_t theme = Sound_Add("music/theme.mp3", 1, true);
    // The new sound goes to the end; the slots freed at 1 and 3 are not filled again.
    ASSERT_EQ(theme, 4);
    EXPECT_STREQ(Sound_GetName(theme), "music/theme.mp3");
    // The resource's name keeps the path as given, while the file name is only its last part.
    EXPECT_EQ(Sound_Get(theme)->fileName, "theme.mp3");
    EXPECT_EQ(Sound_Get(theme)->type, ".mp3");
    // The list entry exists but has no hardware sound, which is how music differs from a sound
    // played on sources.
    EXPECT_EQ(Sound_List().at(size_t(Sound_Get(theme)->soundId)).sound, nullptr);  // a music entry
    Sound_Play(theme, false);
    EXPECT_EQ(Sent().at(0), "open type mpegvideo alias MediaFile1 <theme.mp3>");
    // The call reports failure, yet a resource stays behind in slot 5 and can be deleted once.
    EXPECT_EQ(Sound_Add("missing.wav", 0, true), -1);
    EXPECT_TRUE(Sound_Exists(5));
    EXPECT_TRUE(Sound_Delete(5));
    EXPECT_FALSE(Sound_Delete(5));
    // Four slots from the image and two added ones, with deleted slots still counted.
    EXPECT_EQ(Sound_Count(), 6);
    LoadSave_SetBundleDirectory("");
}

TEST_F(SoundOlder, TheBuiltinsAnswerUnderBothSystems) {
    Code_Function_Free();
    Audio_RegisterFunctions();
    Resource_RegisterFunctions();
    // The new system: the guarded builtins stand aside, the resources answer from the engine.
    Start(BuildAudioImage(qxtest::TwoTones()));
    // Capture keeps the error as text that the test can read.
    Runtime_Error_SetCapture(true);
    // Undefined shows that the older play builtin returned without a result, in contrast to the
    // resource builtins below, which do answer.
    EXPECT_EQ(Call("sound_play", {Num(0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("sound_isplaying", {Num(0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("sound_exists", {Num(0)}).Real(), 1);
    EXPECT_EQ(Call("sound_get_name", {Num(0)}).Text(), "tone");
    EXPECT_EQ(Call("sound_get_kind", {Num(0)}).Real(), -1);
    EXPECT_EQ(Call("sound_add", {Str("x.wav"), Num(0), Num(1)}).Kind(), VALUE_UNDEFINED);
    Call("sound_3d_set_sound_velocity", {Num(0), Num(1), Num(2), Num(3)});
    EXPECT_EQ(Runtime_Error_Text(), "Sound does not exist.");
    // The flag is cleared so that the later check for no error is not answered by this one.
    Runtime_Error_ClearFlag();
    // The second half needs the other system, so the first is shut down and reset, and the chunk
    // readers are registered again before the new image starts.
    Sound_Shutdown();
    Sound_ResetState();
    Audio_RegisterChunkReaders();

    // The older system.
    StartOlder();
    Runtime_Error_SetCapture(true);
    // Asking about an unknown sound is harmless and gives 0, whereas playing it raises an error.
    EXPECT_EQ(Call("sound_isplaying", {Num(9)}).Real(), 0);
    EXPECT_FALSE(Runtime_Error_Flag());
    Call("sound_play", {Num(9)});
    EXPECT_EQ(Runtime_Error_Text(), "Sound does not exist.");
    Runtime_Error_ClearFlag();
    Call("sound_volume", {Num(1), Num(0.3)});
    EXPECT_DOUBLE_EQ(Sound_Get(1)->volume, 0.3);
    Call("sound_fade", {Num(1), Num(0.8), Num(1000)});
    // The fade does not change the volume stored in the resource, unlike sound_volume just before.
    EXPECT_DOUBLE_EQ(Sound_Get(1)->volume, 0.3);
    Call("sound_discard", {Num(0)});
    Call("sound_effect_echo", {Num(0), Num(1), Num(2), Num(3), Num(4), Num(5)});
    // The discard had set the id to -1, so a valid id here means that the effect call prepared the
    // sound again.
    EXPECT_GE(Sound_Get(0)->soundId, 0);
    Call("sound_play", {Num(0)});
    EXPECT_EQ(Call("sound_isplaying", {Num(0)}).Real(), 1);
    EXPECT_EQ(Call("sound_get_preload", {Num(0)}).Real(), 0);
    EXPECT_EQ(Call("sound_delete", {Num(1)}).Real(), 1);
    // The sound is already gone, so the second delete gives 0 and raises an error, under whichever
    // of the two names it is called.
    EXPECT_EQ(Call("audio_delete", {Num(1)}).Real(), 0);
    EXPECT_EQ(Runtime_Error_Text(), "Trying to delete non-existing sound.");
    // Replacing needs an existing sound, and slot 1 has just been deleted.
    EXPECT_EQ(Call("sound_replace", {Num(1), Str("x.wav"), Num(0), Num(0)}).Real(), 0);
}
