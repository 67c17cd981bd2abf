// 3D models: lists of drawing commands (primitive begin and end, the eight kinds of 3D vertex and
// the six shapes of GR_Prim3D.h) kept by index in a table. Drawing a model with a texture compiles
// its commands once into a graphics recorder for that texture and draws the recorder at a position
// under the world transform. Models are saved to and loaded from a small text file through the
// file layer: loads look in the save area, then the program's folder; saves go to the save area.
//
// Every operation on an index outside the table or of a deleted model does nothing (saving and
// loading answer false). Main thread only.
#pragma once
#include <bit>
#include <cstdint>
#include <string>

// Command kinds.
enum ModelCommandKind : int32_t {
    MODEL_BEGIN = 0,  // slot 1 the primitive kind
    MODEL_END = 1,
    MODEL_VERTEX = 2,                       // x, y, z
    MODEL_VERTEX_COLOUR = 3,                // x, y, z, colour, alpha
    MODEL_VERTEX_TEXTURE = 4,               // x, y, z, u, v
    MODEL_VERTEX_TEXTURE_COLOUR = 5,        // x, y, z, u, v, colour, alpha
    MODEL_VERTEX_NORMAL = 6,                // x, y, z, nx, ny, nz
    MODEL_VERTEX_NORMAL_COLOUR = 7,         // x, y, z, nx, ny, nz, colour, alpha
    MODEL_VERTEX_NORMAL_TEXTURE = 8,        // x, y, z, nx, ny, nz, u, v
    MODEL_VERTEX_NORMAL_TEXTURE_COLOUR = 9, // x, y, z, nx, ny, nz, u, v, colour, alpha
    MODEL_BLOCK = 10,                       // x1, y1, z1, x2, y2, z2, h repeat, v repeat
    MODEL_CYLINDER = 11,                    // as a block, then closed, steps
    MODEL_CONE = 12,                        // as a cylinder
    MODEL_ELLIPSOID = 13,                   // as a block, then steps
    MODEL_WALL = 14,                        // as a block
    MODEL_FLOOR = 15,                       // as a block
};
inline constexpr int32_t MODEL_SLOTS = 10;
// A file announcing more commands than this loads nothing.
inline constexpr int32_t MODEL_MAX_COMMANDS = 1000000;

// A kind and ten four-byte slots; a slot holds a float, except the integer fields (colours,
// closed, steps), which hold an int32 in the same bytes.
struct ModelCommand {
    int32_t kind = 0;
    uint32_t slots[MODEL_SLOTS] = {};

    // Slot n of 1..10.
    float Float(int32_t n) const { return std::bit_cast<float>(slots[n - 1]); }
    int32_t Int(int32_t n) const { return std::bit_cast<int32_t>(slots[n - 1]); }
};
// Whether slot n (1..10) of a command of this kind is an integer field.
bool Model3D_IsIntegerSlot(int32_t kind, int32_t n);
// A command from real values: integer fields truncated to int32, the others rounded to single
// precision. (A script's closed flag arrives as the low byte of its value.)
ModelCommand Model3D_MakeCommand(int32_t kind, const double values[MODEL_SLOTS]);

// The first free slot of the table, or a new one at the end.
int32_t Model3D_Create();
void Model3D_Destroy(int32_t index);
// Every command and every recorder gone.
void Model3D_Clear(int32_t index);
void Model3D_AddCommand(int32_t index, const ModelCommand& command);
// texture: -1, a texture slot or a texture-page entry handle (GR_Prim3D.h).
void Model3D_Draw(int32_t index, float x, float y, float z, int64_t texture);
bool Model3D_Save(int32_t index, const char* path);
bool Model3D_Load(int32_t index, const char* path);
// The loader's reading of a file's bytes, after clearing the model; false for a header that is
// not "100" or a count below 0 or above MODEL_MAX_COMMANDS.
bool Model3D_LoadFromBytes(int32_t index, const uint8_t* data, size_t size);
// The file's text.
std::string Model3D_SaveToText(int32_t index);

// What tests look at: command and recorder counts, a command, a recorder.
class GraphicsRecorder;
int32_t Model3D_CommandCount(int32_t index);
const ModelCommand* Model3D_Command(int32_t index, int32_t at);
int32_t Model3D_RecorderCount(int32_t index);
GraphicsRecorder* Model3D_Recorder(int32_t index, int32_t at);

// Every model destroyed (game end, tests).
void Model3D_ResetState();
