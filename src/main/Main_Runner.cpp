// `runner`: plays "data.win" beside it or the file named by -game.
#include "runner/Runner_Main.h"

int main(int argc, char** argv) { return Runner_Main(argc, argv, nullptr); }
