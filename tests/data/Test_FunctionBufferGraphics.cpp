// Buffers from vertex buffers and surfaces, with the rendering side stood in for by small fakes.
#include <cstring>

#include "data/Buffer_Graphics.h"
#include "data/Buffer_Table.h"
#include "data/Function_Buffer.h"
#include "data/Test_FunctionSupport.h"

namespace {
// Runs the builtins that move bytes between buffers and vertex buffers or surfaces, without a
// renderer. The fixture hands the builtins four fake services: vertices come from this array,
// pixels from a fixed pattern, and surface writes land in g_written. Tests then compare whole
// buffers through Bytes, or g_written, with strings in which every byte shows where it came from.
// Refused calls are checked by their reported text.
const char kVertices[] = "AAAABBBBCCCC";  // three vertices of four bytes

// The fields are filled as frozen flag, vertex count, bytes per vertex and data. Indexes 1 and 2
// each have one flaw, and an unknown index returns false with out untouched.
bool FindVertexBuffer(int32_t index, BufferVertexSource& out) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(kVertices);
    switch (index) {
        case 0: out = {false, 3, 4, bytes}; return true;
        case 1: out = {true, 3, 4, bytes}; return true;   // frozen
        case 2: out = {false, 3, 0, bytes}; return true;  // no format
        default: return false;
    }
}

// Surface 5 is 2 x 2 pixels; what was last written to it is kept.
uint8_t g_written[16];
// The size is filled in for any surface, so only the return value tells whether it exists.
bool SurfaceSize(int32_t surface, int32_t& width, int32_t& height) {
    width = height = 2;
    return surface == 5;
}
// The 16 bytes are 'a' to 'p', four per pixel, so the second row starts at 'i' and a misplaced row
// is easy to see.
bool ReadSurface(int32_t, uint8_t* pixels) {
    for (int i = 0; i < 16; ++i) pixels[i] = uint8_t('a' + i);
    return true;
}
// Sixteen bytes are copied whatever the surface, so the caller must pass at least that many.
void WriteSurface(int32_t, const uint8_t* pixels) { std::memcpy(g_written, pixels, sizeof g_written); }

class BufferGraphics : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        Buffer_Reset();
        BufferGraphicsServices services;
        services.findVertexBuffer = FindVertexBuffer;
        services.surfaceSize = SurfaceSize;
        services.readSurface = ReadSurface;
        services.writeSurface = WriteSurface;
        Buffer_SetGraphicsServices(services);
        Buffer_RegisterFunctions();
    }
    void TearDown() override {
        Buffer_ResetGraphicsServices();
        Buffer_Reset();
        BuiltinTest::TearDown();
    }
    static std::string Bytes(double index) {
        const IBuffer* b = Buffer_Get(int32_t(index));
        return b ? std::string(reinterpret_cast<const char*>(b->m_pData), size_t(b->m_size)) : "<none>";
    }
};

TEST_F(BufferGraphics, BuffersAreMadeFromVertexBuffers) {
    EXPECT_EQ(Bytes(CallReal("buffer_create_from_vertex_buffer", {0, buffer_fixed, 1})), "AAAABBBBCCCC");
    // Start 1 leaves 3 - 1 = 2 vertices, so the requested 9 become 2 and the buffer holds 8 bytes.
    double part = CallReal("buffer_create_from_vertex_buffer_ext", {0, buffer_grow, 4, 1, 9});
    EXPECT_EQ(Bytes(part), "BBBBCCCC") << "the count is cut to the vertices there";
    EXPECT_EQ(Buffer_Get(int32_t(part))->m_alignment, 4);
    EXPECT_EQ(Reported(), "");

    const std::string p = "buffer_create_from_vertex_buffer: ";
    EXPECT_EQ(CallReal("buffer_create_from_vertex_buffer", {9, 0, 1}), -1);
    EXPECT_EQ(CallReal("buffer_create_from_vertex_buffer", {1, 0, 1}), -1);
    EXPECT_EQ(CallReal("buffer_create_from_vertex_buffer", {2, 0, 1}), -1);
    EXPECT_EQ(CallReal("buffer_create_from_vertex_buffer", {0, 0, 2000}), -1);
    // Each text is expected exactly once, so each of the four calls has to fail for its own
    // reason.
    for (const char* text : {"Specified vertex buffer doesn't exist.", "Can't create buffer from frozen vertex buffer.",
                             "Can't create buffer from empty vertex buffer.", "Illegal alignment size"}) {
        EXPECT_EQ(CountReported(p + text), 1) << text;
    }
    const std::string e = "buffer_create_from_vertex_buffer_ext: ";
    EXPECT_EQ(CallReal("buffer_create_from_vertex_buffer_ext", {0, 0, 1, 0, 0}), -1);
    // Valid starts are 0 to 2. This call tries one past the last and the next one tries -1, hence
    // two range reports.
    EXPECT_EQ(CallReal("buffer_create_from_vertex_buffer_ext", {0, 0, 1, 3, 1}), -1);
    EXPECT_EQ(CallReal("buffer_create_from_vertex_buffer_ext", {0, 0, 1, -1, 1}), -1);
    EXPECT_EQ(CountReported(e + "Specified number of verts invalid."), 1);
    EXPECT_EQ(CountReported(e + "Specified start vertex out of range."), 2);
}

