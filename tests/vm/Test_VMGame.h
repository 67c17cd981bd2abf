// Bytecode games made and loaded as the runner loads them, without the test framework, so that
// the interpreter's tests and its benchmark share them: listings assembled by the writer into an
// image with scripts, read by the runner's own loader, the code objects bound to the interpreter.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Code_LinkInfo.h"
#include "writer/Writer_Assembler.h"

namespace vmtest {

// A game whose code units are `units` (unit 0 is the one run), and whose scripts are the units
// after it, script k being unit k + 1.
std::vector<uint8_t> Game(const std::vector<qxwriter::AssemblyUnit>& units, uint32_t version = 15);

// Loads the game through `link` (which must live as long as the game), with the builtins that
// `builtins` registers and the debug file when one is given; true when it loaded and its scripts
// were prepared. Runtime errors are captured from then on.
bool LoadGame(const std::vector<uint8_t>& image, GameCodeLinkInfo& link, void (*builtins)(),
              const std::vector<uint8_t>& debugInfo = {});

// Frees the code, scripts, builtins, variables and globals that a loaded game made.
void FreeGame();

}  // namespace vmtest
