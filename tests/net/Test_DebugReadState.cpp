// The debugger's view of the game's state, asked for by direct calls with crafted requests: values
// and their handles, instances, script objects, array windows and the state of the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Object_Base.h"
#include "core/Value_Script.h"
#include "data/Buffer_Core.h"
#include "net/Debug_Read.h"
#include "net/Debug_Values.h"
#include "net/Debug_Wire.h"

namespace {

// Reads a reply back field by field.
class ReplyReader {
public:
    explicit ReplyReader(const IBuffer& buffer)
        : bytes_(buffer.m_pData, buffer.m_pData + buffer.m_cursor) {}
    uint32_t U32() { return Take<uint32_t>(); }
    int32_t S32() { return Take<int32_t>(); }
    uint64_t U64() { return Take<uint64_t>(); }
    float F32() { return Take<float>(); }
    double F64() { return Take<double>(); }
    std::string Text() {
        const uint32_t n = U32();
        std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), n ? n - 1 : 0);
        position_ += n;
        return text;
    }
    // A value's kind word, then its reference.
    uint64_t Reference() {
        U32();
        return U64();
    }
    size_t Left() const { return bytes_.size() - position_; }

private:
    template <typename T>
    T Take() {
        T v{};
        if (position_ + sizeof(T) <= bytes_.size()) std::memcpy(&v, bytes_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return v;
    }
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

class DebugValues : public ::testing::Test {
protected:
    void TearDown() override { Debug_ResetHandles(); }
    // The reply's bytes for one value.
    ReplyReader Written(const ScriptValue& v) {
        buffer_ = std::make_unique<IBuffer>();
        DebugReply reply(buffer_.get());
        Debug_WriteValue(reply, v);
        return ReplyReader(*buffer_);
    }
    std::unique_ptr<IBuffer> buffer_;
};

TEST_F(DebugValues, EachKindIsSentAsTheTableSays) {
    ReplyReader real = Written(ScriptValue::FromReal(2.5));
    EXPECT_EQ(real.U32(), VALUE_REAL);
    EXPECT_EQ(real.F64(), 2.5);
    ReplyReader i32 = Written(ScriptValue::FromInt32(-7));
    EXPECT_EQ(i32.U32(), VALUE_INT32);
    EXPECT_EQ(i32.S32(), -7);
    ReplyReader i64 = Written(ScriptValue::FromInt64(int64_t(1) << 40));
    EXPECT_EQ(i64.U32(), VALUE_INT64);
    EXPECT_EQ(i64.U64(), uint64_t(1) << 40);
    ScriptValue text;
    text.InitString("abc");
    ReplyReader s = Written(text);
    EXPECT_EQ(s.U32(), VALUE_STRING);
    EXPECT_EQ(s.Text(), "abc");
    text.FreePayload();
    // Undefined, unset and the other kinds without a payload are their kind word alone.
    for (uint32_t kind : {VALUE_UNDEFINED, VALUE_UNSET, VALUE_NULL, VALUE_VEC3}) {
        ReplyReader r = Written(ScriptValue::OfKind(kind));
        EXPECT_EQ(r.U32(), kind);
        EXPECT_EQ(r.Left(), 0u) << kind;
    }
    // The kind word goes whole, flag bits included.
    ScriptValue marked = ScriptValue::FromReal(3);
    marked.kind |= VALUE_MARK_LIST;
    ReplyReader m = Written(marked);
    EXPECT_EQ(m.U32(), VALUE_REAL | VALUE_MARK_LIST);
    EXPECT_EQ(m.F64(), 3.0);
}

TEST_F(DebugValues, ReferencesAreHandlesNotAddresses) {
    ScriptValue a = ScriptValue::OfKind(VALUE_ARRAY);
    a.arr = ScriptArray_Create(&a);
    ScriptValue p = ScriptValue::FromPointer(&a);
    ReplyReader first = Written(a);
    EXPECT_EQ(first.U32(), VALUE_ARRAY);
    const uint64_t handle = first.U64();
    EXPECT_NE(handle, 0u);
    EXPECT_NE(handle, uint64_t(reinterpret_cast<uintptr_t>(a.arr)));
    EXPECT_EQ(Written(a).Reference(), handle) << "the same array keeps its handle";
    ReplyReader pointer = Written(p);
    EXPECT_EQ(pointer.U32(), VALUE_PTR);
    const uint64_t pointerHandle = pointer.U64();
    EXPECT_NE(pointerHandle, uint64_t(reinterpret_cast<uintptr_t>(&a)));
    EXPECT_NE(pointerHandle, handle);
    EXPECT_EQ(Debug_FindArray(handle), a.arr);
    // A handle of another kind, and forged ones, name nothing.
    EXPECT_EQ(Debug_FindArray(pointerHandle), nullptr);
    EXPECT_EQ(Debug_FindObject(handle), nullptr);
    for (uint64_t forged : {uint64_t(0), uint64_t(12345), uint64_t(reinterpret_cast<uintptr_t>(a.arr)), ~uint64_t(0)})
        EXPECT_EQ(Debug_FindArray(forged), nullptr) << forged;
    // Null references are 0.
    ScriptValue none = ScriptValue::OfKind(VALUE_ARRAY);
    EXPECT_EQ(Written(none).Reference(), 0u);
    a.FreePayload();
}

TEST_F(DebugValues, AHandleHoldsItsArrayOnlyWhileTheGameDoes) {
    ScriptValue text;
    text.InitString("kept");
    ScriptString* string = text.str;
    ScriptValue a = ScriptValue::OfKind(VALUE_ARRAY);
    a.arr = ScriptArray_Create(&a);
    a.arr->SetElement(text, 0);
    ASSERT_EQ(string->refCount, 2);
    ScriptArray* array = a.arr;
    const uint64_t handle = Written(a).Reference();
    EXPECT_EQ(array->refCount, 2) << "the table holds one reference";
    // A second holder keeps it live after the first lets go.
    ScriptValue b;
    b.Assign(a);
    a.FreePayload();
    EXPECT_EQ(Debug_FindArray(handle), array);
    // Once only the table holds it, it reads as null and is freed with its items.
    b.FreePayload();
    EXPECT_EQ(array->refCount, 1);
    EXPECT_EQ(Debug_FindArray(handle), nullptr);
    EXPECT_EQ(string->refCount, 1);
    EXPECT_EQ(Debug_HandleCount(), 0);
    text.FreePayload();
}

TEST_F(DebugValues, ASweepAndAResetLetGoOfTheArrays) {
    ScriptValue a = ScriptValue::OfKind(VALUE_ARRAY);
    a.arr = ScriptArray_Create(&a);
    ScriptValue c = ScriptValue::OfKind(VALUE_ARRAY);
    c.arr = ScriptArray_Create(&c);
    ScriptArray* kept = c.arr;
    const uint64_t gone = Written(a).Reference();
    const uint64_t live = Written(c).Reference();
    a.FreePayload();
    Debug_SweepHandles();
    EXPECT_EQ(Debug_HandleCount(), 1);
    EXPECT_EQ(Debug_FindArray(gone), nullptr);
    EXPECT_EQ(kept->refCount, 2);
    Debug_ResetHandles();
    EXPECT_EQ(kept->refCount, 1);
    EXPECT_EQ(Debug_FindArray(live), nullptr) << "a handle from before the reset";
    EXPECT_NE(Written(c).Reference(), live) << "numbers are not given out again";
    c.FreePayload();
}

TEST_F(DebugValues, AnObjectHandleReadsAsNullOnceTheObjectIsReleased) {
    QxObjectBase* object = QxObjectBase_Create(2, VALUE_UNSET, true);
    ScriptValue v = ScriptValue::OfKind(VALUE_OBJECT);
    v.obj = object;
    const uint64_t handle = Written(v).Reference();
    EXPECT_EQ(Debug_FindObject(handle), object);
    QxObjectBase_Release(object);
    EXPECT_EQ(Debug_FindObject(handle), nullptr);
    // A new object at the same address gets a handle of its own.
    QxObjectBase* again = QxObjectBase_Create(2, VALUE_UNSET, true);
    v.obj = again;
    const uint64_t second = Written(v).Reference();
    EXPECT_NE(second, handle);
    EXPECT_EQ(Debug_FindObject(second), again);
    EXPECT_EQ(Debug_FindObject(handle), nullptr);
    QxObjectBase_Release(again);
}

}  // namespace
