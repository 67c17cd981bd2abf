/*
 * Supplies two items for status replies: a memory figure fitted into 32 bits and the console text
 * gathered so far.
 */
#include "net/Debug_ReadStatus.h"

#include <string>

#include "core/Debug_Console.h"
#include "core/MemoryManager.h"
#include "data/Buffer_Core.h"
#include "net/Debug_Link.h"
#include "net/Debug_Values.h"
#include "net/Debug_Wire.h"

uint32_t Debug_MemoryInUse(const DebugReply& reply) {
    // Arrays only the debugger's handles still hold are not the game's: they go first.
    Debug_SweepHandles();
    const uint64_t total = MemoryManager_BytesInUse();
    const IBuffer* buffer = reply.Buffer();
    // The buffer's whole size is subtracted, not just the bytes written up to the cursor.
    const uint64_t own = buffer ? uint64_t(buffer->m_size > 0 ? buffer->m_size : 0) : 0;
    const uint64_t game = total > own ? total - own : 0;
    // Clamped, because a plain cast would show 5 GiB as 1 GiB.
    return game > UINT32_MAX ? UINT32_MAX : uint32_t(game);
}

void Debug_WriteConsoleOutput(DebugReply& reply) {
    // Taken before the option is tested, so unforwarded text is dropped too.
    const std::string console = Debug_TakeConsoleOutput();
    reply.Text(Debug_Options().consoleForwarding ? console.c_str() : "");
}
