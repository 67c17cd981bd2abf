/*
 * Parses media command strings and carries them out on a table of open music streams. A command is
 * split into lower-case words, matched against fixed patterns and then applied to the stream its
 * second word names; the outcome is a code, with any answer returned as text. The table owns the
 * streams, so closing an alias or clearing the table ends their playback. Callers reach the
 * interpreter through one global state, which creates the real one on first use and lets another
 * take its place.
 */
#include "audio/Music_Interpreter.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "audio/Music_Stream.h"
#include "data/LoadSave_Files.h"

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 may have as plain char.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Runs of white space count as one break, and an empty command gives an empty list. Aliases are
// lowered too, so "MediaFile1" is kept and found as "mediafile1".
std::vector<std::string> Words(const std::string& command) {
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(Lower(word));
    return words;
}

// The word counts must be equal, and "*" stands for exactly one word of any text: {"play", "*"}
// takes "play mediafile1" but not "play mediafile1 repeat". Patterns must be in lower case, since
// the words are.
bool Is(const std::vector<std::string>& words, std::initializer_list<const char*> expected) {
    if (words.size() != expected.size()) return false;
    size_t i = 0;
    for (const char* word : expected) {
        if (*word != '*' && words[i] != word) return false;
        ++i;
    }
    return true;
}

// The file is looked for where a script's files are read from: the program's folder, then the
// save area. Names that would leave those folders find nothing.
OS_Fd OpenMusicFile(const std::string& name) {
    OS_Fd file = LoadSave_OpenBundleFile(name.c_str());
    return file.Valid() ? std::move(file) : LoadSave_OpenSaveFile(name.c_str());
}

class RealInterpreter final : public MusicInterpreter {
public:
    int32_t Send(const std::string& command, const std::string* file, std::string* answer,
                 size_t answerSize) override {
        std::string reply;
        const int32_t code = Run(Words(command), file, reply);
        // A size of 256 leaves at most 255 characters. Size 0 is handled apart because 0 - 1 would
        // wrap round and let the whole reply through. A failed command overwrites the caller's
        // text with an empty answer.
        if (answer) *answer = answerSize == 0 ? std::string() : reply.substr(0, answerSize - 1);
        return code;
    }
    std::string ErrorText(int32_t code) const override { return Music_ErrorText(code); }
    void CloseAll() { streams_.clear(); }

private:
    int32_t Run(const std::vector<std::string>& w, const std::string* file, std::string& reply) {
        // Tested before the alias lookup, since no stream stands for the CD device and the lookup
        // would answer with an error.
        if (w.size() >= 2 && w[1] == "cdaudio") {
            if (Is(w, {"status", "cdaudio", "media", "present"})) reply = "false";
            return MUSIC_OK;
        }
        // Also ahead of the lookup: here the second word is "type", and the alias is the fifth
        // word.
        if (Is(w, {"open", "type", "mpegvideo", "alias", "*"})) return Open(file, w[4]);
        if (w.size() < 2) return MUSIC_ERROR_UNKNOWN_COMMAND;
        const auto found = streams_.find(w[1]);
        if (found == streams_.end()) return w[0] == "open" ? MUSIC_ERROR_BAD_ARGUMENT : MUSIC_ERROR_UNKNOWN_DEVICE;
        return OnStream(w, *found->second, reply);
    }

    int32_t Open(const std::string* file, const std::string& alias) {
        if (!file) return MUSIC_ERROR_BAD_ARGUMENT;
        // Checked before the file is touched, so the stream already under this alias plays on
        // undisturbed.
        if (streams_.count(alias)) return MUSIC_ERROR_ALIAS_IN_USE;
        OS_Fd fd = OpenMusicFile(*file);
        if (!fd.Valid()) return MUSIC_ERROR_FILE_NOT_FOUND;
        MusicOpenResult result = MUSIC_UNREADABLE;
        std::unique_ptr<MusicStream> stream = MusicStream::Open(std::move(fd), *file, result);
        if (!stream) return result == MUSIC_UNSUPPORTED ? MUSIC_ERROR_UNSUPPORTED_FILE : MUSIC_ERROR_BAD_ARGUMENT;
        streams_[alias] = std::move(stream);
        return MUSIC_OK;
    }

