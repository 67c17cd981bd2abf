// Read commands on the game's data: watches (10, Debug_Watch.cpp), ds dumps (13), buffers (16),
// a ds element written (17) and surface or texture pixels (18).
//
// Each reads its fields within the request and stops at the first that is missing; the link then
// sends nothing. A forged entry count therefore ends where the request's bytes end.
#pragma once
#include <cstdint>

class DebugReply;
class DebugRequest;

// ds kinds as the debugger numbers them (not the script's ds_type_* numbers).
enum DebugDSKind : uint32_t {
    DEBUG_DS_LIST = 0,
    DEBUG_DS_MAP = 1,
    DEBUG_DS_STACK = 2,
    DEBUG_DS_QUEUE = 3,
    DEBUG_DS_PRIORITY = 4,
    DEBUG_DS_GRID = 5,
};

// Windows of the dumps: items of a kind 0-4 structure, cells of a whole grid, bytes of a page.
constexpr int32_t DEBUG_DS_WINDOW = 50;
constexpr int32_t DEBUG_GRID_WINDOW = 400;
constexpr int32_t DEBUG_BUFFER_PAGE = 1024;

void Debug_CmdWatches(DebugReply& reply, DebugRequest& request);
void Debug_CmdDSDump(DebugReply& reply, DebugRequest& request);
void Debug_CmdBuffers(DebugReply& reply, DebugRequest& request);
void Debug_CmdSetDSElement(DebugReply& reply, DebugRequest& request);
void Debug_CmdImages(DebugReply& reply, DebugRequest& request);