TEST_F(BufferGraphics, VerticesAreCopiedIntoBuffersByTheirKind) {
    double fixed = CallReal("buffer_create", {6, buffer_fixed, 1});
    // Vertices 1 and 2 make 8 bytes, but only 4 fit between offset 2 and the end at 6, so the C
    // vertex is dropped.
    Do("buffer_copy_from_vertex_buffer", {0, 1, 2, fixed, 2});
    EXPECT_EQ(Bytes(fixed), std::string("\0\0BBBB", 6)) << "a fixed buffer clips";
    double grow = CallReal("buffer_create", {2, buffer_grow, 1});
    Do("buffer_copy_from_vertex_buffer", {0, 0, 3, grow, 1});
    // The buffer grows from 2 to 1 + 12 = 13 bytes. The explicit string length keeps the leading
    // zero byte in the comparison.
    EXPECT_EQ(Bytes(grow), std::string("\0AAAABBBBCCCC", 13));
    double wrap = CallReal("buffer_create", {6, buffer_wrap, 1});
    Do("buffer_copy_from_vertex_buffer", {0, 2, 1, wrap, 4});
    // The four bytes start at offset 4 of 6: two go to 4 and 5, and the other two carry on at 0
    // and 1.
    EXPECT_EQ(Bytes(wrap), std::string("CC\0\0CC", 6));

    const std::string p = "buffer_copy_from_vertex_buffer: ";
    Do("buffer_copy_from_vertex_buffer", {9, 0, 1, fixed, 0});
    Do("buffer_copy_from_vertex_buffer", {1, 0, 1, fixed, 0});
    Do("buffer_copy_from_vertex_buffer", {2, 0, 1, fixed, 0});
    Do("buffer_copy_from_vertex_buffer", {0, 0, 0, fixed, 0});
    Do("buffer_copy_from_vertex_buffer", {0, 5, 1, fixed, 0});
    Do("buffer_copy_from_vertex_buffer", {0, 0, 1, 77, 0});
    for (const char* text : {"Illegal Vertex Buffer Index", "Can't copy from frozen vertex buffer.",
                             "Can't copy from empty vertex buffer.", "Specified number of verts invalid.",
                             "Specified start vertex out of range.", "Illegal Destination Buffer Index"}) {
        EXPECT_EQ(CountReported(p + text), 1) << text;
    }
}

TEST_F(BufferGraphics, SurfacesAreReadAndWrittenWithinTheBuffer) {
    double b = CallReal("buffer_create", {20, buffer_fixed, 1});
    // The first row fills bytes 1 to 8, two bytes are skipped, and the second row fills 11 to 18
    // of the 20.
    Do("buffer_get_surface", {b, 5, 0, 1, 2});
    EXPECT_EQ(Bytes(b), std::string("\0abcdefgh\0\0ijklmnop\0", 20)) << "rows 8 + 2 bytes apart from offset 1";
    Do("buffer_get_surface", {b, 5, 0, 3, 2});  // would end at 21: nothing
    Do("buffer_get_surface", {b, 5, 0, -1, 0});
    EXPECT_EQ(Bytes(b), std::string("\0abcdefgh\0\0ijklmnop\0", 20));

    // Sixteen bytes from offset 4 end exactly at 20, so this just fits. They are taken without a
    // gap, zero bytes included.
    Do("buffer_set_surface", {b, 5, 0, 4, 0});
    EXPECT_EQ(std::string(reinterpret_cast<char*>(g_written), 16), std::string("defgh\0\0ijklmnop\0", 16));
    // Cleared so that a write would show: byte 5 of the buffer is 'e', not 0.
    std::memset(g_written, 0, sizeof g_written);
    Do("buffer_set_surface", {b, 5, 0, 5, 0});  // 16 bytes from 5 run past the end
    EXPECT_EQ(g_written[0], 0);

    Do("buffer_get_surface", {b, 6, 0, 0, 0});
    Do("buffer_set_surface", {44, 5, 0, 0, 0});
    EXPECT_EQ(CountReported("Error in buffer_get_surface(): surface does not exist"), 1);
    EXPECT_EQ(CountReported("Error in buffer_set_surface(): Illegal Buffer Index"), 1);
}
}  // namespace
