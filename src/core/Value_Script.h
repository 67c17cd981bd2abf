// The dynamic value that scripts, builtins, variables and containers pass around: a 16-byte
// tagged payload with reference-counted strings and two-dimensional arrays.
//
// The value is a plain struct on purpose: compiled code and the call gate copy it bit for bit and
// builtins never release their arguments, so taking and dropping references is always an explicit
// call (Assign, FreePayload). Use ScopedValue for temporaries that must be released on every path.
#pragma once
#include <cstdint>
#include <type_traits>

class QxObjectBase;
class ValueRecordWriter;
class ValueRecordReader;
struct ScriptArray;
struct ScriptString;

// Kinds, in the low 24 bits of the kind word.
enum : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_MATRIX = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_UNSET = 0xFFFFFF,
};
constexpr uint32_t VALUE_KIND_MASK = 0xFFFFFF;

// High bits of the kind word of a real that holds the index of a nested ds map or list owned by
// the container the value sits in. Only the ds containers set them.
constexpr uint32_t VALUE_MARK_MAP = 0x80000000u;
constexpr uint32_t VALUE_MARK_LIST = 0x40000000u;

enum : uint32_t {
    VALUE_FLAG_ENUMERABLE = 1,
    VALUE_FLAG_CONFIGURABLE = 2,
    VALUE_FLAG_WRITABLE = 4,
    VALUE_FLAG_OWNS_POINTER = 8,  // releasing a VALUE_PTR deletes its ScriptPointee
};

// Element (i, j) of an array is addressed by the packed index i * 32000 + j, split by truncating
// division; ARRAY_INDEX_NONE addresses the whole value.
constexpr int32_t ARRAY_ROW_STRIDE = 32000;
constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;

// What an owning VALUE_PTR points to: releasing the value deletes it through this base.
class ScriptPointee {
public:
    virtual ~ScriptPointee() = default;
};

struct ScriptValue {
    union {
        int64_t i64 = 0;  // zero bytes read as real 0
        double real;      // VALUE_REAL and VALUE_BOOL (0.0 or 1.0)
        int32_t i32;
        ScriptString* str;  // may be null
        ScriptArray* arr;
        void* ptr;
        QxObjectBase* obj;
    };
    uint32_t flags = 0;
    uint32_t kind = VALUE_REAL;

    uint32_t Kind() const { return kind & VALUE_KIND_MASK; }
    // Kinds 1 to 4 (the whole word, so a marked real never counts); only 1, 2 and 3 do anything.
    bool NeedsRelease() const { return ((kind - 1) & 0xFFFFFC) == 0; }

    // Copies `source` (kind word, flags, payload by the kind's copy rule, adding a reference to a
    // string or array and claiming an ownerless array); the old payload is released.
    ScriptValue& Assign(const ScriptValue& source) {
        // A plain real over a value that holds nothing to release comes to a bit copy.
        if (source.kind == VALUE_REAL && !NeedsRelease()) {
            CopyFields(source);
            return *this;
        }
        return AssignAny(source);
    }
    ScriptValue& AssignAny(const ScriptValue& source);  // every kind

    // A bit copy, field by field: values are mostly just made, field by field, and a 16-byte
    // load of one would wait for those stores to reach the cache instead of having them
    // forwarded. The empty asm statements keep the compiler from merging the loads.
    void CopyFields(const ScriptValue& source) {
        int64_t payload = source.i64;
        uint32_t f = source.flags, k = source.kind;
        asm("" : "+r"(payload), "+r"(f), "+r"(k));
        i64 = payload;
        flags = f;
        kind = k;
    }
    // Releases the payload (the pointer becomes null); the caller then gives the value a kind.
    // Inline for the kinds that hold nothing, which is most values.
    void FreePayload() {
        if (NeedsRelease()) ReleasePayload();
    }
    void ReleasePayload();  // FreePayload for kinds 1 to 4

    void SetString(const char* text);                 // releases, clears the flags, copies the text
    void InitString(const char* text);                // the same for a value that holds nothing yet
    void AdoptString(const ScriptString& prepared);   // takes over prepared.text without copying
    const char* GetText() const;                      // null unless a string with text

    // Indexed access for compiled code: element (i, j) for reading, or null after an error.
    ScriptValue* ElementAt(int32_t index);
    // Element (i, j) for writing, made, grown and unshared as needed; null for a negative i or j.
    ScriptValue* ElementForWrite(int32_t index);

    // Numeric views; an array yields its element (0, 0), made if missing.
    double AsReal();
    int32_t AsInt32();
    int64_t AsInt64();
    void* AsPointer();

    ScriptValue& AddAssign(ScriptValue& b);
    ScriptValue PostIncrement();  // the result is the old value; the caller releases it
    ScriptValue PostDecrement();

