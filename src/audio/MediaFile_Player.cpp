#include "audio/MediaFile_Player.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "audio/Music_Interpreter.h"
#include "audio/Sound_Hardware.h"
#include "core/Console.h"
#include "core/Value_Convert.h"

namespace {

struct PlayerState {
    int32_t counter = 0;
};
PlayerState g_player;

constexpr size_t kStatusAnswer = 1024;

std::string Alias() { return "MediaFile" + std::to_string(g_player.counter); }

// Sends a command without an answer; a failure prints `message` with the path (when given) and the
// interpreter's error text.
void Send(const std::string& command, const char* message, const char* path = nullptr,
          const std::string* file = nullptr) {
    MusicInterpreter& interpreter = Music_Interpreter();
    const int32_t code = interpreter.Send(command, file, nullptr, 0);
    if (code == 0) return;
    const std::string text = interpreter.ErrorText(code);
    if (path) dbg_printf(message, path, text.c_str());
    else dbg_printf(message, text.c_str());
}

std::string Mode() {
    MusicInterpreter& interpreter = Music_Interpreter();
    std::string answer;
    const int32_t code = interpreter.Send("status " + Alias() + " mode", nullptr, &answer, kStatusAnswer);
    if (code != 0) dbg_printf("error getting mp3 status - %s\n", interpreter.ErrorText(code).c_str());
    return answer;
}

bool ModeIs(const std::string& mode, const char* wanted) { return strcasecmp(mode.c_str(), wanted) == 0; }

}  // namespace

void MediaFile_Play(const char* name, bool loop) {
    // The file layer finds the name below the program's folder or the save area; no folder is
    // put in front of it here.
    const std::string path = name;
    if (path.size() > MEDIAFILE_MAX_PATH) {
        dbg_printf("Music file path too long (over %d characters): not played\n", int32_t(MEDIAFILE_MAX_PATH));
        return;
    }
    // A file that played to its end is still open under its alias (stopping passes it by): it
    // is closed now, so that finished music does not keep its source and file for good.
    if (g_player.counter != 0) Send("close " + Alias(), "error closing mp3 - %s\n");
    g_player.counter += 1;
    const std::string alias = Alias();
    Send("open type mpegvideo alias " + alias, "error opening mp3 file %s - %s\n", name, &path);
    Send("set " + alias + " time format milliseconds", "error opening set file time format for %s - %s\n", name);
    Send("set " + alias + " seek exactly on", "error opening set file seek exactly for %s - %s\n", name);
    Send(loop ? "play " + alias + " repeat" : "play " + alias, "error playing file for %s - %s\n", name);
    MediaFile_SetVolume(Sound_Music().volume);
}

bool MediaFile_IsOpen() {
    const std::string mode = Mode();
    return ModeIs(mode, "playing") || ModeIs(mode, "paused");
}

bool MediaFile_IsPlaying() { return ModeIs(Mode(), "playing"); }

void MediaFile_Stop() {
    if (g_player.counter == 0 || !MediaFile_IsOpen()) return;
    const std::string alias = Alias();
    Send("seek " + alias + " to start", "error stopping mp3 file seeking - %s\n");
    Send("stop " + alias, "error stopping mp3 - %s\n");
    Send("close " + alias, "error closing mp3 - %s\n");
    g_player.counter = 0;
}

void MediaFile_SetVolume(float volume) {
    if (g_player.counter == 0) return;
    const int32_t n = Value_RealToInt32(double(volume) * 1000.0);
    MusicInterpreter& interpreter = Music_Interpreter();
    const int32_t code =
        interpreter.Send("setaudio " + Alias() + " volume to " + std::to_string(n), nullptr, nullptr, 0);
    if (code != 0)
        dbg_printf("error setting mp3 volume to %g(%d) - %s\n", double(volume), n, interpreter.ErrorText(code).c_str());
}

void MediaFile_Close() {
    Music_CloseAll();
    g_player.counter = 0;
}

void MediaFile_ResetState() {
    Music_ResetState();
    g_player = PlayerState{};
}

int32_t MediaFile_Counter() { return g_player.counter; }
