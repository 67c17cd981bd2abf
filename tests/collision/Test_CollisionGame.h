// A compiled game for the collision-stage tests, started in-process: objects whose collision
// events log "<object>><other object> <self id> <other id>", an empty first room the test fills
// with 16-pixel instances, and the options chunk's collision-tree flag as the test asks.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CInstance;

namespace collisiontest {

struct GameObject {
    std::string name;
    std::vector<int32_t> collidesWith;  // object indices with a collision event
    bool solid = false;
    int32_t parent = -100;  // -100: none
};

class CollisionGame {
public:
    CollisionGame(std::vector<GameObject> objects, bool tree);
    // Ends the game, shuts the runner down and resets every module.
    ~CollisionGame();
    CollisionGame(const CollisionGame&) = delete;
    CollisionGame& operator=(const CollisionGame&) = delete;

    bool Started() const { return started_; }
    // A new instance made by the room, drawn with a 16-pixel square sprite.
    CInstance* Make(int32_t object, float x, float y);
    // The events run since the last Take.
    std::vector<std::string> TakeLog();
    // Runs after every collision event is logged, as the event's code would.
    void OnEvent(std::function<void(CInstance* self, CInstance* other)> hook);
    // Runs frames without the frame wait.
    void Frames(int32_t count);

private:
    std::vector<uint8_t> image_;
    bool started_ = false;
    int32_t sprite_ = -1;
};

}  // namespace collisiontest
