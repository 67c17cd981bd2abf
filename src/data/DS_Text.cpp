/*
 * Writes script values as kind words followed by their payloads, and reads them back in three
 * layouts. Writing recurses from DS_WriteValue through WriteValueAt and WriteArray. Reading has to
 * begin with DS_OpenText, which picks the mode and sets the budget; ReadValueAt then dispatches on
 * that mode, and ReadArray calls it again for nested items. Position, mode and budget all live in
 * the DS_TextReader passed along, so after a failed read it stands part-way through the text and
 * cannot be resumed.
 */
#include "data/DS_Text.h"

#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/Stream_Memory.h"
#include "core/Value_Internal.h"

namespace {
int64_t Remaining(const CStream& in) { return in.GetSize() - in.GetPosition(); }
bool Has(const CStream& in, int64_t n) { return Remaining(in) >= n; }

void WriteValueAt(CStream& out, const ScriptValue& value, int32_t depth);

// A null array goes out as zero rows. Counting the kind word in front, one row of two int32 items
// takes 4 + 4 + 4 + 2 * (4 + 4) = 28 bytes.
void WriteArray(CStream& out, const ScriptArray* array, int32_t depth) {
    const int32_t rows = array ? array->rowCount : 0;
    out.WriteInteger(rows);
    for (int32_t r = 0; r < rows; ++r) {
        const ScriptArrayRow& row = array->rows[r];
        out.WriteInteger(row.length);
        for (int32_t k = 0; k < row.length; ++k) WriteValueAt(out, row.items[k], depth + 1);
    }
}

void WriteValueAt(CStream& out, const ScriptValue& value, int32_t depth) {
    // An array nested past what the reader takes (or holding itself) goes out as undefined.
    if (value.kind == VALUE_ARRAY && depth >= DS_TEXT_MAX_DEPTH) {
        // The outermost value has depth 0, so arrays at depths 0 to 63 are written and one at 64
        // becomes a bare kind word. Written as an array, it would make ReadArray fail the whole
        // text.
        out.WriteInteger(int32_t(VALUE_UNDEFINED));
        return;
    }
    out.WriteInteger(int32_t(value.kind));
    switch (value.kind) {  // the whole word: a marked real is none of these
        case VALUE_REAL:
        case VALUE_BOOL:
            out.WriteReal(value.real);
            break;
        case VALUE_STRING:
            out.WriteString(value.GetText());
            break;
        case VALUE_ARRAY:
            WriteArray(out, value.arr, depth);
            break;
        case VALUE_PTR:
            // Widened to eight bytes whatever the pointer size, to match what ReadCurrent asks
            // for.
            out.WriteInt64(int64_t(reinterpret_cast<intptr_t>(value.ptr)));
            break;
        case VALUE_UNDEFINED:
            break;
        case VALUE_INT32:
            out.WriteInteger(value.i32);
            break;
        case VALUE_INT64:
            out.WriteInt64(value.i64);
            break;
        default:
            // The kind word is already out and no payload follows.
            dbg_printf("Attempting to WriteValue for unsupported type %d\n", int(value.kind));
            break;
    }
}

// u32 byte count and the bytes; the count must fit in what follows.
bool ReadText(CStream& in, ScriptValue& value) {
    if (!Has(in, 4)) return false;
    // Unsigned, so a length word of -1 becomes 4294967295 and fails the check below instead of
    // passing it as a negative number.
    const uint32_t length = uint32_t(in.ReadInteger());
    if (!Has(in, length)) return false;
    std::string text(length, '\0');
    in.Read(text.data(), length);
    value.InitString(text.c_str());
    return true;
}

bool ReadReal(CStream& in, ScriptValue& value, uint32_t kind) {
    if (!Has(in, 8)) return false;
    value.kind = kind;
    value.real = in.ReadReal();
    return true;
}

bool ReadValueAt(ScriptValue& value, DS_TextReader& text, int32_t depth);

bool ReadArray(ScriptValue& value, DS_TextReader& text, int32_t depth) {
    int32_t rows;
    if (depth >= DS_TEXT_MAX_DEPTH || !DS_ReadCount(text, rows)) return false;
    value.kind = VALUE_ARRAY;
    // Attached to the value before any item is read, so that when a later count or item fails,
    // ReadValueAt can release the partly filled array.
    value.arr = ScriptArray_Create(&value);
    Array_GrowRows(value.arr, rows);
    for (int32_t r = 0; r < rows; ++r) {
        ScriptArrayRow& row = value.arr->rows[r];
        int32_t length;
        if (!DS_ReadCount(text, length)) return false;
        Array_GrowRow(row, length);
        for (int32_t k = 0; k < length; ++k)
            if (!ReadValueAt(row.items[k], text, depth + 1)) return false;
    }
    return true;
}

// Kinds an older text may name without a payload: their zero payload is a sound value, and the
// current form writes and reads them back. Any other word (objects, accessors, marked reals)
// would make a value that names something it does not own; it reads as undefined.
bool IsPlainKind(uint32_t kind) {
    switch (kind) {
        case VALUE_PTR:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
            return true;
        default:
            return false;
    }
}

bool ReadCurrent(ScriptValue& value, DS_TextReader& text, uint32_t kind, int32_t depth) {
    CStream& in = text.in;
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return ReadReal(in, value, kind);
        case VALUE_STRING:
            return ReadText(in, value);
        case VALUE_ARRAY:
            return ReadArray(value, text, depth);
        case VALUE_PTR:
            // A pointer from a text is never owned: releasing the value deletes nothing.
            if (!Has(in, 8)) return false;
            value = ScriptValue::FromPointer(reinterpret_cast<void*>(intptr_t(in.ReadInt64())));
            return true;
        case VALUE_UNDEFINED:
            return true;
        case VALUE_INT32:
            if (!Has(in, 4)) return false;
            value = ScriptValue::FromInt32(in.ReadInteger());
            return true;
        case VALUE_INT64:
            if (!Has(in, 8)) return false;
            value = ScriptValue::FromInt64(in.ReadInt64());
            return true;
        default:
            // The value stays undefined and the read goes on; no payload is skipped, as
            // WriteValueAt writes none for a kind it does not support.
            dbg_printf("Attempting to ReadValue for unsupported type %d\n", int(kind));
            return true;
    }
}

