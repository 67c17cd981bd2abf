// Sprites fetched from a loopback URL through whole frames of a compiled test game: the index at
// once and an empty sprite, then the image-loaded event with its map and the picture cut into
// frames; a missing picture and undecodable bytes still give their events and leave the sprite
// as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "assets/Sprite_Table.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_HttpServer.h"
#include "common/Test_LoopGame.h"
#include "core/Async_EventKind.h"
#include "data/DS_Map.h"
#include "instance/Event_Perform.h"
#include "render/Test_ImageFixtures.h"
#include "runner/Async_Requests.h"

namespace {

using namespace looptest;
using calltest::Call;
using calltest::Num;
using calltest::Str;
using Members = std::map<std::string, std::string>;

Members MapMembers(int32_t index) {
    Members members;
    if (const CDS_Map* map = DS_GetMap(index)) {
        for (const DS_MapNode* node = map->First(); node; node = map->Next(node)) {
            const ScriptValue& value = node->value.value;
            members[node->value.key.GetText()] = value.Kind() == VALUE_STRING ? (value.GetText() ? value.GetText() : "")
                                                                              : std::to_string(int64_t(value.real));
        }
    }
    return members;
}

class HttpSprites : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "*", 1);
        GameSpec spec;
        spec.objects = {{"obj_a", {{ev_other, ASYNC_IMAGE_LOADED}}}};
        RoomSpecNamed room;
        room.name = "room0";
        room.instances = {{0, 0, "obj_a", 100001}};
        spec.rooms = {room};
        game_ = std::make_unique<LoopGame>(spec);
        game_->On("obj_a_7_60", [this](CInstance*, CInstance*) { seen_.push_back(MapMembers(Async_LoadMap())); });
        ASSERT_TRUE(game_->Start());
    }
    // Runs frames until an image-loaded event arrives; its map.
    Members NextEvent() {
        for (int i = 0; i < 2000 && seen_.empty(); ++i) {
            game_->Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (seen_.empty()) return {};
        Members first = seen_.front();
        seen_.erase(seen_.begin());
        return first;
    }
    std::unique_ptr<LoopGame> game_;
    std::vector<Members> seen_;
};

TEST_F(HttpSprites, APictureArrivesWithTheImageLoadedEvent) {
    const imagefixture::Bytes png = imagefixture::EncodeRgbaPng(30, 10, std::vector<uint32_t>(300, 0xFF00FF00u));
    httptest::Server server([&](const httptest::Request& r) {
        if (r.target == "/strip.png") return httptest::Response(200, std::string(png.begin(), png.end()));
        if (r.target == "/junk.png") return httptest::Response(200, "not a picture");
        return httptest::Response(404, "");
    });

    const std::string url = server.Url("/strip.png");
    const int32_t index =
        int32_t(Call("sprite_add", {Str(url.c_str()), Num(3), Num(0), Num(0), Num(4), Num(5)}).Real());
    ASSERT_TRUE(Sprite_IsValid(index));
    EXPECT_EQ(Sprite_Get(index)->m_numb, 0) << "empty until the picture arrives";
    EXPECT_EQ(NextEvent(), (Members{{"filename", url}, {"id", std::to_string(index)}, {"http_status", "200"},
                                    {"status", "0"}}));
    const CSprite& sprite = *Sprite_Get(index);
    EXPECT_EQ(sprite.m_numb, 3);
    EXPECT_EQ(sprite.m_width, 10);
    EXPECT_EQ(sprite.m_xOrigin, 4);
    EXPECT_EQ(sprite.m_yOrigin, 5);
    EXPECT_EQ(sprite.FrameBitmaps()[2].GetPixels().pixels[0], 0xFF00FF00u);

    // A replace answers 0 at once; a missing picture leaves the frames as they were.
    const std::string gone = server.Url("/gone.png");
    EXPECT_EQ(Call("sprite_replace", {Num(index), Str(gone.c_str()), Num(1), Num(0), Num(0), Num(0), Num(0)}).Real(),
              0);
    const Members missing = NextEvent();
    EXPECT_EQ(missing.at("http_status"), "404");
    EXPECT_EQ(missing.at("status"), "-1");
    EXPECT_EQ(missing.at("id"), std::to_string(index));
    EXPECT_EQ(sprite.m_numb, 3);

    // Bytes no decoder takes: the event says data arrived; the console says the rest.
    const std::string junk = server.Url("/junk.png");
    Call("sprite_replace", {Num(index), Str(junk.c_str()), Num(1), Num(0), Num(0), Num(0), Num(0)});
    const Members undecoded = NextEvent();
    EXPECT_EQ(undecoded.at("status"), "0");
    EXPECT_EQ(sprite.m_numb, 3);
    EXPECT_NE(game_->Console().find("Failed to decode data in Sprite_Add " + junk), std::string::npos);
}

}  // namespace
