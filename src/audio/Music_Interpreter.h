// In place of the platform's media control strings: an interpreter, inside the process, of exactly
// the command strings that the media file player and the CD audio player send, with the alias
// table of the files it has open, the answers those players read and the error codes they report.
// It never starts another program or a shell.
//
// The file an "open" plays is handed over as a value beside the command text, and is found
// through the file layer (the program's folder, then the save area) like any file a script
// names; it is never read out of command text, so a script's MCI_command cannot open files.
// Files play through Music_Stream on a spare OpenAL source.
//
// Commands understood (aliases and keywords ignore case):
//   open type mpegvideo alias A       (with the file)
//   set A time format milliseconds | set A seek exactly on
//   play A [repeat] | seek A to start | stop A | close A
//   status A mode                      answers "playing", "paused" or "stopped"
//   setaudio A volume to N             N in thousandths
//   ... cdaudio ...                    no device is opened: "status cdaudio media present"
//                                      answers "false", every other cdaudio command ""
// Anything else answers "" with an error code.
//
// Main thread only; each open file's stream has its own thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum MusicError : int32_t {
    MUSIC_OK = 0,
    MUSIC_ERROR_UNKNOWN_COMMAND = 261,
    MUSIC_ERROR_UNKNOWN_DEVICE = 263,
    MUSIC_ERROR_BAD_ARGUMENT = 274,
    MUSIC_ERROR_FILE_NOT_FOUND = 275,
    MUSIC_ERROR_UNSUPPORTED_FILE = 276,
    MUSIC_ERROR_ALIAS_IN_USE = 289,
};

class MusicInterpreter {
public:
    virtual ~MusicInterpreter() = default;
    // Carries out `command`; `file` is the file an "open" plays (null for every other command).
    // The answer, cut to `answerSize` - 1 characters, goes to `answer` when one is given. 0 or an
    // error code.
    virtual int32_t Send(const std::string& command, const std::string* file, std::string* answer,
                         size_t answerSize) = 0;
    virtual std::string ErrorText(int32_t code) const = 0;
};

// The interpreter the players speak to; tests put a recording one in place (null: the real one).
MusicInterpreter& Music_Interpreter();
void Music_SetInterpreter(MusicInterpreter* interpreter);

// The text of an error code of the real interpreter.
std::string Music_ErrorText(int32_t code);

// MCI_command: the command with a 256-byte answer; the answer, empty on error.
std::string Music_Command(const std::string& command);

// Closes every file the real interpreter has open (before the OpenAL context goes).
void Music_CloseAll();
// As in a fresh process: every file closed, the real interpreter in use.
void Music_ResetState();