bool ReadOld(ScriptValue& value, DS_TextReader& text, uint32_t kind, int32_t depth) {
    switch (kind) {
        case VALUE_REAL:
            return ReadReal(text.in, value, kind);
        case VALUE_STRING:
            return ReadText(text.in, value);
        case VALUE_ARRAY:
            return ReadArray(value, text, depth);
        default:
            if (IsPlainKind(kind)) value = ScriptValue::OfKind(kind);
            return true;
    }
}

// Each value carries both a real and a string whatever its kind, and both must be consumed to
// reach the next one: with the text "ab" that is 4 + 8 + 4 + 2 = 18 bytes. Any kind but string
// yields the real.
bool ReadLegacy(ScriptValue& value, CStream& in, uint32_t kind) {
    ScriptValue number;
    if (!ReadReal(in, number, VALUE_REAL)) return false;
    ScriptValue text = ScriptValue::OfKind(VALUE_UNDEFINED);
    if (!ReadText(in, text)) return false;
    if (kind == VALUE_STRING) {
        value = text;
    } else {
        // The string is not handed on in this branch, so it is released here.
        text.FreePayload();
        value = number;
    }
    return true;
}

bool ReadValueAt(ScriptValue& value, DS_TextReader& text, int32_t depth) {
    // Set first because the slot's old content is overwritten, not released, and because several
    // readers return true without touching the value.
    value = ScriptValue::OfKind(VALUE_UNDEFINED);
    if (!Has(text.in, 4)) return false;
    const uint32_t kind = uint32_t(text.in.ReadInteger());
    bool ok;
    switch (text.mode) {
        case DS_READ_LEGACY:
            ok = ReadLegacy(value, text.in, kind);
            break;
        case DS_READ_OLD:
            ok = ReadOld(value, text, kind, depth);
            break;
        default:
            ok = ReadCurrent(value, text, kind, depth);
            break;
    }
    if (!ok) {
        // Frees what was built before the failure. Nested items pass here first, so each has
        // already cleaned up after itself when its array is freed.
        value.FreePayload();
        value = ScriptValue::OfKind(VALUE_UNDEFINED);
    }
    return ok;
}
}  // namespace

