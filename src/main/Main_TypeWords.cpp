// `typewords`: the runner with the game's compiled code and data image linked in.
#include "runner/Runner_Main.h"

int main(int argc, char** argv) { return Runner_Main(argc, argv, nullptr); }
