#include "platform/Platform_Layer.h"

#include <charconv>
#include <string>

#include "core/Digest_Text.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "image/Image_Data.h"
#include "os/OS_System.h"
#include "platform/Achievement_Cache.h"
#include "render/GR_Display.h"
#include "render/GR_Window.h"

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

// The window's drawing size; the size the game header asks for while there is no window.
double Platform_GetDisplayWidth() {
    return GR_Window_Exists() ? GR_Window_GetWidth() : Runner_Image().header.width;
}
double Platform_GetDisplayHeight() {
    return GR_Window_Exists() ? GR_Window_GetHeight() : Runner_Image().header.height;
}
double Platform_GetDevice() { return -1; }
double Platform_GetCPUDetails() { return 0; }

double Platform_GetDpiX() { return DisplayDpi(true); }
double Platform_GetDpiY() { return DisplayDpi(false); }

// Five entries per adapter. The graphics layer has no driver version or device identifier to
// give, so those are 0 and the zero identifier, in the form scripts parse.
int32_t Platform_GetInfoMap() {
    const int32_t index = DS_CreateMapFromPairs(nullptr, 0);
    CDS_Map* map = DS_GetMap(index);
    for (size_t i = 0; map && i < g_Adapters.size(); ++i) {
        const AdapterInfo& adapter = g_Adapters[i];
        const std::string prefix = "video_adapter_" + std::to_string(i) + "_";
        map->AddPair((prefix + "name").c_str(), 0, adapter.description);
        map->AddPair((prefix + "device_name").c_str(), 0, adapter.deviceName);
        map->AddPair((prefix + "driver_version_high").c_str(), 0, nullptr);
        map->AddPair((prefix + "driver_version_low").c_str(), 0, nullptr);
        map->AddPair((prefix + "device_identifier").c_str(), 0, "{00000000-0000-0000-0000-000000000000}");
    }
    return index;
}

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
