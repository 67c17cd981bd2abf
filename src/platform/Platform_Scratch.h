// A blank instance that stands as self and other for code the platform runs outside any event
// (extension initialisation and finalisation, deferred script calls), so that the code never
// meets a missing instance. It belongs to no room and no object's list.
#pragma once
#include <memory>

#include "instance/Instance_Core.h"

class ScratchInstance {
public:
    ScratchInstance() : instance_(std::make_unique<CInstance>(0.0f, 0.0f, 0, 0, false)) {}
    CInstance* Get() const { return instance_.get(); }

private:
    std::unique_ptr<CInstance> instance_;
};
