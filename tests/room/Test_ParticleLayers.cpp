// Particle systems on the current room's layers in the layer format, through the hooks the room
// installs: an element on a dynamic layer of the system's depth, moved with the depth, taken off
// by a reset, a destruction and the room's end, and given back at the next room's entry.
#include <gtest/gtest.h>

#include "assets/Particle_Main.h"
#include "room/Layer_ParticleHooks.h"
#include "room/Test_LayerSupport.h"

namespace {

class ParticleLayers : public roomtest::LayerTest {
protected:
    ParticleLayers() {
        Particle_FreeAll();
        Layer_InstallParticleHooks();
        previous_ = World_Current;
        World_Current = &room_;
    }
    ~ParticleLayers() override {
        Particle_FreeAll();
        World_Current = previous_;
        Particle_InstallRoomHooks({});
    }
    // The depth of the layer holding the system's element; nullopt without one.
    std::optional<int32_t> ElementDepth(int32_t system) {
        CLayer* layer = nullptr;
        auto* element = static_cast<CLayerParticleElement*>(
            Layer_FindElement(&room_, ParticleSystem_ElementId(system), &layer));
        if (!element || !layer) return std::nullopt;
        EXPECT_EQ(element->system, system);
        EXPECT_TRUE(layer->dynamic);
        return layer->depth;
    }
    InstanceWorld* previous_ = nullptr;
};

TEST_F(ParticleLayers, ASystemsElementFollowsItsDepthAndLeavesWithAReset) {
    const int32_t ps = Particle_SystemCreate();
    EXPECT_EQ(ElementDepth(ps), 0);
    ParticleSystem_SetDepth(ps, -40.7f);
    EXPECT_EQ(ElementDepth(ps), -40);
    EXPECT_EQ(roomtest::Order(room_).size(), 1u) << "the emptied dynamic layer went";
    ParticleSystem_Reset(ps);
    EXPECT_EQ(ParticleSystem_ElementId(ps), -1);
    EXPECT_TRUE(roomtest::Order(room_).empty());
    const int32_t other = Particle_SystemCreate();
    ASSERT_TRUE(ElementDepth(other));
    ParticleSystem_Destroy(other);
    EXPECT_TRUE(roomtest::Order(room_).empty());
}

TEST_F(ParticleLayers, RoomEndTakesEveryElementOffAndEntryGivesThemBack) {
    const int32_t a = Particle_SystemCreate(), b = Particle_SystemCreate();
    ParticleSystem_SetDepth(b, 25);
    ParticleSystem_DetachLayers();
    EXPECT_EQ(ParticleSystem_ElementId(a), -1);
    EXPECT_EQ(ParticleSystem_ElementId(b), -1);
    EXPECT_TRUE(roomtest::Order(room_).empty());
    ParticleSystem_AttachLayers();
    EXPECT_EQ(ElementDepth(a), 0);
    EXPECT_EQ(ElementDepth(b), 25);
}

TEST_F(ParticleLayers, LegacyRoomsGiveNoElementsAndNoRoomGivesNone) {
    Layers_InUse = false;
    const int32_t ps = Particle_SystemCreate();
    ParticleSystem_SetDepth(ps, 10);
    EXPECT_EQ(ParticleSystem_ElementId(ps), -1);
    Layers_InUse = true;
    World_Current = nullptr;
    ParticleSystem_AttachLayers();
    EXPECT_EQ(ParticleSystem_ElementId(ps), -1);
    EXPECT_EQ(Particle_RoomHooks().roomSpeed(), 0);
    World_Current = &room_;
    room_.speed = 45;
    EXPECT_EQ(Particle_RoomHooks().roomSpeed(), 45);
}

}  // namespace
