// The buffer builtins as scripts call them: the table, typed reads and writes on every buffer
// kind, positions, copies, fills, digests, Base64 and files.
#include <cstring>
#include <iterator>
#include <vector>

#include "common/Test_RegistrationRows.h"

#include "data/Buffer_Table.h"
#include "data/Function_Buffer.h"
#include "data/Test_FunctionSupport.h"

namespace {
// Starts and ends each test with an empty buffer table, so tests can count on exact indices: the
// first buffer created gets 0. The helpers go through the registered builtins for creation but
// look at the IBuffer directly for the contents.
class BufferBuiltins : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        // The table is emptied before the builtins are registered, and the base fixture is already
        // up by then. Without the reset, a buffer left from elsewhere would shift the indices that
        // the tests compare.
        Buffer_Reset();
        Buffer_RegisterFunctions();
    }
    // Runs in the reverse order of SetUp, so the buffers go while the base fixture still stands.
    void TearDown() override {
        Buffer_Reset();
        BuiltinTest::TearDown();
    }
    // Gives the index as the double a script would hold, or -1 when the arguments are refused.
    // Tests cast it to int32_t before handing it to Buffer_Get.
    double Create(int size, int type, int alignment = 1) {
        return CallReal("buffer_create", {size, type, alignment});
    }
    std::string Bytes(double index) {
        const IBuffer* b = Buffer_Get(int32_t(index));
        return b ? std::string(reinterpret_cast<const char*>(b->m_pData), size_t(b->m_size)) : "<none>";
    }
};

// The family in its order, every row with flag 0.
const char* const kBufferFamily[] = {
    "buffer_create 3 0, buffer_delete 1 0, buffer_write 3 0, buffer_read 2 0, buffer_peek 3 0, buffer_poke 4 0, "
    "buffer_seek 3 0, buffer_tell 1 0, buffer_get_size 1 0, buffer_resize 2 0, buffer_exists 1 0, "
    "buffer_sizeof 1 0, buffer_get_address 1 0, buffer_save 2 0, buffer_save_ext 4 0, buffer_load 1 0, "
    "buffer_load_ext 3 0, buffer_load_partial 5 0, buffer_copy 5 0, buffer_fill 5 0, buffer_md5 3 0, "
    "buffer_sha1 3 0, buffer_base64_encode 3 0, buffer_base64_decode 1 0, buffer_base64_decode_ext 3 0, "
    "buffer_get_surface 5 0, buffer_set_surface 5 0",
    "buffer_create_from_vertex_buffer 3 0, buffer_create_from_vertex_buffer_ext 5 0, "
    "buffer_copy_from_vertex_buffer 5 0",
    "buffer_save_async 4 0, buffer_load_async 4 0, buffer_async_group_begin 1 0, buffer_async_group_end 0 0, "
    "buffer_async_group_option 2 0",
};

TEST_F(BufferBuiltins, All35RowsAreRegisteredInOrderWithTheirCounts) {
    // The three strings of kBufferFamily hold 27, 3 and 5 rows. The comparison with the function
    // table's count ties the list to the whole table, so a new builtin needs its row in the list
    // and a new total here.
    const std::vector<qxtest::RegistrationRow> rows =
        qxtest::RegistrationRows({std::begin(kBufferFamily), std::end(kBufferFamily)});
    ASSERT_EQ(rows.size(), 35u);
    EXPECT_EQ(qxtest::ExpectRegisteredRows(0, rows), Code_Function_Table().count);
}

// Creates 33 buffers at indices 0 to 32, then frees 3. The next creation must take 3 again instead
// of moving on to 33, which is why 33 can serve below as an index that was not handed out.
TEST_F(BufferBuiltins, TableHandsOutTheLowestFreeIndex) {
    EXPECT_EQ(Create(4, buffer_fixed), 0);
    for (int i = 1; i <= 32; ++i) EXPECT_EQ(Create(4, buffer_grow), i);  // the 33rd grows the table
    Do("buffer_delete", {3});
    EXPECT_EQ(Create(4, buffer_wrap), 3);
    Do("buffer_delete", {99});  // silently nothing

    // A Result is used instead of CallReal because the kind matters too: the builtin answers with
    // a bool value, not a plain number.
    Result exists;
    Call(exists, "buffer_exists", {32});
    EXPECT_EQ(exists.Kind(), VALUE_BOOL);
    EXPECT_EQ(exists.value.real, 1.0);
    Result missing;
    Call(missing, "buffer_exists", {33});
    EXPECT_EQ(missing.value.real, 0.0);
}

