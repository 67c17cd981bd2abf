// STAND-IN for the Steam layer's modules; see Steam_Modules.h.
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/Steam_Callbacks.h"
#include "platform/Steam_Modules.h"

namespace {

using CallbackList = std::vector<std::unique_ptr<Steam_Callback>>;

// The stand-ins know no result structures, so they expect none.
CallbackList RegisterIds(std::initializer_list<int32_t> ids) {
    CallbackList list;
    for (int32_t id : ids) list.push_back(std::make_unique<Steam_Callback>(id, 0, [](const void*) {}));
    return list;
}

// Each module's objects, from its start to its stop.
CallbackList g_ugc;

}  // namespace

void Steam_UGC_Init() { g_ugc = RegisterIds({1321, 1322, 3405}); }
void Steam_UGC_Shutdown() { g_ugc.clear(); }
