// The runner's compiled test game, built into this test program as well.
#include "runner/Test_LoopGame.cpp"
