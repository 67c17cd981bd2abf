// The runner in-process as its entry runs it, shared by the tests and the benchmarks (nothing here
// needs the test framework): a link record that hands over an image and its compiled routines,
// the tables, start-up steps and first room, frames without the frame wait, and the end of the
// game with every module shut down and reset.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CompiledFunctionEntry;
struct GameCodeLinkInfo;

namespace looptest {

// The image and its `count` routines, with no variable or builtin references; the image must
// outlive the record.
GameCodeLinkInfo LinkRecord(const std::vector<uint8_t>& image, const CompiledFunctionEntry* functions, int32_t count);

// False when start-up stopped early.
bool StartRunner(const std::string& commandLine, const GameCodeLinkInfo* link);
// How many frames ran while the game ran.
int32_t RunFrames(int32_t count);
void StopRunner();

// A stand-in sprite of one square frame, `size` pixels a side, whose box is the whole frame; its
// index.
int32_t AddBoxSprite(int32_t size);

}  // namespace looptest
