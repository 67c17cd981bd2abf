// The gamepad events a test receives in place of the asynchronous list: each posted map read back
// into its event type and pad index, and destroyed.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/DS_Map.h"

namespace gamepadtest {

struct Posted {
    std::string type;
    double pad;
};
inline std::vector<Posted> g_posted;

inline void RecordEvent(int32_t index, int32_t kind) {
    EXPECT_EQ(kind, 75);
    Posted posted{"?", -999};
    const CDS_Map* map = DS_GetMap(index);
    for (const DS_MapNode* node = map ? map->First() : nullptr; node; node = map->Next(node)) {
        const char* key = node->value.key.GetText();
        if (key && std::strcmp(key, "event_type") == 0) posted.type = node->value.value.GetText();
        if (key && std::strcmp(key, "pad_index") == 0) posted.pad = node->value.value.real;
    }
    g_posted.push_back(posted);
    DS_MapDestroy(index);
}

}  // namespace gamepadtest