// Probes both ends of the alignment range: 0 and 1025 are refused, 1024 is accepted. A refused
// creation gives -1 and one report.
TEST_F(BufferBuiltins, CreateChecksItsArguments) {
    EXPECT_EQ(Create(0, buffer_fixed), -1);
    EXPECT_EQ(CountReported("buffer_create: Illegal size"), 1);
    EXPECT_EQ(Create(8, buffer_fixed, 0), -1);
    EXPECT_EQ(Create(8, buffer_fixed, 1025), -1);
    EXPECT_EQ(CountReported("buffer_create: Illegal alignment size"), 2);
    double ok = Create(8, buffer_fixed, 1024);
    // An accepted alignment is not necessarily the one kept: here 1024 ends up as 1, while the
    // alignment of 4 in later tests does take effect.
    EXPECT_EQ(Buffer_Get(int32_t(ok))->m_alignment, 1);

    // The number returned for an unknown type is not compared with -1. What counts is the report
    // and that the number leads to no buffer.
    double unknown = Create(8, 9);
    EXPECT_EQ(CountReported("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, "
                            "buffer_fast, buffer_vbuffer"),
              1);
    EXPECT_EQ(Buffer_Get(int32_t(unknown)), nullptr) << "the index names nothing";
}

// One value of each data type as a script writes it, and what reading it back gives.
struct TypedValue {
    int type;
    Arg written;
    double read;
};

// Writes one value of each listed type in a row, rewinds and reads them back in the same order. At
// alignment 1 the numbers take 1+1+2+2+4+4+4+8+1 = 27 bytes, "hi" with its zero byte 3 and "yo" 2,
// so the data ends at 32 and the last text read leaves the position at 33.
TEST_F(BufferBuiltins, EveryKindWritesAndReadsEveryType) {
    // Integers keep their low bits: 300 - 256 = 44 as u8, 65537 - 65536 = 1 as u16, and -1 becomes
    // 4294967295 as u32. A bool turns 0.7 into 1. The f32 value is 0.5 because that is exact in 32
    // bits; 0.1 would not compare equal after the round trip.
    const TypedValue values[] = {
        {buffer_u8, 300, 44},          {buffer_s8, -3, -3},           {buffer_u16, 65537, 1},
        {buffer_s16, -2, -2},          {buffer_u32, -1, 4294967295.0}, {buffer_s32, -70000, -70000},
        {buffer_f32, 0.5, 0.5},        {buffer_f64, 0.1, 0.1},         {buffer_bool, 0.7, 1},
    };
    for (int kind : {buffer_fixed, buffer_grow, buffer_wrap, buffer_vbuffer}) {
        double b = Create(64, kind);
        for (const TypedValue& v : values) EXPECT_EQ(CallReal("buffer_write", {b, v.type, v.written}), 0) << kind;
        EXPECT_EQ(CallReal("buffer_write", {b, buffer_string, "hi"}), 0);
        // Text is written without a terminator, unlike a string. Reading it back as "yo" relies on
        // the untouched byte after it being zero, so it has to be the last value written.
        EXPECT_EQ(CallReal("buffer_write", {b, buffer_text, "yo"}), 0);
        EXPECT_EQ(CallReal("buffer_seek", {b, 0, 0}), 0);
        for (const TypedValue& v : values) EXPECT_EQ(CallReal("buffer_read", {b, v.type}), v.read) << kind << " " << v.type;
        EXPECT_EQ(CallText("buffer_read", {b, buffer_string}), "hi");
        EXPECT_EQ(CallText("buffer_read", {b, buffer_text}), "yo");
        EXPECT_EQ(CallReal("buffer_tell", {b}), 33) << "a text read also passes the byte after the text";
    }
    // A fast buffer takes bytes only.
    double fast = Create(2, buffer_fast);
    EXPECT_EQ(CallReal("buffer_write", {fast, buffer_u8, 9}), 0);
    // The refusal of the type has its own code, -4, distinct from the -2 for a write that does not
    // fit. Neither this nor the rest of the test leaves a report.
    EXPECT_EQ(CallReal("buffer_write", {fast, buffer_u16, 9}), -4);
    Do("buffer_seek", {fast, 0, 0});
    EXPECT_EQ(CallReal("buffer_read", {fast, buffer_u8}), 9);
    EXPECT_EQ(Reported(), "");
}