void DS_WriteValue(CStream& out, const ScriptValue& value) { WriteValueAt(out, value, 0); }

bool DS_ReadValue(ScriptValue& value, DS_TextReader& text) { return ReadValueAt(value, text, 0); }

std::string DS_StreamText(const CStream& out) { return out.ConvertToHex(); }

bool DS_OpenText(DS_TextReader& text, const char* hex, int32_t currentHeader, bool legacy) {
    text.in.ConvertFromHex(hex ? hex : "");
    // A text too short for a header counts as header 0, which matches none of the DS_HEADER
    // numbers.
    const int32_t header = Has(text.in, 4) ? text.in.ReadInteger() : 0;
    if (header != currentHeader && header != currentHeader - 1) return false;
    // The legacy flag outranks the header. Without it, a list text with 302 is read as current and
    // one with 301 as old.
    text.mode = legacy ? DS_READ_LEGACY : (header == currentHeader ? DS_READ_CURRENT : DS_READ_OLD);
    text.unclaimed = Remaining(text.in);
    return true;
}

bool DS_ClaimItems(DS_TextReader& text, int64_t count, int64_t bytesEach) {
    // The range check comes before the product, so a negative count can never add to the budget.
    if (count < 0 || count > DS_MAX_SLOTS) return false;
    const int64_t bytes = count * bytesEach;
    // Both limits matter. With 40 bytes after the header, a count of 8 claims 32 and leaves 8. If
    // the first item is an array, 28 bytes still remain after its row count, yet a count of 3
    // needs 12 and is refused: those bytes are promised to the other items.
    if (bytes > Remaining(text.in) || bytes > text.unclaimed) return false;
    text.unclaimed -= bytes;
    return true;
}

bool DS_ReadCount(DS_TextReader& text, int32_t& count, int64_t bytesEach) {
    count = 0;
    if (!Has(text.in, 4)) return false;
    const int32_t n = text.in.ReadInteger();
    if (!DS_ClaimItems(text, n, bytesEach)) return false;
    count = n;
    return true;
}

bool DS_ReadValues(ScriptValue* items, int32_t count, DS_TextReader& text) {
    for (int32_t i = 0; i < count; ++i) {
        if (DS_ReadValue(items[i], text)) continue;
        // Slot i was already made undefined by DS_ReadValue, so only the slots before it hold
        // anything to release.
        for (int32_t k = 0; k < i; ++k) {
            items[k].FreePayload();
            items[k] = ScriptValue::OfKind(VALUE_UNDEFINED);
        }
        return false;
    }
    return true;
}

void DS_FreeValues(ScriptValue* items, int32_t count) {
    for (int32_t i = 0; i < count; ++i) items[i].FreePayload();
    MemoryManager_Free(items);
}

ScriptValue* DS_AllocValues(int32_t count) {
    if (count <= 0) return nullptr;
    return static_cast<ScriptValue*>(MM_Alloc(uint32_t(sizeof(ScriptValue)) * uint32_t(count), true));
}

void DS_MoveValue(ScriptValue& to, ScriptValue& from) {
    to = from;
    // An array records the address of its owning slot. Only ownership held by `from` moves; an
    // array owned by another slot keeps its owner.
    if (to.kind == VALUE_ARRAY && to.arr && to.arr->owner == &from) to.arr->owner = &to;
    // Overwritten without FreePayload, because the payload now belongs to `to`.
    from = ScriptValue::OfKind(VALUE_UNDEFINED);
}
