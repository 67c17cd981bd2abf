// The text report of "-profiledump": every region merged by key, largest total time first.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Format_Number.h"
#include "core/Profiler_Core.h"
#include "core/Value_Convert.h"

namespace {
constexpr size_t kLineLimit = 1022;

// Indexed by ProfilerRunnerRegion, so the order has to follow that enum. A name left out would
// shift the later ones and leave a null at the end.
constexpr const char* kRegionNames[PROFILE_RUNNER_REGION_COUNT] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision",
    "HandleStep", "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists",
    "HandleAlarm", "HandleMouse", "HandleOther", "ParticleSystem_UpdateAll",
    "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process",
    "RoomSpeedSync", "DoAStep", "RoundTrip", "ProfileCode",
    "TickDebugger", "Start_Frame", "End_Frame",
};

// The report names the platform by its code; this runner's platform code is 0.
constexpr int32_t kPlatformCode = 0;
constexpr const char* kPlatformNames[] = {"Win32", "MacOSX", "PSP", "iOS", "Android"};

const char* PlatformName(int32_t code) {
    constexpr int32_t count = int32_t(std::size(kPlatformNames));
    return code >= 0 && code < count ? kPlatformNames[code] : "?";
}

ProfilerCodeNameSource g_codeNameSource = nullptr;
ProfilerReportWriter g_reportWriter = Profiler_WriteReportAt;

struct ReportRecord {
    uint32_t key;
    uint64_t calls;
    uint64_t time;
};

// A region reached along several paths is one line of the report.
std::vector<ReportRecord> MergedRecords(const ProfilerNode* nodes, int32_t count) {
    std::vector<ReportRecord> records;
    // Starts at 1 to leave out the root, whose key 0 would otherwise read as builtin 0.
    for (int32_t k = 1; k < count; ++k) records.push_back({nodes[k].key, nodes[k].calls, nodes[k].totalTime});
    std::sort(records.begin(), records.end(),
              [](const ReportRecord& a, const ReportRecord& b) { return a.key < b.key; });
    std::vector<ReportRecord> merged;
    for (const ReportRecord& r : records) {
        // Comparing with the last merged record is enough because the sort has put equal keys side
        // by side. Two nodes of one key with 3 calls in 40 microseconds and 2 calls in 10 become
        // one record of 5 calls in 50.
        if (!merged.empty() && merged.back().key == r.key) {
            merged.back().calls += r.calls;
            merged.back().time += r.time;
        } else {
            merged.push_back(r);
        }
    }
    // The stable sort leaves regions with equal times in ascending key order.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const ReportRecord& a, const ReportRecord& b) { return a.time > b.time; });
    return merged;
}

// Averages over no frames or no calls are 0 rather than a division by zero.
double Per(double amount, double count) { return count > 0 ? amount / count : 0.0; }
}  // namespace

const char* Profiler_RegionName(uint32_t id) { return id < PROFILE_RUNNER_REGION_COUNT ? kRegionNames[id] : nullptr; }

void Profiler_SetCodeNameSource(ProfilerCodeNameSource source) { g_codeNameSource = source; }

void Profiler_SetReportWriter(ProfilerReportWriter writer) { g_reportWriter = writer ? writer : Profiler_WriteReportAt; }

bool Profiler_WriteReportAt(const std::string& path, const std::string& report) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    const bool written = std::fwrite(report.data(), 1, report.size(), file) == report.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered data may fail to reach the file only then.
    return std::fclose(file) == 0 && written;
}

void Profiler_WriteLine(std::string& report, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = Format_VPrintf(format, args);
    va_end(args);
    // Cut before the newline is added, so that an overlong line still ends properly.
    if (line.size() > kLineLimit) line.resize(kLineLimit);
    report += line;
    report += '\n';
}

// Splits the key back into kind and id: 0x60000015 gives "[DoAStep]". An id outside its table, or
// a code index whose name is empty, falls through to "<?>".
std::string CProfiler::RecordName(uint32_t key) {
    const uint32_t kind = key >> 28;
    const uint32_t id = key & 0x0FFFFFFF;
    if (kind == PROFILE_KIND_RUNNER && Profiler_RegionName(id)) return std::string("[") + Profiler_RegionName(id) + "]";
    if (kind == PROFILE_KIND_CODE && id < m_codeNames.size() && !m_codeNames[id].empty()) return m_codeNames[id];
    if (kind == PROFILE_KIND_BUILTIN && id < uint32_t(Code_Function_Table().count)) {
        return Code_Function_Table().entries[id].name;
    }
    return "<?>";
}

void CProfiler::DumpToFile() {
    // The names are copied before ReportText runs, because RecordName looks them up in
    // m_codeNames. They are gathered once, so code objects that appear later stay unnamed until
    // Free clears the flag. Without a source the flag stays false and the next dump tries again.
    if (!m_codeNamesBuilt && g_codeNameSource) {
        for (const ProfilerCodeName& code : g_codeNameSource()) {
            if (code.index < 0 || !code.name) continue;
            // Indices may arrive in any order and with gaps; the gaps stay empty strings, which
            // RecordName treats as unnamed.
            if (size_t(code.index) >= m_codeNames.size()) m_codeNames.resize(size_t(code.index) + 1);
            m_codeNames[size_t(code.index)] = code.name;
        }
        m_codeNamesBuilt = true;
    }
    dbg_printf("Dumping profile data to %s\n", m_dumpPath.c_str());
    if (!g_reportWriter(m_dumpPath, ReportText())) dbg_printf("...FAILED to open file\n");
}

// Averages cover everything since the last Reset, as dumping clears no counters. A region's time
// includes the regions nested in it, so the lines overlap and can add up to more than the frame
// total.
std::string CProfiler::ReportText() {
    const double frames = m_frameCount;
    const double frameMs = double(m_totalFrameTime) / 1000.0;
    const double stepMs = double(m_totalStepTime) / 1000.0;
    std::string report;
    // The format's own "\n" and the one Profiler_WriteLine appends leave a blank line under the
    // title.
    Profiler_WriteLine(report, "%s (%s)\n", m_gameName.c_str(), PlatformName(kPlatformCode));
    Profiler_WriteLine(report, "%-30s %d", "Frame Count:", m_frameCount);
    Profiler_WriteLine(report, "%-30s %d", "Frame total ms:", Value_RealToInt32(frameMs));
    Profiler_WriteLine(report, "%-30s %.2f", "Average frame time(ms):", Per(frameMs, frames));
    Profiler_WriteLine(report, "%-30s %.2f", "Average step time(ms):", Per(stepMs, frames));
    Profiler_WriteLine(report, "%s", "");
    Profiler_WriteLine(report, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const ReportRecord& r : MergedRecords(m_nodes, m_nodeCount)) {
        const double time = double(r.time);
        // Times are in microseconds, hence the factor 0.001. A region with 12000 microseconds and
        // 240 calls over 60 frames prints 0.200 ms per frame, 0.050 ms per call and 4.000 calls
        // per frame.
        Profiler_WriteLine(report, "%-50s %-12.3f %-12.3f %.3f", RecordName(r.key).c_str(), Per(time, frames) * 0.001,
                           Per(time, double(r.calls)) * 0.001, Per(double(r.calls), frames));
    }
    return report;
}