// Follows the same eight bytes through the builtins on the five kinds. The fill and the poke give
// "aaaZaaaa", seeking 2 back from the end lands on 8 - 2 = 6, and the resize keeps the first five
// bytes, "aaaZa", which the Base64 text and the copy must both show. A size of -1 means up to the
// end.
TEST_F(BufferBuiltins, EveryKindFillsPokesPeeksSeeksHashesResizesAndCopies) {
    for (int kind : {buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer}) {
        SCOPED_TRACE(kind);
        double b = Create(8, kind);
        Do("buffer_fill", {b, 0, buffer_u8, 'a', -1});
        Do("buffer_poke", {b, 3, buffer_u8, 'Z'});
        EXPECT_EQ(CallReal("buffer_peek", {b, 3, buffer_u8}), 'Z');
        EXPECT_EQ(CallReal("buffer_seek", {b, 2, 2}), 6);
        EXPECT_EQ(CallText("buffer_md5", {b, 0, -1}), "ba459165e63ac4d556ffd63cb3251fae");
        Do("buffer_resize", {b, 5});
        EXPECT_EQ(CallReal("buffer_get_size", {b}), 5);
        EXPECT_EQ(CallText("buffer_base64_encode", {b, 0, -1}), "YWFhWmE=");
        double copy = Create(1, buffer_grow);
        Do("buffer_copy", {b, 0, -1, copy, 0});
        EXPECT_EQ(Bytes(copy), "aaaZa");
    }
    EXPECT_EQ(Reported(), "");
}

TEST_F(BufferBuiltins, ReadsPastTheEndReportOnceAndF16ReadsZero) {
    double b = Create(4, buffer_fixed, 4);
    EXPECT_EQ(CallReal("buffer_write", {b, buffer_f16, 1}), -1);
    // The refused f16 write did not move the position: this byte lands at 0, where the read after
    // the rewind finds it.
    EXPECT_EQ(CallReal("buffer_write", {b, buffer_u8, 1}), 0);
    EXPECT_EQ(CallReal("buffer_write", {b, buffer_u32, 1}), -2) << "the aligned u32 would start at 4";
    Do("buffer_seek", {b, 0, 0});
    EXPECT_EQ(CallReal("buffer_read", {b, buffer_u8}), 1);
    EXPECT_EQ(CallReal("buffer_read", {b, buffer_u32}), 0);
    EXPECT_EQ(CountReported("Attempting to read from outside the buffer, returning 0"), 1);
    Do("buffer_seek", {b, 0, 0});
    EXPECT_EQ(CallReal("buffer_read", {b, buffer_f16}), 0);
    // Although the f16 read gives 0, it still moves past the two bytes of the value.
    EXPECT_EQ(CallReal("buffer_tell", {b}), 2);
    EXPECT_EQ(CountReported("Attempting to read from outside the buffer, returning 0"), 1);

    // 64-bit values come back as int64 values.
    double big = Create(8, buffer_grow);
    // INT64_MIN + 5 has no exact double, so the value is passed as an int64 and taken back through
    // a Result. A detour through CallReal would round it. The u64 type returns it as a signed
    // value.
    Do("buffer_write", {big, buffer_u64, Arg::Of(ScriptValue::FromInt64(INT64_MIN + 5))});
    Do("buffer_seek", {big, 0, 0});
    Result r;
    Call(r, "buffer_read", {big, buffer_u64});
    ASSERT_EQ(r.Kind(), VALUE_INT64);
    EXPECT_EQ(r.value.i64, INT64_MIN + 5);
}

