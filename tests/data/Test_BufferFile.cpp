// Buffers saved to files and loaded back through the file layer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "data/Buffer_Core.h"
#include "data/Test_FileFixture.h"

namespace {
// Compares up to m_size, not the used size, so zero bytes and an unwritten tail count in the
// comparisons below.
std::string Bytes(const IBuffer& b) { return std::string(reinterpret_cast<const char*>(b.m_pData), size_t(b.m_size)); }

// Buffer_Fast is its own class and its constructor takes no kind, so it has to be chosen here
// rather than passed on as a kind.
std::unique_ptr<IBuffer> Make(int32_t kind, int32_t size, int32_t alignment) {
    if (kind == buffer_fast) return std::make_unique<Buffer_Fast>(size, alignment);
    return std::make_unique<Buffer_Standard>(size, kind, alignment);
}
}  // namespace

using BufferSaveLoad = FileLayerTest;

// The fixed seed gives the same bytes on each run. The size 1021 is no multiple of the alignment
// 8, so a save or load that rounded the length to the alignment would show up as a difference.
TEST_F(BufferSaveLoad, EveryKindSavedAndLoadedIsByteIdentical) {
    std::mt19937 random(7);
    for (int32_t kind : {buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer}) {
        std::unique_ptr<IBuffer> b = Make(kind, 1021, 8);
        for (int32_t i = 0; i < b->m_size; ++i) b->m_pData[i] = uint8_t(random());
        std::string name = "buffers/kind" + std::to_string(kind) + ".bin";
        ASSERT_TRUE(b->Save(name.c_str(), 0, b->m_size));
        EXPECT_EQ(qxtest::ReadFile(save_ + "/" + name), Bytes(*b));

        IBuffer loaded;  // a grow buffer of size 0 takes the file's length
        ASSERT_TRUE(loaded.Load(name.c_str(), 0, -1, 0));
        EXPECT_EQ(Bytes(loaded), Bytes(*b)) << "kind " << kind;

        // A destination of the file's exact size suits the kinds that cannot grow: nothing is
        // clipped, and a wrap buffer ends exactly where it began.
        std::unique_ptr<IBuffer> same = Make(kind, 1021, 8);
        ASSERT_TRUE(same->Load(name.c_str(), 0, -1, 0));
        EXPECT_EQ(Bytes(*same), Bytes(*b)) << "kind " << kind;
    }
}

// Save takes an offset and a length in the buffer. Load takes an offset and a length in the file,
// then the position in the buffer; a length of -1 means up to the end.
TEST_F(BufferSaveLoad, RangesAreSavedAndLoaded) {
    Buffer_Standard b(8, buffer_fixed, 1);
    std::memcpy(b.m_pData, "01234567", 8);
    ASSERT_TRUE(b.Save("part.bin", 2, 3));
    EXPECT_EQ(qxtest::ReadFile(save_ + "/part.bin"), "234");
    ASSERT_TRUE(b.Save("tail.bin", 5, -1));  // to the end of the buffer
    EXPECT_EQ(qxtest::ReadFile(save_ + "/tail.bin"), "567");

    Buffer_Standard fixed(4, buffer_fixed, 1);
    ASSERT_TRUE(fixed.Load("tail.bin", 1, -1, 2));
    // File offset 1 skips the 5, so 67 lands at 2 and 3. The literal is split because \067 would
    // be read as a single octal escape.
    EXPECT_EQ(Bytes(fixed), std::string("\0\0" "67", 4));
    ASSERT_TRUE(fixed.Load("part.bin", 0, -1, 3));  // clipped at the end
    // Of 234 just the 2 fits at position 3; the 6 from the load before stays at 2.
    EXPECT_EQ(Bytes(fixed), std::string("\0\0" "62", 4));

    Buffer_Standard wrap(4, buffer_wrap, 1);
    ASSERT_TRUE(wrap.Load("part.bin", 0, -1, 3));
    // The 2 lands at 3, then 3 and 4 go round to 0 and 1. Position 2 is not reached and keeps its
    // zero.
    EXPECT_EQ(Bytes(wrap), std::string("34\0" "2", 4));

    Buffer_Standard grow(2, buffer_grow, 1);
    ASSERT_TRUE(grow.Load("part.bin", 1, 1, 4));
    // One byte, the 3 at file offset 1, goes to position 4, so the buffer grows from 2 to 5 and
    // the gap before it is zero.
    EXPECT_EQ(Bytes(grow), std::string("\0\0\0\0" "3", 5));
}

// The name found in both places must give the save area's text; the one found just in the bundle
// shows the fallback.
TEST_F(BufferSaveLoad, LoadLooksInTheSaveAreaThenTheBundle) {
    Put(bundle_ + "/both.bin", "bundle");
    Put(save_ + "/both.bin", "save");
    Put(bundle_ + "/shipped.bin", "shipped");
    IBuffer a;
    ASSERT_TRUE(a.Load("both.bin", 0, -1, 0));
    EXPECT_EQ(Bytes(a), "save");
    IBuffer b;
    ASSERT_TRUE(b.Load("shipped.bin", 0, -1, 0));
    EXPECT_EQ(Bytes(b), "shipped");
}

TEST_F(BufferSaveLoad, LoadsAndSavesThatCannotHappen) {
    Put(save_ + "/http:/x", "looks like a web address");
    Buffer_Standard b(4, buffer_fixed, 1);
    EXPECT_FALSE(b.Load("http://x", 0, -1, 0));
    EXPECT_FALSE(b.Load("https://x", 0, -1, 0));
    EXPECT_FALSE(b.Load("missing.bin", 0, -1, 0));
    EXPECT_FALSE(b.Load(nullptr, 0, -1, 0));
    EXPECT_EQ(Bytes(b), std::string(4, '\0'));
    // An absolute path outside the save area and a path climbing out of it are both refused, and
    // the checks after them make sure that no file was left behind.
    EXPECT_FALSE(b.Save((root_ + "/elsewhere.bin").c_str(), 0, -1));
    EXPECT_FALSE(b.Save("../up.bin", 0, -1));
    EXPECT_FALSE(Exists(root_ + "/elsewhere.bin"));
    EXPECT_FALSE(Exists(home_ + "/.local/share/up.bin"));

    // An empty file loads (there is nothing to copy) and leaves a size-0 buffer as it was.
    Put(save_ + "/empty.bin", "");
    IBuffer empty;
    EXPECT_TRUE(empty.Load("empty.bin", 0, -1, 0));
    EXPECT_EQ(empty.m_size, 0);
    // A size-0 buffer saves an empty file.
    ASSERT_TRUE(empty.Save("empty2.bin", 0, -1));
    EXPECT_TRUE(Exists(save_ + "/empty2.bin"));
    EXPECT_EQ(qxtest::ReadFile(save_ + "/empty2.bin"), "");
}
