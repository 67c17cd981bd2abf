// What the runner uses of physics: a room's world, an instance's body, the fixture definitions
// bodies are made from, and the frame's contacts.
#pragma once
#include "physics/Physics_World.h"
#include "physics/Physics_Scene.h"
