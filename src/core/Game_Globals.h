// The game's globals that start-up resets and the builtin variables read and write: score, lives,
// health, their displays and captions, the cursor sprite and the game id. The record sits here,
// below the runner, because the action builtins and room drawing read it too.
#pragma once
#include <cstdint>

struct ScriptString;

struct RunnerGlobals {
    double score = 0;
    bool showScore = true;
    bool showScoreSet = false;  // show_score was written by the game
    double lives = -1;
    bool showLives = false;
    double health = 100;
    bool showHealth = false;
    int32_t cursorSprite = -1;
    int32_t gameId = 0;
    int64_t startTime = 0;  // seconds since 1970 when the image was found
    // Reference-counted; null reads and saves as the empty text.
    ScriptString* captionScore = nullptr;
    ScriptString* captionLives = nullptr;
    ScriptString* captionHealth = nullptr;
};

extern RunnerGlobals g_RunnerGlobals;

// The start values, with caption_health "Health: " (the others none).
void Game_ResetGlobals();
// Drops the captions.
void Game_FreeCaptions();
