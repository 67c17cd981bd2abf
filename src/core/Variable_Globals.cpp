#include "core/Variable_Globals.h"

#include <vector>

#include "core/Error_Runtime.h"
#include "core/Image_Counts.h"
#include "core/Object_Base.h"
#include "core/Value_Record.h"
#include "core/Value_Script.h"
#include "core/Variable_Names.h"

namespace {
std::vector<uint8_t> g_flags;  // empty when freed

// Values read from a record, held until the whole record has been checked. The vector is sized
// once, so each value keeps its address while arrays name it as their owner.
class PendingValues {
public:
    explicit PendingValues(int32_t count) : values_(size_t(count)) {}
    ~PendingValues() {
        for (ScriptValue& v : values_) v.FreePayload();
    }
    PendingValues(const PendingValues&) = delete;
    PendingValues& operator=(const PendingValues&) = delete;

    bool Read(ValueRecordReader& in) {
        for (ScriptValue& v : values_) {
            if (!v.ReadFromBuffer(in)) return false;
        }
        return true;
    }

    // Hands value k over to `slot`, releasing what the slot held; an array it owned now names
    // the slot as its owner.
    void MoveInto(size_t k, ScriptValue& slot) {
        ScriptValue& v = values_[k];
        slot.FreePayload();
        slot = v;
        if (slot.Kind() == VALUE_ARRAY && slot.arr && slot.arr->owner == &v) slot.arr->owner = &slot;
        v = ScriptValue::OfKind(VALUE_UNDEFINED);
    }

private:
    std::vector<ScriptValue> values_;
};

// The flag part: a count the 10000-entry array or the remaining bytes cannot hold is refused.
bool ReadFlags(ValueRecordReader& in, std::vector<uint8_t>& flags) {
    int32_t count;
    if (!in.ReadS32(count) || count < 0 || count > VARIABLE_FLAG_COUNT || uint64_t(count) * 4 > in.Remaining()) {
        return false;
    }
    flags.resize(size_t(count));
    for (uint8_t& flag : flags) {
        int32_t word;
        if (!in.ReadS32(word)) return false;
        flag = word != 0 ? 1 : 0;
    }
    return true;
}
}  // namespace

uint8_t Variable_GetGlobalFlag(int32_t id) {
    const int64_t position = int64_t(id) - VARIABLE_ID_USER;
    return (position >= 0 && uint64_t(position) < g_flags.size()) ? g_flags[size_t(position)] : 0;
}

void Variable_SetGlobalFlag(int32_t id, uint8_t flag) {
    const int64_t position = int64_t(id) - VARIABLE_ID_USER;
    if (position >= 0 && uint64_t(position) < g_flags.size()) g_flags[size_t(position)] = flag;
}

void Variable_ResetFlags() { g_flags.assign(VARIABLE_FLAG_COUNT, 0); }

void Variable_FreeFlags() { g_flags = std::vector<uint8_t>(); }

void Variable_SaveGlobals(ValueRecordWriter& out) {
    const int32_t count = Image_GlobalVariableCount();
    out.WriteS32(count);
    for (int32_t slot = 0; slot < count; ++slot) {
        const ScriptValue undefined = ScriptValue::OfKind(VALUE_UNDEFINED);
        const ScriptValue* value = GlobalVariableObject ? GlobalVariableObject->GetSlot(slot) : &undefined;
        value->WriteToBuffer(out);
    }
    out.WriteS32(int32_t(g_flags.size()));
    for (uint8_t flag : g_flags) out.WriteS32(flag);
}

bool Variable_LoadGlobals(ValueRecordReader& in) {
    const int32_t count = Image_GlobalVariableCount();
    int32_t stored;
    if (count < 0 || !in.ReadS32(stored)) return false;
    if (stored != count) {
        // Where the run goes on (a chained launch), reading on with the wrong count would take
        // the rest of the save apart at the wrong places: the load stops and fails instead.
        Runtime_Error("Save game format has changed");
        return false;
    }
    PendingValues values(count);
    std::vector<uint8_t> flags;
    if (!values.Read(in) || !ReadFlags(in, flags)) return false;
    if (count > 0 && !GlobalVariableObject) return false;
    for (int32_t slot = 0; slot < count; ++slot) values.MoveInto(size_t(slot), *GlobalVariableObject->GetSlot(slot));
    g_flags = std::move(flags);
    return true;
}
