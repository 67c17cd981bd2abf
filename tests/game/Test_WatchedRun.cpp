#include "game/Test_WatchedRun.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "os/Test_OSEnv.h"

namespace gametest {

using Clock = std::chrono::steady_clock;

// ---- the recording ----

void Recording::Idle(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) Next();
}

void Recording::Key(int32_t key, char typed) {
    IO_FrameState& down = Next();
    down.held[key] = down.pressed[key] = 1;
    down.lastKey = down.currentKey = key;
    if (typed) down.lastChar = uint8_t(typed);
    IO_FrameState& up = Next();
    up.held[key] = 0;
    up.released[key] = 1;
    up.currentKey = 0;
}

void Recording::Click(int32_t x, int32_t y) {
    state_.mouseX[0] = x;
    state_.mouseY[0] = y;
    IO_FrameState& down = Next();
    down.buttonHeld[0] = down.buttonPressed[0] = 1;
    down.currentButton[0] = down.lastButton[0] = 1;
    Next();
    IO_FrameState& up = Next();
    up.buttonHeld[0] = 0;
    up.buttonReleased[0] = 1;
    up.currentButton[0] = 0;
}

void Recording::Tap(int32_t taps) {
    for (int32_t i = 0; i < taps; ++i) Key('A', 'a');
}

void Recording::Rattle(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t key = 'A' + i % 2, previous = 'A' + (i + 1) % 2;
        IO_FrameState& frame = Next();
        frame.held[previous] = 0;
        frame.released[previous] = i > 0;
        frame.held[key] = frame.pressed[key] = 1;
        frame.lastKey = frame.currentKey = key;
        frame.lastChar = uint8_t('a' + i % 2);
    }
    IO_FrameState& up = Next();
    up.held['A' + (frames + 1) % 2] = 0;
    up.released['A' + (frames + 1) % 2] = 1;
    up.currentKey = 0;
}

