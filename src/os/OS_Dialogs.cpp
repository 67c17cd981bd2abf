// Each open dialog is a record of its own: the request, the programs still to run, the one running
// and what the finished ones printed. Back ends that answer at once (headless, scripted, message
// boxes) give the record its answer when it opens.
#include "os/OS_Dialogs.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "os/OS_Clock.h"
#include "os/OS_DialogPrograms.h"
#include "os/OS_Memory.h"
#include "os/OS_MessageBox.h"
#include "os/OS_Process.h"

namespace {
// A pause of 10 ms between two polls in OS_Dialog_Run.
constexpr int64_t kPollMicros = 10000;
// zenity and kdialog answer 0 for OK or Yes and 1 for Cancel, No or the close box; anything else
// is their failure (no display, a bad argument).
constexpr int kExitAccepted = 0, kExitRefused = 1;

// While `answer` is empty, `child` is the running program of steps[step] and `outputs` holds the
// texts of the steps before it. Once `answer` is set no further program is started.
struct OpenDialog {
    OS_DialogRequest request;
    OS_DialogSteps steps;
    size_t step = 0;
    std::unique_ptr<OS_ChildProcess> child;
    std::vector<std::string> outputs;
    std::optional<OS_DialogAnswer> answer;
};

struct DialogsState {
    OS_DialogBackEnd named = OS_DialogBackEnd::Auto;
    std::optional<OS_DialogBackEnd> found;  // chosen from PATH at the first dialog
    bool scripted = false;
    std::deque<OS_DialogAnswer> script;
    std::map<int32_t, OpenDialog> open;
    int32_t nextHandle = 1;
};
DialogsState g_dialogs;

bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string list = path;
    // An empty PATH element means the current directory, so "/usr/bin::/bin" also tries "./name".
    // The loop runs while start equals the length too, which catches the empty element after a
    // final colon.
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string file = (end > start ? list.substr(start, end - start) : ".") + "/" + name;
        struct stat st{};
        // The regular-file test matters because a directory can pass the execute check as well.
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

OS_DialogBackEnd FindBackEnd() {
    if (OnPath("zenity")) return OS_DialogBackEnd::Zenity;
    if (OnPath("kdialog")) return OS_DialogBackEnd::KDialog;
    return OS_DialogBackEnd::MessageBox;
}

OS_DialogAnswer Answer(OS_DialogResult result) {
    OS_DialogAnswer answer;
    answer.result = result;
    return answer;
}

// Nobody can answer: OK for a message, No, Cancel or no file for the rest.
OS_DialogAnswer HeadlessAnswer(const OS_DialogRequest& request) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.message.c_str());
    const bool isMessage = request.kind == OS_DialogKind::Message;
    return Answer(isMessage ? OS_DialogResult::Accepted : OS_DialogResult::Refused);
}

OS_DialogAnswer ScriptedAnswer(const OS_DialogRequest& request) {
    // A script that has run out answers as if headless: messages are accepted, everything else is
    // refused. HeadlessAnswer prints the text itself, hence the return before the print below.
    if (g_dialogs.script.empty()) return HeadlessAnswer(request);
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.message.c_str());
    OS_DialogAnswer answer = std::move(g_dialogs.script.front());
    g_dialogs.script.pop_front();
    return answer;
}

OS_DialogAnswer BoxAnswer(const OS_DialogRequest& request) {
    const char* title = request.caption.c_str();
    const char* text = request.message.c_str();
    // The button ids carry the answer: 1 accepts, 0 refuses, and a negative value means that no
    // box could be shown. Kinds that need typed text or a file are refused without showing
    // anything.
    int pressed = -1;
    if (request.kind == OS_DialogKind::Message) pressed = OS_ShowButtonBox(false, title, text, {{1, "OK"}});
    else if (request.kind == OS_DialogKind::Question) pressed = OS_ShowButtonBox(false, title, text, {{1, "Yes"}, {0, "No"}});
    else return Answer(OS_DialogResult::Refused);
    if (pressed < 0) return Answer(OS_DialogResult::Failed);
    return Answer(pressed == 1 ? OS_DialogResult::Accepted : OS_DialogResult::Refused);
}