TEST_F(BufferBuiltins, PositionsSizesPeeksPokesAndResizes) {
    double b = Create(10, buffer_fixed);
    // Base 2 counts back from the end, 10 - 3 = 7. Base 1 moves from there, and 7 - 20 = -13 is
    // held at 0.
    EXPECT_EQ(CallReal("buffer_seek", {b, 2, 3}), 7);
    EXPECT_EQ(CallReal("buffer_seek", {b, 1, -20}), 0);
    EXPECT_EQ(CallReal("buffer_get_size", {b}), 10);
    Do("buffer_poke", {b, 8, buffer_u16, 0x0102});
    // A u16 at 9 would need bytes 9 and 10 of a ten-byte buffer. The poke leaves byte 9 alone, as
    // the peek at 8 confirms, and a peek there gives 0 instead of half a value. Pokes and peeks do
    // not move the position, so buffer_tell still gives 0.
    Do("buffer_poke", {b, 9, buffer_u16, 0x0304});  // does not fit: nothing
    EXPECT_EQ(CallReal("buffer_peek", {b, 8, buffer_u16}), 0x0102);
    EXPECT_EQ(CallReal("buffer_peek", {b, 9, buffer_u16}), 0);
    EXPECT_EQ(CallReal("buffer_peek", {b, -1, buffer_u8}), 0);
    EXPECT_EQ(CallReal("buffer_tell", {b}), 0);

    // Puts the position at 9, which a buffer of 4 bytes no longer has. After shrinking, the
    // position is 0, not the new end.
    Do("buffer_seek", {b, 0, 9});
    Do("buffer_resize", {b, -5});
    EXPECT_EQ(CallReal("buffer_get_size", {b}), 10) << "a negative size leaves the buffer as it was";
    Do("buffer_resize", {b, 4});
    EXPECT_EQ(CallReal("buffer_get_size", {b}), 4);
    EXPECT_EQ(CallReal("buffer_tell", {b}), 0);
    EXPECT_EQ(CallReal("buffer_sizeof", {buffer_f64}), 8);
    // A string has no fixed size, so its size is given as 0.
    EXPECT_EQ(CallReal("buffer_sizeof", {buffer_string}), 0);

    Result address;
    Call(address, "buffer_get_address", {b});
    EXPECT_EQ(address.Kind(), VALUE_PTR);
    // The script gets the address of the buffer's own data, not of a copy. A bad index gives a
    // null pointer and a report that names the builtin.
    EXPECT_EQ(address.value.ptr, Buffer_Get(int32_t(b))->GetData());
    Result none;
    Call(none, "buffer_get_address", {50});
    EXPECT_EQ(none.value.ptr, nullptr);
    EXPECT_EQ(CountReported("buffer_get_address: Illegal Buffer Index"), 1);
}

// Eight calls, eight reports. The results differ by builtin: write, seek, tell and get_size give
// -1, while read, peek and save give 0. As a successful buffer_save also gives 0, its result
// cannot tell the two apart.
TEST_F(BufferBuiltins, InvalidIndicesAreReportedAndGiveTheFailureResults) {
    EXPECT_EQ(CallReal("buffer_write", {7, buffer_u8, 1}), -1);
    EXPECT_EQ(CallReal("buffer_read", {7, buffer_u8}), 0);
    EXPECT_EQ(CallReal("buffer_peek", {7, 0, buffer_u8}), 0);
    EXPECT_EQ(CallReal("buffer_seek", {7, 0, 0}), -1);
    EXPECT_EQ(CallReal("buffer_tell", {-1}), -1);
    EXPECT_EQ(CallReal("buffer_get_size", {7}), -1);
    EXPECT_EQ(CallReal("buffer_save", {7, "x.bin"}), 0);
    Do("buffer_fill", {7, 0, buffer_u8, 1, 1});
    EXPECT_EQ(CountReported("Illegal Buffer Index"), 8);
}

