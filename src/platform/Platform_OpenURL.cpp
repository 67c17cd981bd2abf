// Opening URLs. The other platform pasted the URL into a command line for the system shell; here
// the desktop opener is started with the URL as one argument, and only forms that a browser or
// the game's own files explain are passed on at all, so no text of a game ever reaches a shell
// or reads as an option of the opener.
#include <strings.h>

#include <optional>
#include <string>

#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "data/LoadSave_Paths.h"
#include "os/OS_Process.h"
#include "platform/Platform_Layer.h"

namespace {

constexpr std::string_view kFileScheme = "file:";

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The path of a "file:" URL: what follows the scheme, its leading slashes made one.
std::string FilePath(const std::string& url) {
    const size_t start = url.find_first_not_of('/', kFileScheme.size());
    return "/" + (start == std::string::npos ? std::string() : url.substr(start));
}

// A file the game may show: below the save area or the program's folder once cleaned, so no ".."
// leads out of them.
std::optional<std::string> GameFile(const std::string& url) {
    const std::optional<std::string> path = LoadSave_FullPath(FilePath(url).c_str());
    if (!path) return std::nullopt;
    for (const std::string& root : {LoadSave_GetSavePrePend(), LoadSave_GetBundleDirectory()}) {
        if (!root.empty() && path->size() > root.size() && StartsWith(*path, root)) return path;
    }
    return std::nullopt;
}

enum class Opened { Started, Refused, Failed };

Opened Open(const std::string& url) {
    if (url.empty() || url.front() == '-') return Opened::Refused;
    if (strncasecmp(url.c_str(), kFileScheme.data(), kFileScheme.size()) == 0) {
        const std::optional<std::string> file = GameFile(url);
        if (!file || !OS_IsOpenableFile(*file)) return Opened::Refused;
        return OS_OpenFile(*file) ? Opened::Started : Opened::Failed;
    }
    if (!OS_IsOpenableURL(url)) return Opened::Refused;
    return OS_OpenURL(url) ? Opened::Started : Opened::Failed;
}

}  // namespace

std::string OpenURL_Normalise(std::string_view url) {
    std::string text(url);
    for (char& c : text)
        if (c == '\\') c = '/';
    for (size_t at = text.find("//"); at != std::string::npos; at = text.find("//", at)) {
        if (at > 0 && text[at - 1] == ':') {
            ++at;
        } else {
            text.erase(at, 1);
        }
    }
    return text;
}

int32_t OpenURL(const char* url) {
    const std::string text = OpenURL_Normalise(url ? url : "");
    switch (Open(text)) {
        case Opened::Started: return 0;
        case Opened::Refused:
            dbg_printf("OpenURL: Refused to open \"%s\": only http, https and mailto addresses and the game's own "
                       "files, none that could run, are opened.\n",
                       text.c_str());
            break;
        case Opened::Failed: dbg_printf("OpenURL: Failed to start the desktop opener.\n"); break;
    }
    Error_ReportRuntime("Could not launch openUrl", false);
    return 1;
}
