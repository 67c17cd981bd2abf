// The runner tests' in-process game, built into this program too: the asynchronous stage is
// tested through whole frames of a real game.
#include "runner/Test_LoopGame.cpp"  // NOLINT(bugprone-suspicious-include)
