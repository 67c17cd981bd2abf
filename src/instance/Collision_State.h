// The collision module's state, shared by the tree upkeep and the collision stage.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "instance/Instance_Collision.h"
#include "instance/Instance_Core.h"

class RTree;

// An intrusive list of instances through one of their InstanceLink members.
struct CollisionList {
    explicit CollisionList(InstanceLink CInstance::*link) : member(link) {}

    // Moves the instance to the head, unlinking it first when it is a member.
    void PushFront(CInstance* instance);
    void Unlink(CInstance* instance);
    CInstance* PopFront();
    void Clear();

    CInstance* head = nullptr;
    InstanceLink CInstance::*member;
};

struct CollisionState {
    RTree* tree = nullptr;
    CollisionList dirty{&CInstance::m_bboxDirtyLink};        // BBoxDirtyList
    CollisionList check{&CInstance::m_collisionCheckLink};   // CollisionCheckList
    int32_t pass = 0;
    CollisionTreeHook hook = nullptr;
    std::vector<std::pair<CInstance*, CInstance*>> pairs;
};

CollisionState& Collision_State();
