// Arbitrary text as a URL that a game asks to open: normalised as the opener normalises it, then
// judged as the opener judges it. The normalised form has no backslash, no run of slashes but the
// two after a colon, and stays as it is when normalised again; a URL the opener would pass on
// names an accepted scheme and holds no control character, so it can never read as an option of
// the desktop opener or carry a line break into it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Fuzz_Support.h"
#include "os/OS_Process.h"
#include "platform/Platform_Layer.h"

namespace {

bool IsWellFormed(const std::string& url) {
    if (url.find('\\') != std::string::npos) return false;
    for (size_t at = url.find("//"); at != std::string::npos; at = url.find("//", at + 1))
        if (at == 0 || url[at - 1] != ':' || url.compare(at, 3, "///") == 0) return false;
    return true;
}

bool IsPassable(const std::string& url) {
    if (url.empty() || url.front() == '-') return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::Plant(argc, argv,
                       {{"http", "http:\\\\example.org\\\\a//b/c?q=1"},
                        {"mailto", "MAILTO:someone@example.org"},
                        {"file", "file:///tmp//save\\\\slot1.txt"},
                        {"option", "--help http://x"}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string url = OpenURL_Normalise(text);
    if (url.size() > size || !IsWellFormed(url) || OpenURL_Normalise(url) != url) std::abort();
    if (OS_IsOpenableURL(url) && !IsPassable(url)) std::abort();
    return 0;
}
