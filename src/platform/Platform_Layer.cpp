#include "platform/Platform_Layer.h"

#include <charconv>

#include "core/Digest_Text.h"
#include "data/DS_Map.h"
#include "image/Image_Data.h"
#include "os/OS_System.h"
#include "platform/Achievement_Cache.h"

namespace {
constexpr double kDefaultDpi = 96;

// The leading number of a text and what follows it; none when it does not start with a digit.
bool TakeNumber(std::string_view& text, int32_t& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc()) return false;
    text.remove_prefix(size_t(end - text.data()));
    return true;
}

double DisplayDpi(bool horizontal) {
    float x = 0, y = 0;
    if (!OS_DisplayDpi(x, y)) return kDefaultDpi;
    return horizontal ? x : y;
}
}  // namespace

double Platform_VersionFromRelease(std::string_view release) {
    int32_t major = 0, minor = 0;
    if (!TakeNumber(release, major) || release.empty() || release.front() != '.') return -1;
    release.remove_prefix(1);
    if (!TakeNumber(release, minor)) return -1;
    return double(major) * 65536 + minor;
}

double Platform_GetOSVersion() {
    const std::optional<std::string> release = OS_KernelRelease();
    return release ? Platform_VersionFromRelease(*release) : -1;
}

double Platform_GetDisplayWidth() { return Runner_Image().header.width; }
double Platform_GetDisplayHeight() { return Runner_Image().header.height; }
double Platform_GetDevice() { return -1; }
double Platform_GetCPUDetails() { return 0; }

double Platform_GetDpiX() { return DisplayDpi(true); }
double Platform_GetDpiY() { return DisplayDpi(false); }

int32_t Platform_GetInfoMap() { return DS_CreateMapFromPairs(nullptr, 0); }

std::string Platform_GetMachineId() {
    const std::string machine = OS_MachineId();
    if (machine.empty()) return "NOT SUPPORTED";
    const std::string mixed = machine + ":" + std::to_string(Runner_Image().header.gameId);
    return Sha1_HexOfBytes(mixed.data(), mixed.size());
}

void Platform_Update() {}
void Platform_Finalise() {}
void Platform_AddConstants() {}
void Platform_AchievementsInit() { Achievements_SetAvailable(false); }
