// Data images the whole-runner benchmarks play, made with the image writer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Room.h"

// One empty room at the speed given: nothing but the runner's own frame and its pacing.
inline std::vector<uint8_t> Bench_EmptyRoomImage(const std::string& roomName, int32_t speed) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::RoomInfo room;
    room.name = roomName;
    room.speed = speed;
    qxwriter::AddRoomChunk(writer, {room}, header.version);
    writer.AddStringChunk();
    return writer.Build();
}
