// A "ROOM" chunk for test images, in the record layout the room reader takes: per room its name,
// caption, size, speed, persistence, colours, creation code and instance records. The lists the
// runner does not read yet (backgrounds, views, tiles, layers) are left empty.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "writer/Writer_Image.h"

namespace looptest {

struct RoomInstanceSpec {
    int32_t x = 0, y = 0;
    int32_t object = 0;
    int32_t id = 0;
    int32_t creationCode = -1;
};

struct RoomSpec {
    std::string name;
    int32_t width = 640, height = 480;
    int32_t speed = 30;
    bool persistent = false;
    int32_t creationCode = -1;
    std::vector<RoomInstanceSpec> instances;
};

inline void AddRoomChunk(qxwriter::ImageWriter& image, const std::vector<RoomSpec>& rooms) {
    qxwriter::ChunkBody& body = image.AddChunk("ROOM");
    std::vector<qxwriter::Label> records;
    body.U32(uint32_t(rooms.size()));
    for (size_t i = 0; i < rooms.size(); ++i) {
        records.push_back(image.NewLabel());
        body.Ref(records.back());
    }
    for (size_t i = 0; i < rooms.size(); ++i) {
        const RoomSpec& room = rooms[i];
        const qxwriter::Label list = image.NewLabel();
        body.Mark(records[i]);
        body.StringRef(room.name);
        body.NoString();
        body.I32(room.width);
        body.I32(room.height);
        body.I32(room.speed);
        body.U32(room.persistent ? 1 : 0);
        body.U32(0xC0C0C0);
        body.U32(1);
        body.I32(room.creationCode);
        body.U16(0);
        body.I16(1);
        body.U32(0);  // backgrounds
        body.U32(0);  // views
        body.Ref(list);
        body.U32(0);  // tiles
        for (int word = 0; word < 5; ++word) body.U32(0);
        for (int word = 0; word < 3; ++word) body.F32(0);
        body.Mark(list);
        std::vector<qxwriter::Label> entries;
        body.U32(uint32_t(room.instances.size()));
        for (size_t k = 0; k < room.instances.size(); ++k) {
            entries.push_back(image.NewLabel());
            body.Ref(entries.back());
        }
        for (size_t k = 0; k < room.instances.size(); ++k) {
            const RoomInstanceSpec& instance = room.instances[k];
            body.Mark(entries[k]);
            body.I32(instance.x);
            body.I32(instance.y);
            body.I32(instance.object);
            body.I32(instance.id);
            body.I32(instance.creationCode);
            body.F32(1);
            body.F32(1);
            body.U32(0xFFFFFFFF);
            body.F32(0);
        }
    }
}

}  // namespace looptest
