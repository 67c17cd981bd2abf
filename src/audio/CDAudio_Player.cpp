/*
 * Turns each cd_* operation into text commands for the "cdaudio" device and picks numbers and
 * states out of its short text answers. Each operation opens the device first, directly or through
 * CDAudio_Present, and status is asked for only when a disc is in. The time format is state kept
 * by the device: a function that needs milliseconds sets them just before its query or move, and
 * tmsf is put back afterwards.
 */
#include "audio/CDAudio_Player.h"

#include <string>

#include "audio/Music_Interpreter.h"

namespace {

constexpr size_t kAnswerSize = 20;

std::string Send(const std::string& command) {
    std::string answer;
    Music_Interpreter().Send(command, nullptr, &answer, kAnswerSize);
    return answer;
}

// The decimal number at the start of `text`; 0 without digits.
int32_t LeadingNumber(const std::string& text) {
    int32_t value = 0;
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative || (i < text.size() && text[i] == '+')) ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The largest value let through, 214748363, grows to at most 2147483639 with one more
        // digit, so the step below stays inside int32_t.
        if (value > 214748363) break;  // an answer cannot be longer than 19 characters anyway
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// The number in the two characters from `from`, when the text is longer than `longerThan`.
int32_t TwoDigitsAt(const std::string& text, size_t from, size_t longerThan) {
    // The length test also keeps substr from throwing: `from` must not lie past the end of the
    // text.
    return text.size() > longerThan ? LeadingNumber(text.substr(from, 2)) : 0;
}

void Open() { Send("open cdaudio"); }
void TimeFormat(const char* format) { Send(std::string("set cdaudio time format ") + format); }

// The answer to `status` when a disc is in; empty without one.
std::string StatusWithDisc(const std::string& status) {
    return CDAudio_Present() ? Send("status cdaudio " + status) : std::string();
}

void IfPresent(const char* command) {
    if (CDAudio_Present()) Send(command);
}

// Plays from `position` when the disc plays, else moves there; the format back to tmsf after.
void MoveTo(const std::string& position) {
    // Asking for the mode sends no time format, so the position is still read in the format the
    // caller has just set.
    Send((CDAudio_Playing() ? "play cdaudio from " : "seek cdaudio to ") + position);
    TimeFormat("tmsf");
}

}  // namespace

void CDAudio_Init() {
    Send("close cdaudio");
    Open();
}

bool CDAudio_Present() {
    Open();
    return Send("status cdaudio media present") == "true";
}

int32_t CDAudio_NumTracks() {
    Open();
    return LeadingNumber(StatusWithDisc("number of tracks"));
}

bool CDAudio_Playing() {
    Open();
    return StatusWithDisc("mode") == "playing";
}

bool CDAudio_Paused() {
    Open();
    const std::string mode = StatusWithDisc("mode");
    return mode == "paused" || mode == "stopped";
}

int32_t CDAudio_Track() {
    Open();
    TimeFormat("tmsf wait");
    // A tmsf answer begins with the track: "05:01:30:00" gives 5.
    return TwoDigitsAt(StatusWithDisc("position"), 0, 0);
}

int32_t CDAudio_Length() {
    Open();
    TimeFormat("ms wait");
    const int32_t length = LeadingNumber(StatusWithDisc("length wait"));
    TimeFormat("tmsf wait");
    return length;
}

int32_t CDAudio_TrackLength(int32_t track) {
    Open();
    // The count is 0 without a disc, so every track is refused then.
    if (track <= 0 || track > CDAudio_NumTracks()) return 0;
    TimeFormat("milliseconds wait");
    const int32_t length = LeadingNumber(StatusWithDisc("length track " + std::to_string(track)));
    TimeFormat("tmsf wait");
    return length;
}

int32_t CDAudio_Position() {
    Open();
    TimeFormat("milliseconds wait");
    const int32_t position = LeadingNumber(StatusWithDisc("position"));
    TimeFormat("tmsf wait");
    return position;
}

int32_t CDAudio_TrackPosition() {
    Open();
    TimeFormat("tmsf wait");
    const std::string answer = StatusWithDisc("position");
    // Minutes sit at characters 3 and 4, seconds at 6 and 7: "03:01:25:40" gives (1 * 60 + 25) *
    // 1000 = 85000. The frames are dropped.
    return (TwoDigitsAt(answer, 3, 4) * 60 + TwoDigitsAt(answer, 6, 7)) * 1000;
}

void CDAudio_Play(int32_t first, int32_t last) {
    if (!CDAudio_Present()) return;
    TimeFormat("tmsf wait");
    if (last < first) return;
    if (first < 1) first = 1;
    // The "to" position is where playing ends, so tracks 2 to 4 need "from 2 to 5". The final
    // track has none after it to name, hence the open-ended command.
    if (last < CDAudio_NumTracks())
        Send("play cdaudio from " + std::to_string(first) + " to " + std::to_string(last + 1));
    else
        Send("play cdaudio from " + std::to_string(first));
}

void CDAudio_Stop() { IfPresent("stop cdaudio"); }
void CDAudio_Pause() { IfPresent("pause cdaudio"); }
// A play command without "from" starts at the device's current position, which makes it a resume.
void CDAudio_Resume() { IfPresent("play cdaudio"); }

void CDAudio_SetPosition(int32_t milliseconds) {
    if (!CDAudio_Present()) return;
    TimeFormat("milliseconds wait");
    MoveTo(std::to_string(milliseconds));
}

void CDAudio_SetTrackPosition(int32_t milliseconds) {
    if (!CDAudio_Present() || CDAudio_Track() <= 0) return;
    // On track 3, 95000 milliseconds become "3:1:35"; the part below a second is lost.
    const std::string position = std::to_string(CDAudio_Track()) + ":" + std::to_string(milliseconds / 60000) + ":" +
                                 std::to_string((milliseconds % 60000) / 1000);
    TimeFormat("tmsf wait");
    MoveTo(position);
}

void CDAudio_OpenDoor() {
    Open();
    Send("set cdaudio door open");
}

void CDAudio_CloseDoor() {
    Open();
    Send("set cdaudio door closed");
}