void Recording::Save(const std::string& path) const {
    std::string bytes;
    for (const IO_FrameState& frame : frames_) {
        const IO_RecordBytes record = IO_EncodeFrame(frame);
        bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    qxtest::WriteFile(path, bytes);
}

IO_FrameState& Recording::Next() {
    state_.pressed = {};
    state_.released = {};
    state_.buttonPressed = {};
    state_.buttonReleased = {};
    frames_.push_back(state_);
    IO_FrameState& frame = frames_.back();
    state_ = frame;
    return frame;
}

// The title until the menu is wholly uncovered, a look at the credits, the cheat switched on, the
// slowest difficulty; after the fade the five opening lines, one key each once it is shown (no
// line is longer than 40 characters), and the six letters of "simple". Then no key until the next
// word's countdown has run out (40 steps a letter, and no word of the first theme is longer than
// 5): the cylinder has turned 45 + 180 times the word's length degrees by then, so the one bullet
// is far from the top and the miss is survived. Then a letter every step (those of the two seconds
// in which the trigger is resolved type nothing) until the run is won, 650 to 800 steps later, and
// the result screen's prompts three seconds after that.
Recording CheatRun() {
    Recording recording;
    recording.Idle(300);
    recording.ClickRow(2);  // CREDITS
    recording.Idle(40);
    recording.ClickRow(4);  // BACK
    recording.ClickRow(1);  // OPTIONS
    recording.ClickRow(1);  // CHEAT: ON
    recording.ClickRow(2);  // BACK
    recording.ClickRow(0);  // START
    recording.ClickRow(0);  // DIFFICULTY: SLOTH, 281 steps before the round
    recording.Idle(330);
    for (int32_t line = 0; line < 5; ++line) {
        recording.Tap(1);
        recording.Idle(43);
    }
    recording.Tap(6);
    recording.Idle(205);
    recording.Rattle(1000);
    recording.Idle(200);
    return recording;
}

std::optional<int> WaitForExit(pid_t pid, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
}

// ---- the screen ----

Rgb Shot::At(int32_t x, int32_t y) const {
    const uint8_t* p = &rgba[(size_t(y) * kScreenWidth + x) * 4];
    return {p[0], p[1], p[2]};
}

bool Shot::Is(int32_t x, int32_t y, Rgb want, int tolerance) const {
    const Rgb got = At(x, y);
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

bool Shot::Filled(Rgb want) const {
    return Is(640, 386, want) && Is(320, 386, want) && Is(960, 386, want) && Is(640, 202, want) && Is(640, 566, want);
}

bool Shot::Any(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Rgb want) const {
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            if (Is(x, y, want, 40)) return true;
    return false;
}

int32_t Shot::White(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    int32_t count = 0;
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x) count += Is(x, y, kWhite, 24);
    return count;
}

namespace {

// The root window of an X display read as a person sees it; libX11 is loaded for the watch alone.
class XScreen {
public:
    explicit XScreen(const std::string& display) {
        library_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library_) return;
        open_ = reinterpret_cast<decltype(open_)>(dlsym(library_, "XOpenDisplay"));
        close_ = reinterpret_cast<decltype(close_)>(dlsym(library_, "XCloseDisplay"));
        getImage_ = reinterpret_cast<decltype(getImage_)>(dlsym(library_, "XGetImage"));
        if (open_ && close_ && getImage_) display_ = open_(display.c_str());
    }
    ~XScreen() {
        if (display_) close_(display_);
        if (library_) dlclose(library_);
    }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool Open() const { return display_ != nullptr; }
    // Empty when the screen could not be read.
    Shot Grab() const {
        XImage* image =
            getImage_(display_, DefaultRootWindow(display_), 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
        if (!image) return {};
        Shot shot{std::vector<uint8_t>(size_t(kScreenWidth) * kScreenHeight * 4)};
        for (int32_t y = 0; y < kScreenHeight; ++y)
            for (int32_t x = 0; x < kScreenWidth; ++x) {
                const uint32_t pixel =
                    *reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line + x * 4);
                uint8_t* out = &shot.rgba[(size_t(y) * kScreenWidth + x) * 4];
                out[0] = uint8_t(pixel >> 16);
                out[1] = uint8_t(pixel >> 8);
                out[2] = uint8_t(pixel);
                out[3] = 255;
            }
        XDestroyImage(image);
        return shot;
    }

private:
    void* library_ = nullptr;
    Display* (*open_)(const char*) = nullptr;
    int (*close_)(Display*) = nullptr;
    XImage* (*getImage_)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    Display* display_ = nullptr;
};

// A display number that no X server holds: another one's screen is no place to look for ours.
std::string FreeDisplay() {
    int32_t number = 300 + getpid() % 600;
    while (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
    return ":" + std::to_string(number);
}

// A virtual X screen of the game's size for as long as it lives.
class VirtualScreen {
public:
    VirtualScreen() : display_(FreeDisplay()) {
        pid_ = qxtest::Spawn({"/usr/bin/Xvfb", display_, "-screen", "0", "1280x768x24", "-nolisten", "tcp"}, "/");
        const std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
        for (int i = 0; i < 250 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~VirtualScreen() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;
    const std::string& Display() const { return display_; }

private:
    std::string display_;
    pid_t pid_ = -1;
};

// How many frames the program has played: how far it has read its playback file, a record a
// frame (the file is read unbuffered, one record at a time). Recording and playback share one
// file option, so the recording the program plays is its frame counter.
class PlayedFrames {
public:
    PlayedFrames(pid_t pid, const std::string& file) : pid_(std::to_string(pid)), file_(file) {}
    // -1 while the program does not hold the file open.
    int64_t Count() {
        if (descriptor_.empty()) descriptor_ = Descriptor();
        std::ifstream info("/proc/" + pid_ + "/fdinfo/" + descriptor_);
        std::string key;
        int64_t position = 0;
        while (!descriptor_.empty() && info >> key)
            if (key == "pos:" && info >> position) return position / int64_t(IO_RECORD_FRAME_BYTES);
        return -1;
    }

private:
    std::string Descriptor() const {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/" + pid_ + "/fd", error)) {
            const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
            if (!error && std::filesystem::equivalent(target, file_, error)) return entry.path().filename();
        }
        return "";
    }

    std::string pid_;
    std::filesystem::path file_;
    std::string descriptor_;
};

// The title menu's first row shows its text once the black block over the menu area has gone
// from it; the menu is wholly uncovered once the block's right edge has gone too.
bool MenuTextShown(const Shot& shot) { return shot.White(64, 462, 200, 482) > 0; }
bool MenuUncovered(const Shot& shot) { return MenuTextShown(shot) && !shot.Is(317, 460, kBlack, 4); }

// What the screen shows, told by the pixels probed.
enum class Scene { kOther, kRound, kMistake, kStrobe };

Scene SceneOf(const Shot& shot) {
    if (shot.Filled(kRed) || shot.Filled(kBlack)) return Scene::kStrobe;
    // The top edge of the word panel's frame spans x 548 to 732 at least, whatever the word; three
    // places on it, so that no magenta confetti of the title passes for it.
    if (!shot.Is(560, 190, kMagenta) || !shot.Is(640, 190, kMagenta) || !shot.Is(720, 190, kMagenta))
        return Scene::kOther;
    // A missed word is drawn red and its time bar, run out, fills the panel's inset width.
    if (shot.Any(560, 208, 720, 240, kRed) && shot.Is(600, 270, kCyan)) return Scene::kMistake;
    return Scene::kRound;
}

// The shots of the run as they come: each shot is placed among the frames the program played
// before and after it was taken.
class SceneLog {
public:
    explicit SceneLog(WatchedRun& run) : run_(run) {}

    void Take(const Shot& shot, int64_t before, int64_t after, double seconds) {
        std::map<std::string, Shot>& saved = run_.shots;
        const auto within = [&](FrameSpan span) { return span.Holds(before) && span.Holds(after); };
        if (within(kWipeFrames)) saved["wipe"] = shot;
        if (within(kCreditsFrames)) saved["credits"] = shot;
        // The title is the last shot before the menu's text appears.
        if (!saved.contains("menu") && !saved.contains("round")) {
            if (!MenuTextShown(shot)) saved["title"] = shot;
            if (MenuUncovered(shot)) saved["menu"] = shot;
        }
        switch (SceneOf(shot)) {
            case Scene::kRound:
                if (!saved.contains("round")) saved["round"] = shot;
                lastRound_ = shot;
                break;
            case Scene::kMistake:
                if (!saved.contains("mistake")) saved["mistake"] = shot;
                break;
            case Scene::kStrobe:
                // Only the result screen fills the screen with red; black fills it only in the
                // fade from the title, before any round was seen.
                if (run_.strobeFrame < 0 && saved.contains("round") && (shot.Filled(kRed) || saved.contains("mistake"))) {
                    run_.strobeFrame = before;
                    strobeSeconds_ = seconds;
                    saved["win"] = lastRound_;
                }
                break;
            case Scene::kOther:
                // The result screen once its strobe is over. Its prompts and results, three
                // seconds on, are the in-process run's to see.
                if (run_.strobeFrame >= 0 && !saved.contains("result")) saved["result"] = shot;
                break;
        }
    }

    // The result screen seen, and its spray played (or, at most, half a minute given to it).
    bool Done(double seconds, int64_t frames, int64_t recorded) const {
        if (!run_.shots.contains("result")) return false;
        return frames > run_.strobeFrame + kSprayFrames.last || seconds > strobeSeconds_ + 30 || frames >= recorded;
    }

private:
    WatchedRun& run_;
    Shot lastRound_;
    double strobeSeconds_ = 0;
};

// Reads the screen every tenth of a second until the run is done, or frames have stopped coming
// for a minute (a slow machine plays on for as long as they come), or 14 minutes have gone.
void Watch(WatchedRun& run, const XScreen& x, PlayedFrames& played, int32_t recorded) {
    const auto start = Clock::now();
    const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    SceneLog scenes(run);
    Sample progress{0, -1};
    do {
        const int64_t before = played.Count();
        const Shot shot = x.Grab();
        if (shot.rgba.empty()) {
            run.failure = "the screen could not be read";
            return;
        }
        const int64_t after = played.Count();
        run.samples.push_back({seconds(), after});
        scenes.Take(shot, before, after, seconds());
        if (after > progress.frames) progress = {seconds(), after};
        // The shortest scene looked for, the menu uncovered before the first click, lasts 28 frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (!scenes.Done(seconds(), run.samples.back().frames, recorded) && seconds() < progress.seconds + 60 &&
             seconds() < 840);
}

}  // namespace

WatchedRun WatchCheatRun(const std::string& program) {
    WatchedRun run;
    qxtest::TempDir dir;
    const Recording recording = CheatRun();
    recording.Save(dir.File("run.rec"));
    VirtualScreen screen;
    XScreen x(screen.Display());
    if (!x.Open()) {
        run.failure = "no virtual screen at " + screen.Display();
        return run;
    }
    // The display server's client library keeps a buffer to the end of the process; a leak of
    // the system's, not the game's.
    qxtest::WriteFile(dir.File("lsan.supp"), "leak:libdbus-1.so\n");
    const std::string lsan = "suppressions=" + dir.File("lsan.supp");
    const ScopedEnv leaks("LSAN_OPTIONS", lsan.c_str());
    const ScopedEnv display("DISPLAY", screen.Display().c_str());
    const ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    const pid_t pid = qxtest::Spawn({program, "-playback", dir.File("run.rec"), "-debugoutput", dir.File("debug.log")},
                                    dir.Path());
    if (pid <= 0) {
        run.failure = program + " could not be started";
        return run;
    }
    if (qxtest::WaitForText(dir.File("debug.log"), "Entering main loop.", std::chrono::seconds(30))) {
        PlayedFrames played(pid, dir.File("run.rec"));
        Watch(run, x, played, recording.Frames());
    } else {
        run.failure = "the main loop was never entered";
    }
    kill(pid, SIGTERM);
    run.exitStatus = WaitForExit(pid, std::chrono::seconds(20));
    run.log = qxtest::ReadFile(dir.File("debug.log"));
    return run;
}

}  // namespace gametest
