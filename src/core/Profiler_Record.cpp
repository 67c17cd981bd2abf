// The profiler's records for the remote debugger: the per-frame stream and the profile block.

#include "core/MemoryManager.h"
#include "core/Profiler_Core.h"
#include "data/Buffer_Core.h"

namespace {
// A stream nobody collects would grow without end; past this many entries it starts again.
constexpr int64_t kStreamLimit = int64_t(1) << 28;

// Kind 6 with id 21, key 0x60000015, becomes 600021.
uint32_t DebuggerKey(uint32_t key) { return (key >> 28) * 100000u + (key & 0x0FFFFFFF); }

void WriteS32(IBuffer* buffer, int64_t value) { buffer->Write(buffer_s32, BufferOperand::OfInteger(int32_t(value))); }
void WriteU32(IBuffer* buffer, uint64_t value) { buffer->Write(buffer_u32, BufferOperand::OfInteger(uint32_t(value))); }
// Divides as a double and narrows afterwards: 16667 microseconds go out as about 16.667.
void WriteMs(IBuffer* buffer, uint64_t micros) {
    buffer->Write(buffer_f32, BufferOperand::OfFloat(float(double(micros) / 1000.0)));
}
}  // namespace

void CProfiler::AppendFrameToStream(uint64_t frameTime) {
    int64_t needed = 3 * int64_t(m_nodeCount) + m_streamCount + 3;
    // Past the limit all uncollected frames are dropped together. The limit also keeps the byte
    // size below within 32 bits: 2^28 words of 4 bytes are 2^30 bytes.
    if (needed > kStreamLimit) {
        m_streamCount = 0;
        needed = 3 * int64_t(m_nodeCount) + 3;
    }
    if (m_streamCapacity < needed) {
        while (m_streamCapacity < needed) m_streamCapacity *= 2;
        m_stream = static_cast<int32_t*>(MM_Realloc(m_stream, uint32_t(size_t(m_streamCapacity) * sizeof(int32_t))));
    }
    int32_t* out = m_stream + m_streamCount;
    *out++ = int32_t(uint32_t(frameTime));
    *out++ = int32_t(uint32_t(m_lastStepTime));
    *out++ = m_nodeCount;
    if (m_nodeCount > 1) {
        // The third word of a node packs its links, the next sibling in the upper 16 bits and the
        // first child in the lower. A missing link, -1, shows as 0xFFFF, so sibling 3 with no
        // child gives 0x0003FFFF.
        for (int32_t k = 0; k < m_nodeCount; ++k) {
            ProfilerNode& node = m_nodes[k];
            *out++ = int32_t(DebuggerKey(node.key));
            *out++ = node.frameTime;
            node.frameTime = 0;
            *out++ = int32_t((uint32_t(node.nextSibling) & 0xFFFF) << 16 | (uint32_t(node.firstChild) & 0xFFFF));
        }
    }
    m_streamCount = int32_t(out - m_stream);
}

void CProfiler::WriteToBuffer(IBuffer* buffer) {
    // A Reset in mid-frame would throw away nodes that the open regions on the stack still refer
    // to by index.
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
                WriteU32(buffer, DebuggerKey(node.key));
                WriteU32(buffer, node.calls);
                WriteU32(buffer, node.totalTime);
                WriteS32(buffer, node.firstChild);
                WriteS32(buffer, node.nextSibling);
            }
        }
        if (m_streaming) {
            WriteU32(buffer, 1);
            buffer->WriteData(m_stream, int32_t(sizeof(int32_t)), m_streamCount);
            // Reset leaves m_streamCount alone, so it is cleared here; otherwise the next record
            // would send the same frames again.
            m_streamCount = 0;
        } else {
            WriteU32(buffer, 0);
        }
    }
    Reset();
}