    int32_t OnStream(const std::vector<std::string>& w, MusicStream& stream, std::string& reply) {
        if (Is(w, {"set", "*", "time", "format", "milliseconds"}) || Is(w, {"set", "*", "seek", "exactly", "on"}))
            return MUSIC_OK;
        if (Is(w, {"play", "*"}) || Is(w, {"play", "*", "repeat"})) {
            // The patterns above admit two or three words, so three means that "repeat" was given.
            stream.Play(w.size() == 3);
            return MUSIC_OK;
        }
        // Both commands halt and rewind. MediaFile_Stop sends one after the other, and the second
        // finds nothing left to do.
        if (Is(w, {"seek", "*", "to", "start"}) || Is(w, {"stop", "*"})) {
            stream.Stop();
            return MUSIC_OK;
        }
        if (Is(w, {"close", "*"})) {
            // This destroys the object that `stream` refers to, joining its thread on the way, so
            // nothing may use `stream` afterwards.
            streams_.erase(w[1]);
            return MUSIC_OK;
        }
        if (Is(w, {"status", "*", "mode"})) {
            reply = stream.Playing() ? "playing" : "stopped";
            return MUSIC_OK;
        }
        if (Is(w, {"setaudio", "*", "volume", "to", "*"})) return SetVolume(stream, w[4]);
        return MUSIC_ERROR_UNKNOWN_COMMAND;
    }

    static int32_t SetVolume(MusicStream& stream, const std::string& number) {
        char* end = nullptr;
        const long thousandths = std::strtol(number.c_str(), &end, 10);
        // The whole word must be a number: "500" becomes a gain of 0.5, while "5x" is refused and
        // the volume stays as it was.
        if (end == number.c_str() || *end != '\0') return MUSIC_ERROR_BAD_ARGUMENT;
        stream.SetVolume(float(double(thousandths) / 1000.0));
        return MUSIC_OK;
    }

    std::map<std::string, std::unique_ptr<MusicStream>> streams_;
};

// `real` is owned and made on demand. `current` is borrowed: whoever sets it must keep it alive
// until it is replaced or the state is reset.
struct InterpreterState {
    std::unique_ptr<RealInterpreter> real;
    MusicInterpreter* current = nullptr;
};
InterpreterState g_interpreter;

RealInterpreter& Real() {
    if (!g_interpreter.real) g_interpreter.real = std::make_unique<RealInterpreter>();
    return *g_interpreter.real;
}

}  // namespace

MusicInterpreter& Music_Interpreter() { return g_interpreter.current ? *g_interpreter.current : Real(); }
void Music_SetInterpreter(MusicInterpreter* interpreter) { g_interpreter.current = interpreter; }

std::string Music_ErrorText(int32_t code) {
    switch (code) {
    case MUSIC_OK: return "The command completed.";
    case MUSIC_ERROR_UNKNOWN_COMMAND: return "The command is not one this player understands.";
    case MUSIC_ERROR_UNKNOWN_DEVICE: return "No file is open under that alias.";
    case MUSIC_ERROR_BAD_ARGUMENT: return "The file could not be played.";
    case MUSIC_ERROR_FILE_NOT_FOUND: return "The file was not found.";
    case MUSIC_ERROR_UNSUPPORTED_FILE: return "Only .ogg, .wav and .mp3 files play as music.";
    case MUSIC_ERROR_ALIAS_IN_USE: return "The alias is already in use.";
    default: return "Unknown error.";
    }
}

std::string Music_Command(const std::string& command) {
    std::string answer;
    // No file is passed, so an "open" that comes this way ends in Open's null check.
    Music_Interpreter().Send(command, nullptr, &answer, 256);
    return answer;
}

void Music_CloseAll() {
    // Reaches the real interpreter even while another is in place, and does not create one just to
    // close nothing.
    if (g_interpreter.real) g_interpreter.real->CloseAll();
}

void Music_ResetState() {
    Music_CloseAll();
    g_interpreter = InterpreterState{};
}
