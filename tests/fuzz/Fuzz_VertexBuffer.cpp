// Builds vertex formats and vertex buffers from arbitrary bytes through the builtins, as a script
// could: the bytes are a program of one-byte operations (with their operands after them) that
// make and delete formats, begin, write, end, submit, freeze and delete buffers, and make vertex
// buffers from byte buffers holding the input's own bytes, and byte buffers from vertex buffers.
// The checking and the release-mode routines take turns. Errors are captured; no operation may
// leave a buffer whose counted vertices lie outside its bytes.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "assets/Function_Vertex.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Table.h"
#include "data/Function_Buffer.h"
#include "render/GR_Services.h"

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The program's bytes, read one at a time; zeros once they run out.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Small numbers mostly, with the odd one far out of range.
    double Number() {
        const uint8_t b = Byte();
        if (b == 0xFF) return -1;
        if (b == 0xFE) return 1e10;
        if (b == 0xFD) return double(0x1000000 + Byte() % 4);
        return double(b % 64);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void Call(const char* name, std::initializer_list<double> values) {
    int32_t id = -1;
    if (!Code_Function_Find(name, id)) return;
    std::vector<ScriptValue> args;
    for (double v : values) args.push_back(ScriptValue::FromReal(v));
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& arg : args) pointers.push_back(&arg);
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    Code_CallBuiltin(nullptr, nullptr, result, int32_t(pointers.size()), id, pointers.data());
    result.FreePayload();
    Runtime_Error_ClearFlag();
}

const char* const kAdds[] = {"vertex_format_add_position", "vertex_format_add_position_3d",
                             "vertex_format_add_normal", "vertex_format_add_colour", "vertex_format_add_texcoord"};

void Step(Reader& r, const uint8_t* data, size_t size) {
    switch (r.Byte() % 20) {
        case 0: Call("vertex_format_begin", {}); break;
        case 1: Call(kAdds[r.Byte() % 5], {}); break;
        case 2: Call("vertex_format_add_custom", {r.Number(), r.Number()}); break;
        case 3: Call("vertex_format_end", {}); break;
        case 4: Call("vertex_format_delete", {r.Number()}); break;
        case 5: Call("vertex_create_buffer_ext", {double(r.Byte()) * 16 - 16}); break;
        case 6: Call("vertex_delete_buffer", {r.Number()}); break;
        case 7: Call("vertex_begin", {r.Number(), r.Number()}); break;
        case 8: Call("vertex_end", {r.Number()}); break;
        case 9: Call("vertex_position", {r.Number(), r.Number(), r.Number()}); break;
        case 10: Call("vertex_position_3d", {r.Number(), 1, 2, 3}); break;
        case 11: Call("vertex_colour", {r.Number(), r.Number(), 1}); break;
        case 12: Call("vertex_texcoord", {r.Number(), 0.5, 0.5}); break;
        case 13: Call("vertex_float4", {r.Number(), 1, 2, 3, 4}); break;
        case 14: Call("vertex_ubyte4", {r.Number(), 1, 2, 3, r.Number()}); break;
        case 15: Call("vertex_submit", {r.Number(), r.Number(), -1}); break;
        case 16: Call("vertex_freeze", {r.Number()}); break;
        case 17: {
            // A byte buffer of the input's bytes, of a kind the program picks.
            const int32_t kind = r.Byte() % 5;
            const int32_t index = Buffer_Create(int32_t(size), kind, 1);
            if (IBuffer* buffer = Buffer_Get(index)) {
                if (size) buffer->LoadFromMemory(data, int32_t(size), 0, int32_t(size), 0);
                if (r.Byte() & 1)
                    Call("vertex_create_buffer_from_buffer", {double(index), r.Number()});
                else
                    Call("vertex_create_buffer_from_buffer_ext", {double(index), r.Number(), r.Number(), r.Number()});
                Buffer_Free(index);
            }
            break;
        }
        case 18: Call("buffer_create_from_vertex_buffer", {r.Number(), 1, 1}); break;
        default: VertexBuffer_SelectVariants(r.Byte() & 1); break;
    }
}

// Every buffer's counted vertices lie inside the bytes it holds.
void CheckBuffers() {
    for (int32_t i = 0; i < 256; ++i) {
        const VertexBuffer* b = GR_VertexBuffer_Get(i);
        if (!b) continue;
        Check(b->writePosition <= b->capacity || !b->data);
        BufferVertexSource source;
        Check(GR_VertexBuffer_Describe(i, source));
        Check(int64_t(source.vertexCount) * source.bytesPerVertex <= int64_t(b->writePosition));
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        Console_SetEcho(false);
        Runtime_Error_SetCapture(true);
        Buffer_RegisterFunctions();
        VertexBuffer_RegisterBuiltins();
        VertexFormat_RegisterBuiltins();
        return true;
    }();
    (void)started;
    Reader r(data, size);
    for (int32_t steps = 0; r.More() && steps < 4096; ++steps) Step(r, data, size);
    CheckBuffers();
    VertexBuffer_SelectVariants(true);
    GR_VertexBuffer_ResetState();
    GR_VertexFormat_ResetState();
    GR_Batch_ResetState();
    Buffer_Reset();
    return 0;
}