    // The value record of saved games and property tables.
    void WriteToBuffer(ValueRecordWriter& out) const;
    // Into a value that holds nothing yet; false (the value undefined) for a damaged record.
    bool ReadFromBuffer(ValueRecordReader& in);

    // Fresh values that hold no references.
    static ScriptValue OfKind(uint32_t k) {
        ScriptValue v;
        v.kind = k;
        return v;
    }
    static ScriptValue FromReal(double d) {
        ScriptValue v;
        v.real = d;
        return v;
    }
    static ScriptValue FromBool(bool b) {
        ScriptValue v = OfKind(VALUE_BOOL);
        v.real = b ? 1.0 : 0.0;
        return v;
    }
    static ScriptValue FromInt32(int32_t n) {
        ScriptValue v = OfKind(VALUE_INT32);
        v.i32 = n;
        return v;
    }
    static ScriptValue FromInt64(int64_t n) {
        ScriptValue v = OfKind(VALUE_INT64);
        v.i64 = n;
        return v;
    }
    static ScriptValue FromPointer(void* p) {
        ScriptValue v = OfKind(VALUE_PTR);
        v.ptr = p;
        return v;
    }
};
static_assert(sizeof(ScriptValue) == 16, "values are 16 bytes: compiled code and the record rely on it");
static_assert(std::is_trivially_copyable_v<ScriptValue>, "the call gate copies values bit for bit");

struct ScriptString {
    char* text;  // NUL-terminated UTF-8 from the memory manager, owned; may be null
    int32_t refCount;
    int32_t length;  // byte length of the text when the string was made

    // The constructor: a copy of `text` (null stays null, length 0) with reference count 1.
    static ScriptString* Create(const char* text);
    // A new string of a's text followed by b's (either string or text may be missing; null text
    // when both are), from the stored lengths.
    static ScriptString* Concat(const ScriptString* a, const ScriptString* b);
    void Release();  // at 0 the text and the string are freed
};
ScriptString* ScriptString_Release(ScriptString* string);  // null-safe; returns null

struct ScriptArrayRow {
    int32_t length;
    int32_t capacity;    // items allocated, at least the length: a row grown by stores doubles
    ScriptValue* items;  // null when nothing is allocated
};

struct ScriptArray {
    int32_t refCount;
    uint32_t gcStamp;  // the last collection pass that walked this array's elements
    ScriptArrayRow* rows;
    const ScriptValue* owner;  // the value that may write in place; compared, never followed
    int32_t visitStamp;        // last text conversion that printed this array
    int32_t rowCount;
    int32_t rowCapacity;  // rows allocated, at least the row count

    // Stores a copy of `x` at the packed index, growing the array to fit; a negative i or j
    // writes nothing and fills the ArrayBoundsRecord. For a caller that may write in place.
    void SetElement(const ScriptValue& x, int32_t index);
};
ScriptArray* ScriptArray_Create(const ScriptValue* owner);
// A private copy for copy-on-write: items copied by the copy rule (strings and nested arrays
// shared, not copied deeper).
ScriptArray* ScriptArray_Duplicate(const ScriptArray* array, const ScriptValue* newOwner);

// Element read into a value for builtins and the interpreter: false when out of range (the
// destination becomes real 0 and the ArrayBoundsRecord tells where).
bool ScriptValue_GetElement(ScriptValue& dest, ScriptValue& source, int32_t index);
// Assignment into a variable with an optional index, with copy-on-write of a shared array.
void ScriptValue_SetElement(ScriptValue& variable, const ScriptValue& x, int32_t index);

// The last out-of-range element access. Element operations only set it: a caller that wants to
// detect a failed access clears outOfRange first and tests it afterwards.
struct ArrayBoundsRecord {
    uint8_t outOfRange;
    int32_t i;
    int32_t j;
    int32_t rowCount;   // 0 when there is no array
    int32_t rowLength;  // -1 when the row does not exist
};
extern ArrayBoundsRecord g_ArrayBoundsRecord;

// Counters of the text form: every converted value advances `calls`; a conversion that starts at
// depth 0 stamps itself with it, and an array whose stamp is not below that was already printed.
struct ValueTextVisit {
    int32_t calls;
    int32_t depth;
    int32_t topStamp;
};
extern ValueTextVisit g_ValueTextVisit;

// Clears the module's state for a game restart or a test. The text counters keep running: arrays
// that survive a restart carry stamps from them.
void Value_ResetState();

// Owns one value for the length of a scope and releases it at the end.
class ScopedValue {
public:
    ScopedValue() = default;
    // Takes over the references `v` holds (for results of operators and views).
    explicit ScopedValue(const ScriptValue& v) : value_(v) {}
    ~ScopedValue() { value_.FreePayload(); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

    ScriptValue& operator*() { return value_; }
    ScriptValue* operator->() { return &value_; }

private:
    ScriptValue value_;
};