TEST_F(BufferBuiltins, DeletingABufferInUseIsRefused) {
    double b = Create(4, buffer_fixed);
    // Sets the use count by hand to imitate a buffer that something still holds. A refused delete
    // leaves the buffer fully usable, and the same call succeeds once the count is back at 0.
    Buffer_Get(int32_t(b))->m_useCount = 1;
    Do("buffer_delete", {b});
    EXPECT_EQ(CountReported("Cannot delete buffer, it's in use"), 1);
    EXPECT_EQ(CallReal("buffer_write", {b, buffer_u8, 1}), 0);
    Buffer_Get(int32_t(b))->m_useCount = 0;
    Do("buffer_delete", {b});
    EXPECT_EQ(Buffer_Get(int32_t(b)), nullptr);
}

TEST_F(BufferBuiltins, CopiesAndFills) {
    double a = Create(4, buffer_fixed);
    double b = Create(4, buffer_grow);
    Do("buffer_fill", {a, 0, buffer_u8, 'x', -1});
    EXPECT_EQ(Bytes(a), "xxxx");
    Do("buffer_poke", {a, 3, buffer_u8, 'y'});
    // Source bytes 2 and 3, "xy", go to offset 3 of a four-byte target, which therefore has to
    // grow to 3 + 2 = 5 bytes.
    EXPECT_EQ(CallReal("buffer_copy", {a, 2, 2, b, 3}), 0);
    EXPECT_EQ(Bytes(b), std::string("\0\0\0xy", 5)) << "a grow destination grows";

    // Copying within one buffer is refused even though the two ranges do not overlap here.
    Do("buffer_copy", {a, 0, 1, a, 2});
    EXPECT_EQ(CountReported("Source and Destination buffers can't be the same"), 1);
    // A missing target and a missing source are reported with the same text, hence the count of 2.
    Do("buffer_copy", {a, 0, 1, 99, 0});
    Do("buffer_copy", {99, 0, 1, a, 0});
    EXPECT_EQ(CountReported("Illegal Source Buffer Index"), 2);

    // A u16 fill at alignment 4 puts one copy per aligned slot and zeroes the gaps.
    double c = Create(10, buffer_fixed, 4);
    // The 0xEE bytes make the zeroing visible: without them, gaps left untouched could pass as
    // zeroed ones. The slots start at 0, 4 and 8, and 0x4241 is stored low byte first, as "AB".
    for (int i = 0; i < 10; ++i) Do("buffer_poke", {c, i, buffer_u8, 0xEE});
    Do("buffer_fill", {c, 0, buffer_u16, 0x4241, 10});
    EXPECT_EQ(Bytes(c), std::string("AB\0\0AB\0\0AB", 10));
}