// Starts the dialog's next program; the record is answered Failed when it cannot start.
void StartStep(OpenDialog& dialog) {
    dialog.child = OS_StartProgramWithOutput(dialog.steps[dialog.step]);
    if (!dialog.child) dialog.answer = Answer(OS_DialogResult::Failed);
}

// A message closed through its window's close box has still been seen.
OS_DialogResult RefusedResult(const OS_DialogRequest& request) {
    return request.kind == OS_DialogKind::Message ? OS_DialogResult::Accepted : OS_DialogResult::Refused;
}

// Called on each poll of an unanswered dialog, and changes nothing while the program still runs.
// When it has ended, this either settles the answer or starts the next step.
void AdvanceProgram(OpenDialog& dialog) {
    if (!dialog.child->Poll()) return;
    const int exitCode = dialog.child->ExitCode();
    // The exit code and the output are copied before the reset destroys the child that holds them.
    dialog.outputs.push_back(dialog.child->Output());
    dialog.child.reset();
    // A refusal at any step ends the whole dialog, so cancelling kdialog's password box discards
    // the name already given.
    if (exitCode == kExitRefused) {
        dialog.answer = Answer(RefusedResult(dialog.request));
    } else if (exitCode != kExitAccepted) {
        dialog.answer = Answer(OS_DialogResult::Failed);
    } else if (++dialog.step == dialog.steps.size()) {
        dialog.answer = OS_AnswerFromOutputs(dialog.request, dialog.outputs);
    } else {
        StartStep(dialog);
    }
}

OpenDialog MakeDialog(const OS_DialogRequest& request) {
    OpenDialog dialog;
    dialog.request = request;
    switch (OS_Dialogs_BackEnd()) {
        case OS_DialogBackEnd::Zenity: dialog.steps = OS_ZenitySteps(request); break;
        case OS_DialogBackEnd::KDialog: dialog.steps = OS_KDialogSteps(request); break;
        // Waits here until the user presses a button, so with this back end OS_Dialog_Open returns
        // only after the answer is known.
        case OS_DialogBackEnd::MessageBox: dialog.answer = BoxAnswer(request); break;
        case OS_DialogBackEnd::Scripted: dialog.answer = ScriptedAnswer(request); break;
        case OS_DialogBackEnd::Headless:
        // OS_Dialogs_BackEnd resolves Auto to another value before it returns; the label completes
        // the switch.
        case OS_DialogBackEnd::Auto: dialog.answer = HeadlessAnswer(request); break;
    }
    // Only the program back ends leave the answer empty. If their first program cannot start, the
    // record is answered at once and the next poll reports the failure.
    if (!dialog.answer) StartStep(dialog);
    return dialog;
}

// "text " + rest and the like: the rest when the line starts with the word and a blank.
std::optional<std::string> After(const std::string& line, const std::string& word) {
    // The blank is part of the match: "text " gives an empty rest, while "text" alone gives
    // nothing.
    if (line.compare(0, word.size() + 1, word + " ") != 0) return std::nullopt;
    return line.substr(word.size() + 1);
}

// Gives nothing for a line it does not know, which makes OS_Dialogs_LoadScript reject the whole
// script.
std::optional<OS_DialogAnswer> ParseScriptLine(const std::string& line) {
    if (line == "ok" || line == "yes") return Answer(OS_DialogResult::Accepted);
    if (line == "no" || line == "cancel") return Answer(OS_DialogResult::Refused);
    OS_DialogAnswer answer = Answer(OS_DialogResult::Accepted);
    if (auto text = After(line, "text")) answer.text = *text;
    else if (auto path = After(line, "file")) answer.text = *path;
    else if (auto login = After(line, "login")) {
        // The name ends at the first tab, so it may contain blanks, and later tabs belong to the
        // password. A login line without a tab is invalid.
        const size_t tab = login->find('\t');
        if (tab == std::string::npos) return std::nullopt;
        answer.text = login->substr(0, tab);
        answer.password = login->substr(tab + 1);
    } else {
        return std::nullopt;
    }
    return answer;
}

// A login's password passed through the program's outputs and maybe a kept answer.
void Forget(std::map<int32_t, OpenDialog>::iterator it) {
    // The texts are overwritten before the erase releases their memory. For a dialog closed early,
    // the erase also destroys the child still held.
    for (std::string& output : it->second.outputs) OS_WipeText(output);
    if (it->second.answer) OS_WipeText(it->second.answer->password);
    g_dialogs.open.erase(it);
}
}  // namespace

