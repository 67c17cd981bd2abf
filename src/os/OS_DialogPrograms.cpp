// zenity and kdialog take every text as the value of a "--name=value" argument or after "--", so
// a text that begins with '-' never reads as an option; markup is switched off where zenity
// offers it, so angle brackets show as typed.
#include "os/OS_DialogPrograms.h"

namespace {
using Argv = std::vector<std::string>;

// Blanks go only between patterns: "*.png" and "*.jpg" give "*.png *.jpg", and an empty list gives
// an empty text.
std::string JoinPatterns(const std::vector<std::string>& patterns) {
    std::string joined;
    for (const std::string& p : patterns) joined += (joined.empty() ? "" : " ") + p;
    return joined;
}

// Where a file dialog starts: the folder and default name together, or either alone.
std::string StartPath(const OS_DialogRequest& request) {
    if (request.folder.empty()) return request.initialText;
    // Folder "/home" and name "a.txt" give "/home/a.txt". With an empty name the result is
    // "/home/", whose final slash makes it read as a folder to open in and not as a file called
    // "home".
    const bool hasSlash = request.folder.back() == '/';
    return request.folder + (hasSlash ? "" : "/") + request.initialText;
}

bool IsFileDialog(OS_DialogKind kind) { return kind == OS_DialogKind::OpenFile || kind == OS_DialogKind::SaveFile; }

Argv ZenityFileDialog(const OS_DialogRequest& request) {
    Argv argv = {"zenity", "--file-selection"};
    if (request.kind == OS_DialogKind::SaveFile) {
        argv.push_back("--save");
        argv.push_back("--confirm-overwrite");
    }
    if (!request.caption.empty()) argv.push_back("--title=" + request.caption);
    const std::string start = StartPath(request);
    if (!start.empty()) argv.push_back("--filename=" + start);
    // Each filter becomes its own argument, such as "Images | *.png *.jpg"; zenity takes what
    // stands before the bar as the name to show.
    for (const OS_FileFilter& f : request.filters)
        argv.push_back("--file-filter=" + f.description + " | " + JoinPatterns(f.patterns));
    return argv;
}

// kdialog's type list: "patterns|description" lines.
std::string KDialogFilter(const std::vector<OS_FileFilter>& filters) {
    // For two types the text is "*.png|Images" and "*.txt|Texts" with one line end between them
    // and none after the last.
    std::string list;
    for (const OS_FileFilter& f : filters)
        list += (list.empty() ? "" : "\n") + JoinPatterns(f.patterns) + "|" + f.description;
    return list;
}

Argv KDialogFileDialog(const OS_DialogRequest& request) {
    Argv argv = {"kdialog"};
    if (!request.caption.empty()) argv.push_back("--title=" + request.caption);
    argv.push_back(request.kind == OS_DialogKind::SaveFile ? "--getsavefilename" : "--getopenfilename");
    const std::string start = StartPath(request);
    // The start path and the type list are told apart by position alone. The start path is
    // therefore always given, as "." when there is none, or the type list would be taken for it.
    argv.push_back("--");
    argv.push_back(start.empty() ? "." : start);
    if (!request.filters.empty()) argv.push_back(KDialogFilter(request.filters));
    return argv;
}

// The printed answer without the line end the program adds.
std::string WithoutFinalNewline(std::string text) {
    // Removes one line end at most, so an answer that itself ends in one keeps it.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}
}  // namespace

OS_DialogSteps OS_ZenitySteps(const OS_DialogRequest& request) {
    const std::string title = "--title=" + request.caption, text = "--text=" + request.message;
    switch (request.kind) {
        case OS_DialogKind::Message: return {{"zenity", "--info", "--no-markup", title, text}};
        case OS_DialogKind::Question:
            // Yes and No are new labels on the OK and Cancel buttons, so the exit code alone
            // carries the answer.
            return {{"zenity", "--question", "--no-markup", title, text, "--ok-label=Yes", "--cancel-label=No"}};
        case OS_DialogKind::Input:
            return {{"zenity", "--entry", title, text, "--entry-text=" + request.initialText}};
        case OS_DialogKind::Login:
            // A name or password cannot hold a line end, so one separates them.
            return {{"zenity", "--forms", title, "--text=", "--add-entry=Username", "--add-password=Password",
                     "--separator=\n"}};
        case OS_DialogKind::OpenFile:
        case OS_DialogKind::SaveFile: return {ZenityFileDialog(request)};
    }
    return {};
}

OS_DialogSteps OS_KDialogSteps(const OS_DialogRequest& request) {
    const std::string title = "--title=" + request.caption;
    switch (request.kind) {
        case OS_DialogKind::Message: return {{"kdialog", title, "--msgbox=" + request.message}};
        case OS_DialogKind::Question:
            return {{"kdialog", title, "--yes-label=Yes", "--no-label=No", "--yesno=" + request.message}};
        case OS_DialogKind::Input:
            return {{"kdialog", title, "--inputbox=" + request.message, "--", request.initialText}};
        case OS_DialogKind::Login:
            // Two programs in turn, the name first; OS_AnswerFromOutputs relies on this order. The
            // name box starts with the request's initial text.
            return {{"kdialog", title, "--inputbox=Username", "--", request.initialText},
                    {"kdialog", title, "--password=Password"}};
        case OS_DialogKind::OpenFile:
        case OS_DialogKind::SaveFile: return {KDialogFileDialog(request)};
    }
    return {};
}

// Expects the outputs of a dialog whose programs all ended with acceptance, in the order of the
// steps; a refusal or failure is settled by the caller before this.
OS_DialogAnswer OS_AnswerFromOutputs(const OS_DialogRequest& request, const std::vector<std::string>& outputs) {
    OS_DialogAnswer answer;
    answer.result = OS_DialogResult::Accepted;
    // Messages and questions were answered by the exit code, so whatever they printed is ignored.
    if (request.kind == OS_DialogKind::Message || request.kind == OS_DialogKind::Question || outputs.empty())
        return answer;
    if (request.kind == OS_DialogKind::Login) {
        // Two outputs come from kdialog's two steps. A single one is zenity's form, which holds
        // both fields.
        if (outputs.size() > 1) {
            answer.text = WithoutFinalNewline(outputs[0]);
            answer.password = WithoutFinalNewline(outputs[1]);
            return answer;
        }
        // "ann\npw\n" loses its final line end and splits at position 3 into "ann" and "pw". An
        // empty password arrives as "ann\n\n" and still splits, because only one line end was
        // removed. Without a separator the whole text is the name.
        const std::string both = WithoutFinalNewline(outputs[0]);
        const size_t split = both.find('\n');
        answer.text = both.substr(0, split);
        if (split != std::string::npos) answer.password = both.substr(split + 1);
        return answer;
    }
    answer.text = WithoutFinalNewline(outputs[0]);
    // A picker that ends well without a name has chosen nothing.
    if (IsFileDialog(request.kind) && answer.text.empty()) answer.result = OS_DialogResult::Refused;
    return answer;
}
