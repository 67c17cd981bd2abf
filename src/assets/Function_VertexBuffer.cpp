// The vertex buffer builtins. Their complaints are fatal runtime errors.
#include <algorithm>
#include <cstring>
#include <string>

#include "assets/Function_Vertex.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "data/Buffer_Table.h"
#include "render/GR_Primitive.h"
#include "render/GR_VertexBuffer.h"

namespace {

// Script routines that build vertex buffers and draw them: a buffer is created, vertex_begin gives
// it a format, element writers fill it, vertex_end closes it, and then it can be submitted or
// frozen. The writers, submit and freeze come in a checked and a release variant, paired by name
// in kVariants. Checked writers match each element against the format, while release writers
// append bytes in call order; both put the values down through Store. Registration installs the
// checked set, and VertexBuffer_SelectVariants swaps the routines behind those names.
constexpr uint32_t kDefaultCapacity = 32768;

// The two instance parameters stay unnamed because no routine here uses them; the signature must
// fit BuiltinRoutine for the tables below.
#define VERTEX_BUILTIN(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)

// A fatal report can still return (capture mode), so the routines leave on their own after calling
// this instead of counting on it to stop them.
void Fatal(const char* text) { Error_ReportRuntime(text, true); }

void Fatal(const char* name, const char* text) { Fatal((std::string(name) + ": " + text).c_str()); }

// A buffer index is read as an unsigned number: negative ones name nothing.
VertexBuffer* BufferArg(ScriptValue* args, int32_t i) {
    const uint32_t index = Arg_GetUInt32(args, i);
    // An argument that wraps to 4294967295 is above 2147483647 and gives null without a lookup, so
    // the cast back to int32_t cannot change the index.
    return index <= uint32_t(INT32_MAX) ? GR_VertexBuffer_Get(int32_t(index)) : nullptr;
}

// A buffer that may be written: there and not frozen.
VertexBuffer* WritableArg(ScriptValue* args, int32_t i) {
    VertexBuffer* buffer = BufferArg(args, i);
    // A frozen buffer looks the same as a missing one to the callers, which give one message for
    // both.
    return buffer && !buffer->frozen ? buffer : nullptr;
}

// A format that vertices can be written in: there and with elements.
VertexFormatRef FormatArg(ScriptValue* args, int32_t i) {
    // The reference is held from the lookup on, so the format can be tested and passed along
    // without a second lookup. A format with a vertexSize of 0 is turned down as if it did not
    // exist.
    VertexFormatRef format = GR_VertexFormat_Hold(Arg_GetInt32(args, i));
    return format && format->vertexSize > 0 ? format : nullptr;
}

// ---- element writers ----

enum class Values { Floats, Colour, Argb, Bytes };
// Describes one element builtin. The constants below serve as template arguments, so each yields
// its own checked and release routine with no lookup at run time.
struct Writer {
    int32_t argc;  // the buffer, then the values
    int32_t usage;  // 0: any usage
    int32_t type;
    Values values;
};
constexpr Writer kPosition{3, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT2, Values::Floats};
constexpr Writer kPosition3d{4, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT3, Values::Floats};
// Three arguments but a single element: colour and alpha are packed into one 4-byte word.
constexpr Writer kColour{3, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, Values::Colour};
constexpr Writer kArgb{2, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, Values::Argb};
constexpr Writer kTexcoord{3, VERTEX_USAGE_TEXCOORD, VERTEX_TYPE_FLOAT2, Values::Floats};
constexpr Writer kNormal{4, VERTEX_USAGE_NORMAL, VERTEX_TYPE_FLOAT3, Values::Floats};
// From here on usage is 0, so only the type has to match an element of the format.
constexpr Writer kFloat1{2, 0, VERTEX_TYPE_FLOAT1, Values::Floats};
constexpr Writer kFloat2{3, 0, VERTEX_TYPE_FLOAT2, Values::Floats};
constexpr Writer kFloat3{4, 0, VERTEX_TYPE_FLOAT3, Values::Floats};
constexpr Writer kFloat4{5, 0, VERTEX_TYPE_FLOAT4, Values::Floats};
constexpr Writer kUbyte4{5, 0, VERTEX_TYPE_UBYTE4, Values::Bytes};

// The size must agree with what Store writes. kPosition3d has argc 4, so (4 - 1) * 4 = 12 bytes;
// the colour kinds write one word and kUbyte4 writes four single bytes, 4 in each case.
constexpr uint32_t BytesOf(const Writer& w) { return w.values == Values::Floats ? uint32_t(w.argc - 1) * 4 : 4; }

// The caller must provide room for BytesOf(w) bytes at the target and must already have checked
// the argument count, since nothing is tested here.
void Store(uint8_t* at, const Writer& w, ScriptValue* args) {
    uint32_t word = 0;
    switch (w.values) {
        case Values::Floats:
            // Argument 0 is the buffer, so values start at 1: argument 1 goes to offset 0,
            // argument 2 to offset 4. memcpy is used because the target need not be aligned for a
            // float.
            for (int32_t i = 1; i < w.argc; ++i) {
                const float value = Arg_GetFloat(args, i);
                std::memcpy(at + 4 * (i - 1), &value, 4);
            }
            return;
        case Values::Colour: word = GR_ColourAlphaToARGB(int32_t(Arg_GetUInt32(args, 1)), Arg_GetFloat(args, 2)); break;
        case Values::Argb: word = Arg_GetUInt32(args, 1); break;
        case Values::Bytes:
            // The cast keeps the low 8 bits, so 300 is stored as 44.
            for (int32_t i = 1; i < w.argc; ++i) at[i - 1] = uint8_t(Arg_GetUInt32(args, i));
            return;
    }
    std::memcpy(at, &word, 4);
}

// Where a checked write goes, or null after the report.
uint8_t* CheckedElement(const Writer& w, int32_t argc, ScriptValue* args) {
    // The count comes first because the later steps read the arguments, and it must match exactly:
    // vertex_position takes 3, the buffer and two floats.
    if (argc != w.argc) {
        Fatal("VERTEX BUILDER: Illegal argument count");
        return nullptr;
    }
    VertexBuffer* buffer = WritableArg(args, 0);
    if (!buffer) {
        Fatal("VERTEX BUILDER: Illegal vertex buffer specified.");
        return nullptr;
    }
    // Must come before the element lookup, which works on the vertex now being built.
    if (!buffer->building) {
        Fatal("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return nullptr;
    }
    VertexWrite outcome;
    uint8_t* at = GR_VertexBuffer_ElementAt(*buffer, w.usage, w.type, outcome);
    // Each failing outcome is reported and the pointer is still returned below, so this relies on
    // ElementAt giving null for everything but Written.
    switch (outcome) {
        case VertexWrite::Written: break;
        case VertexWrite::NoElement: Fatal("VERTEX BUILDER: Vertex format does not contain selected type.\n\n"); break;
        case VertexWrite::AlreadyWritten:
            Fatal("VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
            break;
        case VertexWrite::NoMemory: Fatal("VERTEX BUILDER: out of memory for the vertex buffer"); break;
    }
    return at;
}

template <const Writer& W>
VERTEX_BUILTIN(F_VertexWriteChecked) {
    // Set before any check, so a refused write also gives the script 0.
    Result_SetReal(result, 0);
    if (uint8_t* at = CheckedElement(W, argc, args)) Store(at, W, args);
}

// Release mode: written in call order without matching; only a missing buffer is refused.
template <const Writer& W>
VERTEX_BUILTIN(F_VertexWriteRelease) {
    Result_SetReal(result, 0);
    // A call with too few arguments is dropped without a report, as Store would read past the end
    // of them; extra arguments are ignored.
    VertexBuffer* buffer = argc >= W.argc ? BufferArg(args, 0) : nullptr;
    if (!buffer) return;
    // A null from Append means there is no place to write, and the values are then dropped
    // quietly.
    if (uint8_t* at = GR_VertexBuffer_Append(*buffer, BytesOf(W))) Store(at, W, args);
}

// ---- submission and freezing ----

VERTEX_BUILTIN(F_VertexSubmitChecked) {
    // Nothing below changes this, so the script gets -1 after a successful submit as well.
    Result_SetReal(result, -1);
    if (argc != 3) return Fatal("vertex_submit: Illegal argument count");
    const VertexBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return Fatal("vertex_submit: Illegal vertex buffer specified.");
    if (!buffer->format) return Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
    const int32_t kind = Arg_GetInt32(args, 1);
    // The upper limit depends on the buffer: a frozen one stops at triangle strips, so a triangle
    // fan is accepted only while the buffer is not frozen.
    if (kind < GFX_PT_POINTLIST || kind > (buffer->frozen ? GFX_PT_TRIANGLESTRIP : GFX_PT_TRIANGLEFAN))
        return Fatal("vertex_submit: Primitive type error.");
    // The texture may arrive as a plain number or as a pointer value, the form the texture
    // builtins return.
    GR_VertexBuffer_Submit(*buffer, kind, GR_VertexBuffer_Texture(Arg_GetIntOrPointer(args, 2)));
}

VERTEX_BUILTIN(F_VertexSubmitRelease) {
    Result_SetReal(result, -1);
    const VertexBuffer* buffer = argc >= 3 ? BufferArg(args, 0) : nullptr;
    // Without a format there is no vertex layout to draw with, so the call ends quietly. The
    // primitive kind is passed on as given.
    if (!buffer || !buffer->format) return;
    GR_VertexBuffer_Submit(*buffer, Arg_GetInt32(args, 1), GR_VertexBuffer_Texture(Arg_GetIntOrPointer(args, 2)));
}

VERTEX_BUILTIN(F_VertexFreezeChecked) {
    Result_SetReal(result, -1);
    if (argc != 1) return Fatal("vertex_freeze: Illegal argument count");
    // Because this asks for a writable buffer, freezing the same buffer twice is reported as an
    // illegal buffer.
    VertexBuffer* buffer = WritableArg(args, 0);
    if (!buffer) return Fatal("vertex_freeze: Illegal vertex buffer specified.");
    // vertex_end has to come first; freezing is refused while vertices are still being written.
    if (buffer->building) return Fatal("vertex_freeze: must end the vertex builder first");
    GR_VertexBuffer_Freeze(*buffer);
}

VERTEX_BUILTIN(F_VertexFreezeRelease) {
    Result_SetReal(result, -1);
    if (VertexBuffer* buffer = argc >= 1 ? BufferArg(args, 0) : nullptr) GR_VertexBuffer_Freeze(*buffer);
}

// ---- the buffers ----

VERTEX_BUILTIN(F_VertexCreateBuffer) {
    // Stands as the result if the call is refused; a successful create overwrites it with the new
    // index.
    Result_SetReal(result, -1);
    if (argc != 0) return Fatal("vertex_create_buffer: Illegal argument count");
    Result_SetReal(result, GR_VertexBuffer_Create(kDefaultCapacity));
}

// Sizes that read as negative numbers are refused: they would ask for gigabytes.
VERTEX_BUILTIN(F_VertexCreateBufferExt) {
    Result_SetReal(result, -1);
    const uint32_t size = Arg_GetUInt32(args, 0);
    if (size > uint32_t(INT32_MAX)) return Fatal("vertex_create_buffer_ext: could not create vertex buffer");
    // Small requests, 0 included, are raised to the smallest size the core allows.
    Result_SetReal(result, GR_VertexBuffer_Create(std::max(size, GR_VERTEX_BUFFER_SMALLEST)));
}

VERTEX_BUILTIN(F_VertexDeleteBuffer) {
    Result_SetReal(result, -1);
    if (argc != 1) return Fatal("vertex_delete_buffer: Illegal argument count");
    if (!BufferArg(args, 0)) return Fatal("vertex_delete_buffer: Invalid vertex buffer specified");
    // Reading the index again is fine: BufferArg has just found a buffer under it, so it fits in
    // int32_t.
    GR_VertexBuffer_Delete(int32_t(Arg_GetUInt32(args, 0)));
}

VERTEX_BUILTIN(F_VertexBegin) {
    Result_SetReal(result, 0);
    if (argc != 2) return Fatal("vertex_begin: Illegal argument count");
    VertexBuffer* buffer = WritableArg(args, 0);
    if (!buffer) return Fatal("vertex_begin: Illegal vertex buffer specified.");
    // Keeps a reference to the format for the length of the call, so it is still alive when Begin
    // receives it.
    const VertexFormatRef format = FormatArg(args, 1);
    if (!format) return Fatal("vertex_create_buffer: Illegal vertex format specified");
    GR_VertexBuffer_Begin(*buffer, format);
}

VERTEX_BUILTIN(F_VertexEnd) {
    Result_SetReal(result, 0);
    if (argc != 1) return Fatal("vertex_end: Illegal argument count");
    VertexBuffer* buffer = WritableArg(args, 0);
    if (!buffer) return Fatal("vertex_end: Illegal vertex buffer specified.");
    // End refuses when the last vertex is only partly written, for example a position without the
    // colour its format also asks for.
    if (!GR_VertexBuffer_End(*buffer)) Fatal("vertex_end: Must finish writing vertex before end.");
}

VERTEX_BUILTIN(F_VertexGetNumber) {
    Result_SetReal(result, 0);
    if (argc != 1) return Fatal("vertex_get_number: Illegal argument count");
    const VertexBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return Fatal("vertex_get_number: specified vertex buffer doesn't exists");
    Result_SetReal(result, buffer->vertexCount);
}

VERTEX_BUILTIN(F_VertexGetBufferSize) {
    Result_SetReal(result, -1);
    const VertexBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return Runtime_Error("Vertex Buffer index is out of range");
    // This is the room the buffer has, not the bytes written so far; vertex_get_number tells how
    // many vertices there are.
    Result_SetReal(result, buffer->capacity);
}

// The byte buffer and the format of the buffer-from-buffer builtins, or false after the report.
bool SourceArgs(const char* name, int32_t argc, int32_t wanted, ScriptValue* args, IBuffer*& source,
                VertexFormatRef& format) {
    // The checks run in order and stop at the first failure, so one call gives one report. The
    // source and format outputs may be used only after a true result, since an early return leaves
    // the source unset.
    if (argc != wanted) {
        Fatal(name, "Illegal argument count");
        return false;
    }
    // This index belongs to the byte buffers, a different table from the one BufferArg searches.
    source = Buffer_Get(Arg_GetInt32(args, 0));
    if (!source) {
        Fatal(name, "specified buffer doesn't exists");
        return false;
    }
    format = FormatArg(args, 1);
    if (!format) Fatal(name, "specified vertex format doesn't exist");
    return format != nullptr;
}

VERTEX_BUILTIN(F_VertexCreateBufferFromBuffer) {
    Result_SetReal(result, -1);
    IBuffer* source;
    VertexFormatRef format;
    // Whatever index the core returns goes to the script as it is; the Ext form turns a negative
    // one into a fatal report.
    if (SourceArgs("vertex_create_buffer_from_buffer", argc, 2, args, source, format))
        Result_SetReal(result, GR_VertexBuffer_CreateFromBuffer(format, *source));
}

VERTEX_BUILTIN(F_VertexCreateBufferFromBufferExt) {
    constexpr const char* kName = "vertex_create_buffer_from_buffer_ext";
    Result_SetReal(result, -1);
    IBuffer* source;
    VertexFormatRef format;
    if (!SourceArgs(kName, argc, 4, args, source, format)) return;
    const int32_t index = GR_VertexBuffer_CreateFromRegion(format, *source, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
    // The result is still -1 here, so a refused region gives the script -1 along with the report.
    if (index < 0) return Fatal(kName, "could not create vertex buffer");
    Result_SetReal(result, index);
}

#undef VERTEX_BUILTIN

// Holding both routines in one row lets registration and switching walk the same table, so a new
// entry takes part in both.
struct Variant {
    const char* name;
    BuiltinRoutine checked;
    BuiltinRoutine release;
    int32_t argc;
};
// The writers' counts come from their Writer constants, so the registered count and the one
// CheckedElement tests cannot drift apart.
constexpr Variant kVariants[] = {
    {"vertex_position", F_VertexWriteChecked<kPosition>, F_VertexWriteRelease<kPosition>, kPosition.argc},
    {"vertex_position_3d", F_VertexWriteChecked<kPosition3d>, F_VertexWriteRelease<kPosition3d>, kPosition3d.argc},
    {"vertex_colour", F_VertexWriteChecked<kColour>, F_VertexWriteRelease<kColour>, kColour.argc},
    {"vertex_argb", F_VertexWriteChecked<kArgb>, F_VertexWriteRelease<kArgb>, kArgb.argc},
    {"vertex_texcoord", F_VertexWriteChecked<kTexcoord>, F_VertexWriteRelease<kTexcoord>, kTexcoord.argc},
    {"vertex_normal", F_VertexWriteChecked<kNormal>, F_VertexWriteRelease<kNormal>, kNormal.argc},
    {"vertex_float1", F_VertexWriteChecked<kFloat1>, F_VertexWriteRelease<kFloat1>, kFloat1.argc},
    {"vertex_float2", F_VertexWriteChecked<kFloat2>, F_VertexWriteRelease<kFloat2>, kFloat2.argc},
    {"vertex_float3", F_VertexWriteChecked<kFloat3>, F_VertexWriteRelease<kFloat3>, kFloat3.argc},
    {"vertex_float4", F_VertexWriteChecked<kFloat4>, F_VertexWriteRelease<kFloat4>, kFloat4.argc},
    {"vertex_ubyte4", F_VertexWriteChecked<kUbyte4>, F_VertexWriteRelease<kUbyte4>, kUbyte4.argc},
    {"vertex_submit", F_VertexSubmitChecked, F_VertexSubmitRelease, 3},
    {"vertex_freeze", F_VertexFreezeChecked, F_VertexFreezeRelease, 1},
};

// The plain registrations are split in two so that the kVariants entries land between vertex_end
// and vertex_get_number; moving a row changes the order of registration.
constexpr BuiltinRegistration kBuffersBefore[] = {
    {"vertex_create_buffer", F_VertexCreateBuffer, 0},
    {"vertex_create_buffer_ext", F_VertexCreateBufferExt, 1},
    {"vertex_delete_buffer", F_VertexDeleteBuffer, 1},
    {"vertex_begin", F_VertexBegin, 2},
    {"vertex_end", F_VertexEnd, 1},
};
constexpr BuiltinRegistration kBuffersAfter[] = {
    {"vertex_get_number", F_VertexGetNumber, 1},
    {"vertex_get_buffer_size", F_VertexGetBufferSize, 1},
    {"vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2},
    {"vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4},
};

}  // namespace

// The order of the three groups is the order in which the builtins are added. The checked routines
// go in first, so they are in force until VertexBuffer_SelectVariants is called with false.
void VertexBuffer_RegisterBuiltins() {
    GR_VertexBuffer_InstallBufferService();
    Code_Function_AddAll(kBuffersBefore);
    for (const Variant& v : kVariants) Code_Function_Add(v.name, v.checked, v.argc, 0);
    Code_Function_AddAll(kBuffersAfter);
}

void VertexBuffer_SelectVariants(bool validating) {
    // Entries are replaced by name, so the builtins have to be registered before this runs. It can
    // be called again, and the last call decides which set is in force.
    for (const Variant& v : kVariants) Code_Function_Replace(v.name, validating ? v.checked : v.release);
}