TEST_F(BufferBuiltins, DigestsAndBase64) {
    double b = Create(3, buffer_fixed);
    // Text needs exactly the three bytes available; a string would need a fourth for its
    // terminator.
    Do("buffer_write", {b, buffer_text, "abc"});
    EXPECT_EQ(CallText("buffer_md5", {b, 0, -1}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CallText("buffer_sha1", {b, 0, 3}), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(CallText("buffer_md5", {b, 1, 99}), CallText("buffer_md5", {b, 1, 2})) << "clamped to the end";
    EXPECT_EQ(CallText("buffer_base64_encode", {b, 0, -1}), "YWJj");

    // A wrap buffer digests round its end: "cab" from offset 2.
    double w = Create(3, buffer_wrap);
    Do("buffer_write", {w, buffer_text, "abc"});
    double cab = Create(3, buffer_fixed);
    Do("buffer_write", {cab, buffer_text, "cab"});
    EXPECT_EQ(CallText("buffer_sha1", {w, 2, 3}), CallText("buffer_sha1", {cab, 0, 3}));
    // Offset -1 steps back over the start to the last byte, and six bytes then go round the
    // three-byte buffer twice: c, a, b, c, a, b.
    double twice = Create(6, buffer_fixed);
    Do("buffer_write", {twice, buffer_text, "cabcab"});
    EXPECT_EQ(CallText("buffer_md5", {w, -1, 6}), CallText("buffer_md5", {twice, 0, 6}));

    // Decoding loads the bytes and the zero bytes after them: (4 x 3 / 4) + 4 in all.
    double d = CallReal("buffer_base64_decode", {"YWJj"});
    EXPECT_EQ(Bytes(d), std::string("abc\0\0\0\0", 7));
    // With two bytes and offset 1 there is room for one decoded byte, so the fixed buffer takes
    // "a" and drops the rest.
    double e = Create(2, buffer_fixed);
    Do("buffer_base64_decode_ext", {e, "YWJj", 1});
    EXPECT_EQ(Bytes(e), std::string("\0a", 2));
    // Notes the slot the next buffer would get, so that the failing decode of a number instead of
    // a string can be shown to leave it empty.
    int32_t next = Buffer_FindFreeSlot();
    EXPECT_EQ(CallReal("buffer_base64_decode", {5}), -1);
    EXPECT_EQ(CountReported("Cannot load buffer file"), 1);
    EXPECT_EQ(Buffer_Get(next), nullptr) << "no buffer is left behind";

    // A size of 0 is taken literally, unlike -1: the result is the MD5 of no bytes, not undefined.
    Result empty;
    Call(empty, "buffer_md5", {CallReal("buffer_create", {1, buffer_grow, 1}), 0, 0});
    EXPECT_EQ(empty.Text(), "d41d8cd98f00b204e9800998ecf8427e");
}

// One call walks at most 64 MiB, or the buffer's own size where that is more: a wrap buffer
// asked for more is refused with one line naming the builtin; fixed and grow buffers clamp their
// range to themselves and so never are. Below the cap the digests are exact.
constexpr int32_t kWalkCap = 64 << 20;
// The 16 characters divide 64 MiB evenly, so a 16-byte wrap buffer walked for 64 MiB yields the
// same bytes as one long buffer filled with the pattern. The array also holds a terminator, which
// is why the index is taken modulo 16 and not modulo its size.
constexpr char kPattern[] = "0123456789abcdef";
constexpr char kCapMd5[] = "9a642dae7ae0c32e560fb502491ae3ff";  // the pattern over 64 MiB
constexpr char kCapSha1[] = "3cc1b89408b3972918e780aa2646bf85d2db67ba";
constexpr char kCapAndOneMd5[] = "24a50157c6d425b2621792927abd4979";  // over 64 MiB + 16

// Adds patterned buffers and a running count of refusal lines to the buffer fixture. The expected
// digests hold only for contents made by Patterned.
class BufferWalks : public BufferBuiltins {
protected:
    double Patterned(int32_t size, int kind) {
        const double b = Create(size, kind);
        // Filling through m_pData leaves the position alone and avoids a builtin call per byte,
        // which matters at 64 MiB. The creation must have succeeded, since the pointer is not
        // checked.
        uint8_t* bytes = Buffer_Get(int32_t(b))->m_pData;
        for (int32_t i = 0; i < size; ++i) bytes[i] = uint8_t(kPattern[i % 16]);
        return b;
    }
    // The line a refusal prints, and how often the console holds it since the last look.
    int Refusals(const std::string& builtin, int64_t size) {
        const std::string printed = Printed();
        // The line carries the size as the script asked for it, so callers pass the requested
        // size, not a clamped one.
        const std::string line = builtin + ": " + std::to_string(size) + " bytes are more than one call may walk; nothing done\n";
        int n = 0;
        for (size_t at = printed.find(line, seen_); at != std::string::npos; at = printed.find(line, at + 1)) ++n;
        // Remembers how much of the console text has been searched. Callers ask after each case,
        // even when they expect 0, so that a line from one case is not counted in the next.
        seen_ = printed.size();
        return n;
    }
    size_t seen_ = 0;
};

TEST_F(BufferWalks, DigestsWalkAtMostTheCapOrTheBuffersOwnSize) {
    // The limit is the larger of 64 MiB and the buffer's size, tested on both sides. A 16-byte
    // wrap buffer may walk kWalkCap bytes but not one more; one of kWalkCap + 16 bytes may walk
    // its own size but not kWalkCap + 17. INT32_MAX on a fixed or grow buffer of 16 bytes shrinks
    // to 16 and passes.
    const struct {
        const char* builtin;
        int kind;
        int32_t bufferSize, offset, size;
        const char* digest;  // null: refused
    } cases[] = {
        {"buffer_md5", buffer_wrap, 16, 0, kWalkCap, kCapMd5},
        {"buffer_sha1", buffer_wrap, 16, 0, kWalkCap, kCapSha1},
        {"buffer_md5", buffer_wrap, 16, 0, kWalkCap + 1, nullptr},
        {"buffer_sha1", buffer_wrap, 16, 3, INT32_MAX, nullptr},
        {"buffer_md5", buffer_wrap, 16, 8, 32, "2fed21b806c352b95b52d9ef04cd24d9"},  // 89abcdef01234567 twice
        {"buffer_md5", buffer_fixed, 16, 0, INT32_MAX, "4032af8d61035123906e58e067140cc5"},
        {"buffer_sha1", buffer_grow, 16, 0, INT32_MAX, "fe5567e8d769550852182cdf69d74bb16dff8e29"},
        {"buffer_md5", buffer_fixed, kWalkCap + 16, 0, -1, kCapAndOneMd5},
        {"buffer_md5", buffer_grow, kWalkCap + 16, 0, INT32_MAX, kCapAndOneMd5},
        {"buffer_md5", buffer_wrap, kWalkCap + 16, 0, kWalkCap + 16, kCapAndOneMd5},
        {"buffer_md5", buffer_wrap, kWalkCap + 16, 0, kWalkCap + 17, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.builtin) + " of " + std::to_string(c.size) + " on kind " + std::to_string(c.kind) +
                     " of " + std::to_string(c.bufferSize));
        const double b = Patterned(c.bufferSize, c.kind);
        // A refused digest is undefined, which differs from an empty string, so the raw Result is
        // examined.
        Result digest;
        Call(digest, c.builtin, {b, c.offset, c.size});
        if (c.digest) {
            EXPECT_EQ(digest.Text(), c.digest);
        } else {
            EXPECT_TRUE(digest.IsUndefined());
        }
        EXPECT_EQ(Refusals(c.builtin, c.size), c.digest ? 0 : 1);
        // Deleting the buffer inside the loop keeps at most one of the 64 MiB buffers alive at a
        // time.
        Do("buffer_delete", {b});
    }
    // Refusals are console lines and not reported errors, so this stays empty even after the
    // refused cases.
    EXPECT_EQ(Reported(), "");
}

TEST_F(BufferWalks, FillsAndCopiesWalkAtMostTheCapOrTheBuffersOwnSize) {
    const struct {
        int kind;
        int32_t size;
        bool refused;
    } fills[] = {
        {buffer_wrap, kWalkCap, false}, {buffer_wrap, kWalkCap + 1, true}, {buffer_wrap, INT32_MAX, true},
        {buffer_fixed, INT32_MAX, false}, {buffer_grow, INT32_MAX, false},
    };
    for (const auto& c : fills) {
        SCOPED_TRACE("fill of " + std::to_string(c.size) + " on kind " + std::to_string(c.kind));
        const double b = Patterned(16, c.kind);
        // 0x37 is the character '7'. A refused fill must leave the pattern whole, with no part of
        // it overwritten, and an oversized fill of a grow buffer covers its 16 bytes without
        // enlarging it.
        Do("buffer_fill", {b, 0, buffer_u8, 0x37, c.size});
        EXPECT_EQ(Bytes(b), c.refused ? std::string(kPattern) : std::string(16, '7'));
        EXPECT_EQ(Refusals("buffer_fill", c.size), c.refused ? 1 : 0);
        Do("buffer_delete", {b});
    }

    // A wrap source gives as many bytes as the size asks, and a grow destination takes them all.
    const struct {
        int sourceKind;
        int32_t size;
        int32_t grownTo;  // 1: refused, the destination untouched
    } copies[] = {
        {buffer_wrap, kWalkCap, kWalkCap}, {buffer_wrap, kWalkCap + 1, 1}, {buffer_wrap, INT32_MAX, 1},
        {buffer_fixed, INT32_MAX, 16},
    };
    for (const auto& c : copies) {
        SCOPED_TRACE("copy of " + std::to_string(c.size) + " from kind " + std::to_string(c.sourceKind));
        const double source = Patterned(16, c.sourceKind);
        const double target = Create(1, buffer_grow);
        // The result is 0 for a refused copy as well, so the target's size and the console line
        // are what tell the cases apart.
        EXPECT_EQ(CallReal("buffer_copy", {source, 0, c.size, target, 0}), 0);
        EXPECT_EQ(CallReal("buffer_get_size", {target}), c.grownTo);
        EXPECT_EQ(Refusals("buffer_copy", c.size), c.grownTo == 1 ? 1 : 0);
        // The grown target holds exactly kWalkCap bytes, so digesting it whole is still within the
        // limit and checks the copied contents, not just their length.
        if (c.grownTo == kWalkCap) EXPECT_EQ(CallText("buffer_md5", {target, 0, -1}), kCapMd5);
        Do("buffer_delete", {source});
        Do("buffer_delete", {target});
    }
    EXPECT_EQ(Reported(), "");
}

TEST_F(BufferBuiltins, FilesAreSavedIntoTheSaveAreaAndLoadedBack) {
    double b = Create(6, buffer_fixed);
    Do("buffer_write", {b, buffer_text, "abcdef"});
    // The backslash separates folders, and the missing folder is created: the file appears as
    // saves/all.bin in the save area.
    EXPECT_EQ(CallReal("buffer_save", {b, "saves\\all.bin"}), 0);
    Do("buffer_save_ext", {b, "part.bin", 1, 3});
    EXPECT_EQ(qxtest::ReadFile(save_ + "/saves/all.bin"), "abcdef");
    EXPECT_EQ(qxtest::ReadFile(save_ + "/part.bin"), "bcd");

    // Loading finds the file in the save area and makes a grow buffer, even though a fixed one was
    // saved.
    double loaded = CallReal("buffer_load", {"saves/all.bin"});
    EXPECT_EQ(Bytes(loaded), "abcdef");
    EXPECT_EQ(Buffer_Get(int32_t(loaded))->m_type, buffer_grow);
    Put(bundle_ + "/bundled.bin", "XYZ");
    // "XYZ" goes to offset 4 of six bytes, so X and Y fit and Z is dropped. The partial load below
    // then takes one byte from file offset 1, "Y", and puts it at buffer offset 0.
    Do("buffer_load_ext", {b, "bundled.bin", 4});
    EXPECT_EQ(Bytes(b), "abcdXY") << "a fixed buffer clips";
    Do("buffer_load_partial", {b, "bundled.bin", 1, 1, 0});
    EXPECT_EQ(Bytes(b), "Ybcd" "XY");

    // As with the failed decode, the free slot is noted first to show that a failed load leaves no
    // buffer in it.
    int32_t next = Buffer_FindFreeSlot();
    EXPECT_EQ(CallReal("buffer_load", {"missing.bin"}), -1);
    EXPECT_EQ(CountReported("Cannot load buffer file"), 1);
    EXPECT_EQ(Buffer_Get(next), nullptr);
    EXPECT_EQ(CallReal("buffer_load", {"http://example.com/x.bin"}), -1);
    // An absolute path outside the save area is not written to, whatever the call returns.
    Do("buffer_save", {b, "/etc/qx-buffer.bin"});
    EXPECT_FALSE(Exists("/etc/qx-buffer.bin"));
}
}  // namespace
