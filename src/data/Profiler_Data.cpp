// The profiler's ties to the save area and to buffers: its start-up from the options, and the
// profile record the remote debugger collects.

#include "data/Profiler_Data.h"

#include <cstring>

#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"
#include "data/Buffer_Core.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"

namespace {
// A file named without a folder is the game's own output and belongs in its save area; a
// name with a folder was chosen on the command line and is taken as given.
std::string DumpPathFor(const char* name) {
    if (std::strpbrk(name, "/\\")) return name;
    return LoadSave_GetSavePrePend() + name;
}

// A report in the save area goes through the file layer, which makes the save folder on a fresh
// run and replaces the report whole.
bool WriteDump(const std::string& path, const std::string& report) {
    const std::string save = LoadSave_GetSavePrePend();
    if (save.empty() || path.compare(0, save.size(), save) != 0) return Profiler_WriteReportAt(path, report);
    return LoadSave_WriteFile(path.c_str(), report.data(), int32_t(report.size()));
}

void WriteS32(IBuffer* buffer, int64_t value) { buffer->Write(buffer_s32, BufferOperand::OfInteger(int32_t(value))); }
void WriteU32(IBuffer* buffer, uint64_t value) { buffer->Write(buffer_u32, BufferOperand::OfInteger(uint32_t(value))); }
void WriteMs(IBuffer* buffer, uint64_t micros) {
    buffer->Write(buffer_f32, BufferOperand::OfFloat(float(double(micros) / 1000.0)));
}
}  // namespace

void CProfiler::WriteToBuffer(IBuffer* buffer) {
    if (m_inFrame) {
        WriteS32(buffer, 0);
        return;
    }
    if (m_frameCount == 0) {
        WriteS32(buffer, 0);
    } else {
        WriteS32(buffer, m_frameCount);
        WriteMs(buffer, m_totalFrameTime);
        WriteMs(buffer, m_totalStepTime);
        WriteMs(buffer, m_totalBetweenFrames);
        WriteS32(buffer, m_nodeCount);
        if (m_nodeCount > 1) {
            for (int32_t k = 0; k < m_nodeCount; ++k) {
                const ProfilerNode& node = m_nodes[k];
                WriteU32(buffer, Profiler_DebuggerKey(node.key));
                WriteU32(buffer, node.calls);
                WriteU32(buffer, node.totalTime);
                WriteS32(buffer, node.firstChild);
                WriteS32(buffer, node.nextSibling);
            }
        }
        if (m_streaming) {
            WriteU32(buffer, 1);
            buffer->WriteData(m_stream, int32_t(sizeof(int32_t)), m_streamCount);
            m_streamCount = 0;
        } else {
            WriteU32(buffer, 0);
        }
    }
    Reset();
}

void Profiler_Init(bool waitForDebugger, const char* gameName) {
    Profiler_SetReportWriter(WriteDump);
    if (waitForDebugger) {
        g_Profiler.Start(nullptr, 0);
    } else if (!g_Options.profileDumpFile.empty()) {
        g_Profiler.Start(DumpPathFor(g_Options.profileDumpFile.c_str()).c_str(), g_Options.profileDumpSeconds);
    }
    g_Profiler.SetGameName(gameName ? gameName : "");
}
