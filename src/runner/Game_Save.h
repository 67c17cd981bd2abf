// Saving the whole game to a buffer or a file in the save area, and loading it back at the start
// of the next frame.
//
// A saved game is four sections one after the other, each written at the buffer's cursor with the
// buffer's typed writes: the runner's globals (format number 851 first), the script's global
// variables, the run-time rooms with their instances, and the virtual buttons.
//
// Loading never takes the running game apart before the whole save has been read: globals and
// rooms are read into a staging record first, the global variables are kept aside so they can be
// put back, and only when every section read is the running state replaced. A save that is cut
// short or damaged leaves the game as it was.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRoom;
class IBuffer;

constexpr int32_t GAME_SAVE_FORMAT = 851;

// ---- saving ----

// Writes the four sections to the save-area file of that name.
void GameSave_ToFile(const char* name);
// Writes the four sections at the cursor of a script's buffer; false when it does not exist.
bool GameSave_ToBuffer(int32_t index);
void GameSave_WriteGlobals(IBuffer* buffer);
void GameSave_WriteRooms(IBuffer* buffer);

// ---- loading ----

// The runner's globals as a saved game holds them.
struct SavedGlobals {
    int32_t gameId = 0;
    int32_t room = 0;
    int32_t newRoom = 0;
    int32_t transitionKind = 0;
    int32_t score = 0;
    bool showScore = false;
    bool showScoreSet = false;
    std::string captionScore;
    int32_t lives = 0;
    bool showLives = false;
    std::string captionLives;
    double health = 0;
    bool showHealth = false;
    std::string captionHealth;
    int32_t cursorSprite = -1;
    int32_t frameCounter = 0;
    bool automaticDraw = true;
};

// The run-time room table as a saved game holds it, read but not yet in place.
struct SavedRooms {
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
    std::vector<std::unique_ptr<CRoom>> rooms;  // empty slots are null
    SavedRooms();
    ~SavedRooms();
};

// Reads the game from the save area, else from the program's folder, into a buffer of its own and
// queues it. A load already queued from a file wins over this one.
void GameLoad_QueueFile(const char* name);
// Queues the buffer at an index: it is looked up again when the load runs, since a script may
// delete it before then. Refused while a file load is queued, and for a buffer that does not
// exist.
bool GameLoad_QueueBuffer(int32_t index);
// Reads the globals section. False, with the rest unread, when the format number is not 851 or
// the section is cut short.
bool GameLoad_ReadGlobals(IBuffer* buffer, SavedGlobals& globals);
// The format number the last load read (0 before any).
int32_t GameLoad_LastFormat();
// Reads the rooms section into new rooms whose instances join nothing yet. `currentRoom` is the
// room index of the globals section: its slot must hold a room. False for a section cut short,
// counting more than the bytes left could hold, or without the current room.
bool Run_ReadRooms(IBuffer* buffer, int32_t currentRoom, SavedRooms& saved);
// Replaces every run-time room and instance by those read, the current room's instances joining
// the id map, their objects and their layers.
void Run_LoadRooms(SavedRooms& saved, int32_t currentRoom);

// Makes `name` the saved game that a pending NEW_ROOM_LOAD_GAME queues at the end of the frame.
void GameLoad_SetPendingName(const char* name);
// Nothing queued or pending, no buffer held: the module's reset.
void GameLoad_Reset();
