#include "runner/Runner_PlatformHooks.h"

#include <utility>

#include "platform/External_Callbacks.h"
#include "runner/Async_Requests.h"

namespace {

// Any thread: the pairs become a map on the main thread just before the event.
void PostLibraryResult(int32_t subtype, std::vector<ExternalPair> pairs) {
    std::vector<AsyncPair> members;
    members.reserve(pairs.size());
    for (ExternalPair& pair : pairs) members.push_back({std::move(pair.key), pair.real, std::move(pair.text)});
    Async_PostResult(subtype, std::move(members));
}

}  // namespace

void Runner_InstallPlatformHooks() {
    ExternalCallbacks_SetPoster(PostLibraryResult);
}
