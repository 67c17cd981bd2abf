// Game images for tests that need the runner to know a header (display name, info flags).
#pragma once
#include <cstdint>
#include <string>

namespace qxtest {

// Writes a game file at `path` holding only a header and a string pool, and loads its header as
// start-up does. False when the load fails.
bool LoadHeaderImage(const std::string& path, const std::string& displayName, uint32_t infoFlags = 0);

}  // namespace qxtest
