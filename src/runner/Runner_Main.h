// The runner's entry, shared by `runner` (no link record) and `typewords` (the game linked in).
#pragma once

struct GameCodeLinkInfo;

int Runner_Main(int argc, char** argv, const GameCodeLinkInfo* link);
