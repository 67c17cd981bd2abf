// The "ROOM" chunk of the loop tests' images: per room its name, size, speed, persistence,
// creation code and the instances it creates, written by the image writer.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Room.h"

namespace looptest {

// One instance as the room chunk stores it: the object and the creation code are indices here, not
// names, and a code of -1 means none.
struct RoomInstanceSpec {
    int32_t x = 0, y = 0;
    int32_t object = 0;
    int32_t id = 0;
    int32_t creationCode = -1;
};

// The indexed form of a room, with defaults that let a test set only the fields it cares about.
struct RoomSpec {
    std::string name;
    int32_t width = 640, height = 480;
    int32_t speed = 30;
    bool persistent = false;
    int32_t creationCode = -1;
    std::vector<RoomInstanceSpec> instances;
    uint16_t flags = 0;  // bit 0 views enabled
    std::vector<qxwriter::RoomViewInfo> views;
    bool layerFormat = false;
    std::vector<qxwriter::RoomLayerInfo> layers;
};

// Entry i of `rooms` becomes room i of the chunk. The default version is that of a default header,
// so a caller whose header has another version must pass that one, or the chunk and the header
// will disagree.
inline void AddRoomChunk(qxwriter::ImageWriter& image, const std::vector<RoomSpec>& rooms,
                         uint8_t version = qxwriter::HeaderInfo().version) {
    // The writer takes optional entries; each one is filled here, so the room indices have no
    // gaps.
    std::vector<std::optional<qxwriter::RoomInfo>> infos;
    for (const RoomSpec& room : rooms) {
        qxwriter::RoomInfo info;
        info.name = room.name;
        info.width = room.width;
        info.height = room.height;
        info.speed = room.speed;
        info.persistent = room.persistent;
        info.creationCode = room.creationCode;
        info.flags = room.flags;
        info.views = room.views;
        // Passed on separately from the layers: filling `layers` does not turn the layer format
        // on.
        info.layerFormat = room.layerFormat;
        info.layers = room.layers;
        for (const RoomInstanceSpec& instance : room.instances) {
            qxwriter::RoomInstanceInfo record;
            record.x = instance.x;
            record.y = instance.y;
            record.object = instance.object;
            record.id = instance.id;
            record.creationCode = instance.creationCode;
            info.instances.push_back(record);
        }
        infos.push_back(info);
    }
    qxwriter::AddRoomChunk(image, infos, version);
}

}  // namespace looptest