int OS_ShowButtonBox(bool error, const char* title, const char* text, const std::vector<OS_BoxButton>& buttons) {
    if (!OS_CanShowMessageBoxes()) return -1;
    std::vector<SDL_MessageBoxButtonData> data;
    for (const OS_BoxButton& b : buttons)
        data.push_back({data.empty() ? Uint32{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT} : Uint32{0}, b.id, b.label});
    SDL_MessageBoxData box{};
    box.flags = error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    box.title = title;
    box.message = text;
    box.buttons = data.data();
    box.numbuttons = static_cast<int>(data.size());
    int pressed = -1;
    // SDL reports -1 when the box is closed without a button, and the box is then shown again.
    // Button ids must therefore not be negative.
    do {
        if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
    } while (pressed < 0);
    return pressed;
}

OS_DialogAnswer OS_Dialog_Run(const OS_DialogRequest& request, void (*pump)()) {
    const int32_t handle = OS_Dialog_Open(request);
    OS_DialogAnswer answer;
    // A dialog answered while opening ends the loop at the first poll, so the pump, which may be
    // null, does not run for it.
    while (!OS_Dialog_Poll(handle, answer)) {
        if (pump) pump();
        OS_SleepMicros(kPollMicros);
    }
    return answer;
}

int32_t OS_Dialog_Open(const OS_DialogRequest& request) {
    // Handles count upwards and are not used twice before a reset, so an old handle cannot reach a
    // newer dialog.
    const int32_t handle = g_dialogs.nextHandle++;
    g_dialogs.open.emplace(handle, MakeDialog(request));
    return handle;
}

bool OS_Dialog_Poll(int32_t handle, OS_DialogAnswer& answer) {
    auto it = g_dialogs.open.find(handle);
    // An unknown handle counts as finished, which ends a caller's waiting loop. The same happens
    // on polling again after the answer was fetched, since the record is gone by then.
    if (it == g_dialogs.open.end()) {
        answer = Answer(OS_DialogResult::Failed);
        return true;
    }
    OpenDialog& dialog = it->second;
    if (!dialog.answer) AdvanceProgram(dialog);
    if (!dialog.answer) return false;
    // Moved out first, because Forget wipes and erases the record.
    answer = std::move(*dialog.answer);
    Forget(it);
    return true;
}

void OS_Dialog_Close(int32_t handle) {
    if (auto it = g_dialogs.open.find(handle); it != g_dialogs.open.end()) Forget(it);
}

OS_DialogBackEnd OS_Dialogs_BackEnd() {
    // A named back end outranks a script, and a script outranks what the system offers. PATH is
    // searched once at most and the result is kept until the reset.
    if (g_dialogs.named != OS_DialogBackEnd::Auto) return g_dialogs.named;
    if (g_dialogs.scripted) return OS_DialogBackEnd::Scripted;
    if (!OS_CanShowMessageBoxes()) return OS_DialogBackEnd::Headless;
    if (!g_dialogs.found) g_dialogs.found = FindBackEnd();
    return *g_dialogs.found;
}

void OS_Dialogs_UseBackEnd(OS_DialogBackEnd backEnd) { g_dialogs.named = backEnd; }

void OS_Dialogs_SetScript(std::vector<OS_DialogAnswer> answers) {
    // Set even for an empty list, so the dialogs then get headless answers and do not reach the
    // screen.
    g_dialogs.scripted = true;
    g_dialogs.script.assign(std::make_move_iterator(answers.begin()), std::make_move_iterator(answers.end()));
}

bool OS_Dialogs_LoadScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<OS_DialogAnswer> answers;
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode may leave the carriage return of a CRLF line end in place; without this "ok"
        // would not match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::optional<OS_DialogAnswer> answer = ParseScriptLine(line);
        // One bad line fails the load before anything is stored, so the script set earlier stays
        // in force.
        if (!answer) return false;
        answers.push_back(std::move(*answer));
    }
    OS_Dialogs_SetScript(std::move(answers));
    return true;
}

// Also drops the dialogs still open and starts the handles at 1 again.
void OS_Dialogs_Reset() { g_dialogs = DialogsState{}; }
