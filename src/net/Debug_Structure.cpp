/*
 * Describes the game's fixed structure to the debugger in one packet: code blocks, objects,
 * scripts, names, room codes and timelines. Debug_SendGameStructure writes a four-letter tag
 * before each section and calls the section writers in order. Rooms and timelines are reached
 * through callbacks set by Debug_InstallStructureSource; until then those two sections list
 * nothing. Sections refer to code by index and by the handle Debug_CodeAddress makes, and
 * CountLater fills in counts that depend on what gets skipped.
 */
#include "net/Debug_Structure.h"

#include <cstring>

#include "core/Code_Builtins.h"
#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Script_Table.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Names.h"
#include "data/Buffer_Core.h"
#include "image/Image_Data.h"
#include "image/Image_Reader.h"
#include "instance/Object_Resource.h"
#include "net/Debug_Wire.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr int32_t kListedEventTypes = 11;  // create .. key release; the twelfth row is not listed
// These bases match the ones Debug_WriteSlotList is given for instance variables and locals, so
// the debugger can pair a name from here with a value from there. Changing one side alone breaks
// the pairing.
constexpr int32_t kInstanceIdBase = 100000;
constexpr int32_t kLocalIdBase = 200000;

// Defaults for a source that is not installed: no rooms, no timelines, and views left as they were
// constructed.
int32_t NoCount() { return 0; }
void NoRoom(int32_t, DebugRoomView&) {}
void NoTimeline(int32_t, DebugTimelineView&) {}
const char* NoName(int32_t) { return nullptr; }

// Built on first use, so it exists whenever the install call comes.
DebugStructureSource& Source() {
    static DebugStructureSource source{NoCount, NoRoom, NoCount, NoTimeline, NoName};
    return source;
}

// Packs four letters with the first in the highest byte: "CODE" becomes 0x434F4445. The array size
// of 5 counts the closing zero, so a tag of any other length does not compile.
constexpr uint32_t Tag(const char (&letters)[5]) {
    return uint32_t(uint8_t(letters[0])) << 24 | uint32_t(uint8_t(letters[1])) << 16 |
           uint32_t(uint8_t(letters[2])) << 8 | uint32_t(uint8_t(letters[3]));
}

// A count known only once its entries are written: a 0 now, the number later.
class CountLater {
public:
    explicit CountLater(DebugReply& reply) : m_reply(reply), m_at(reply.Buffer()->m_cursor) { reply.U32(0); }
    void Entry() { ++m_count; }
    // The count is written when the object goes out of scope, so its scope must end after the last
    // entry. Nested lists work because each object keeps its own offset.
    ~CountLater() { std::memcpy(m_reply.Buffer()->m_pData + m_at, &m_count, 4); }

private:
    DebugReply& m_reply;
    int32_t m_at;
    uint32_t m_count = 0;
};

// A code reference as the sections send it: the code index, then the block's handle.
void CodeIndexAndAddress(DebugReply& reply, const CCode* code) {
    // Without code this sends -1 and a handle of 0, so the pair always takes the same room.
    reply.S32(code ? code->m_index : -1);
    reply.U64(Debug_CodeAddress(code));
}

// A script's code index: its code object's, or, compiled in, the routine's; -1 without code.
int32_t ScriptCodeIndex(const CScript* script) {
    if (!script) return -1;
    if (script->m_pCode) return script->m_pCode->m_index;
    return script->m_pCompiled ? script->m_codeIndex : -1;
}

// The size sent is the unpadded one, and the reader has to round it up itself: a block of 10 bytes
// is announced as 10 and followed by 2 zero bytes. An empty or missing block is just the size 0.
void Debug_WriteCodeBytes(DebugReply& reply, const CCode& code) {
    const VMBuffer* block = code.m_pBytecode;
    const int32_t size = block && block->size > 0 ? block->size : 0;
    reply.U32(uint32_t(size));
    if (size == 0) return;
    reply.Bytes(block->instructions, size);
    static const uint8_t kPad[3] = {};
    if (size % 4) reply.Bytes(kPad, 4 - size % 4);
}

void Debug_WriteCodeSection(DebugReply& reply) {
    // This count goes out ahead of the entries and is not corrected later, so Code_ListCount has
    // to agree with the chain walked below.
    reply.U32(uint32_t(Code_ListCount()));
    for (const CCode* code = Code_ListHead(); code; code = code->m_pNext) {
        reply.S32(code->m_index);
        reply.Text(code->m_pName);
        Debug_WriteCodeBytes(reply, *code);
    }
}

void WriteEventList(DebugReply& reply, const ObjectEventRow& row) {
    CountLater count(reply);
    for (size_t subtype = 0; subtype < row.events.size(); ++subtype) {
        const CEvent* event = row.events[subtype];
        // Events without code are left out, so the subtype is sent with each entry: code at
        // subtypes 0 and 3 gives count 2 and the subtypes 0 and 3.
        if (!event || !event->m_pCode) continue;
        count.Entry();
        reply.U32(uint32_t(subtype));
        CodeIndexAndAddress(reply, event->m_pCode);
        reply.Text(event->m_pCode->m_pName);
    }
}

void Debug_WriteObjectSection(DebugReply& reply) {
    CountLater count(reply);
    Object_ForEach([&](const CObject* object) {
        count.Entry();
        reply.S32(object->m_index);
        // Only these three flags are passed on; other bits are masked off.
        reply.U32(object->m_flags & (OBJECT_FLAG_SOLID | OBJECT_FLAG_VISIBLE | OBJECT_FLAG_PERSISTENT));
        reply.S32(object->m_spriteIndex);
        reply.S32(object->m_maskIndex);
        reply.S32(object->m_depth);
        reply.S32(object->m_parentIndex);
        reply.Text(object->m_name.c_str());
        // The event lists follow one another without a type number, so a type with no events still
        // sends its count of 0 to hold its place.
        for (int32_t type = 0; type < kListedEventTypes; ++type) WriteEventList(reply, object->m_events[type]);
    });
}

void Debug_WriteScriptSection(DebugReply& reply) {
    reply.U32(uint32_t(Script_Count()));
    for (int32_t k = 0; k < Script_Count(); ++k) {
        const CScript* script = Script_Get(k);
        const int32_t index = ScriptCodeIndex(script);
        reply.S32(index);
        // The handle is present only when the index is not negative, so the reader must test the
        // index first. An index of 0 or more also means the script is not null. A compiled-in
        // script has an index but no code object, and its handle is 0.
        if (index >= 0) reply.U64(Debug_CodeAddress(script->m_pCode));
        reply.Text(script ? Script_GetName(k) : nullptr);
    }
}

void WriteSlotNames(DebugReply& reply, int32_t scope, int32_t idBase) {
    const std::vector<VariableSlotName> names = Code_Variable_ListNames(scope);
    reply.U32(uint32_t(names.size()));
    for (const VariableSlotName& entry : names) {
        reply.S32(idBase + entry.slot);
        reply.Text(entry.name);
    }
}

// Each string read on its own, so that one bad reference reads as a missing text and no more.
void WriteStrings(DebugReply& reply) {
    const DataImage& image = Runner_Image();
    reply.U64(kDebugStringTableTag);
    reply.U32(image.stringCount);
    auto& bytes = const_cast<std::vector<uint8_t>&>(image.bytes);
    for (uint32_t k = 0; k < image.stringCount; ++k) {
        ImageFault fault;
        const ImageReader whole(bytes.data(), uint32_t(bytes.size()), fault);
        // The string table is read as 32-bit offsets: with the table at 1000, entry 3 is read at
        // 1012, and the text at the offset found there.
        const char* text = whole.StringAt(whole.U32At(image.stringTable + 4 * k));
        reply.Text(whole.Ok() ? text : nullptr);
    }
}

void Debug_WriteNameSection(DebugReply& reply) {
    const BuiltinTable& builtins = Code_Function_Table();
    reply.U32(uint32_t(builtins.count));
    for (int32_t k = 0; k < builtins.count; ++k) reply.Text(builtins.entries[k].name);
    // The variables listed end at the first entry without a name, even if the table goes on. The
    // length is needed before the names, hence the separate counting pass.
    int32_t named = 0;
    while (named < Variable_BuiltIn_Count() && Variable_BuiltIn_Entry(named)->name) ++named;
    reply.U32(uint32_t(named));
    for (int32_t k = 0; k < named; ++k) reply.Text(Variable_BuiltIn_GetName(k));
    // Slot 5 is sent as 5 for a global, 100005 for an instance variable and 200005 for a local.
    // Local ids repeat from one code scope to the next, so they mean something only together with
    // the scope's codeName.
    WriteSlotNames(reply, VARIABLE_SCOPE_GLOBAL, 0);
    WriteSlotNames(reply, VARIABLE_SCOPE_INSTANCE, kInstanceIdBase);
    const std::vector<VariableLocalScope> scopes = Code_Variable_ListLocalScopes();
    reply.U32(uint32_t(scopes.size()));
    for (const VariableLocalScope& scope : scopes) {
        reply.Text(scope.codeName);
        reply.U32(uint32_t(scope.names.size()));
        for (size_t slot = 0; slot < scope.names.size(); ++slot) {
            reply.S32(kLocalIdBase + int32_t(slot));
            reply.Text(scope.names[slot]);
        }
    }
    WriteStrings(reply);
}

bool HasCode(const CCode* code) { return code && code->m_index >= 0; }

// The instance creation codes of one room; `listed` numbers them across every room.
void WriteInstanceCodes(DebugReply& reply, const DebugRoomView& room, int32_t& listed) {
    CountLater count(reply);
    for (const DebugInstanceCode& instance : room.instances) {
        if (instance.id < 0 || !HasCode(instance.code)) continue;
        count.Entry();
        CodeIndexAndAddress(reply, instance.code);
        // `listed` advances only for entries that are sent and is not reset between rooms: if the
        // first room sends three, the first entry of the second asks for name 3.
        reply.Text(Source().instanceCodeName(listed++));
        reply.S32(instance.id);
    }
}

void Debug_WriteRoomCodeSection(DebugReply& reply) {
    const int32_t rooms = Source().roomCount();
    reply.U32(uint32_t(rooms));
    int32_t listed = 0;
    for (int32_t k = 0; k < rooms; ++k) {
        DebugRoomView room;
        Source().room(k, room);
        reply.Text(room.name);
        // A room without creation code sends the single word kNone and no handle, unlike
        // CodeIndexAndAddress with null. Read as signed, kNone is -1, which tells the reader that
        // no handle follows.
        if (HasCode(room.creationCode))
            CodeIndexAndAddress(reply, room.creationCode);
        else
            reply.U32(kNone);
        WriteInstanceCodes(reply, room, listed);
    }
}

void Debug_WriteTimelineSection(DebugReply& reply) {
    const int32_t timelines = Source().timelineCount();
    reply.U32(uint32_t(timelines));
    for (int32_t k = 0; k < timelines; ++k) {
        DebugTimelineView timeline;
        Source().timeline(k, timeline);
        reply.Text(timeline.name);
        reply.U32(uint32_t(timeline.moments.size()));
        for (const DebugMomentView& moment : timeline.moments) {
            reply.S32(moment.time);
            // A moment's own event code takes precedence over its script number. Both branches
            // send an index and a handle, so moments have one layout; a script that is not found
            // gives -1 and 0.
            if (moment.event) {
                CodeIndexAndAddress(reply, moment.event);
                continue;
            }
            const CScript* script = Script_Get(moment.script);
            reply.S32(ScriptCodeIndex(script));
            reply.U64(script ? Debug_CodeAddress(script->m_pCode) : 0);
        }
    }
}

}  // namespace

// Each missing callback is replaced by its default, so the section writers call through the source
// without testing for null.
void Debug_InstallStructureSource(const DebugStructureSource& source) {
    DebugStructureSource& s = Source();
    s.roomCount = source.roomCount ? source.roomCount : NoCount;
    s.room = source.room ? source.room : NoRoom;
    s.timelineCount = source.timelineCount ? source.timelineCount : NoCount;
    s.timeline = source.timeline ? source.timeline : NoTimeline;
    s.instanceCodeName = source.instanceCodeName ? source.instanceCodeName : NoName;
}

// The handle is made from the index and is not a memory address: index 0 gives 1 << 32 and index 4
// gives 5 << 32. Adding one keeps the first block apart from 0, which stands for code that is
// null, has no bytecode or has a negative index.
uint64_t Debug_CodeAddress(const CCode* code) {
    return code && code->HasBytecode() && code->m_index >= 0 ? (uint64_t(code->m_index) + 1) << 32 : 0;
}

void Debug_SendGameStructure(DebugReply& reply) {
    reply.U32(Tag("VER_"));
    reply.U32(4);
    reply.U32(0);  // the platform's code version
    reply.U32(Tag("CODE"));
    Debug_WriteCodeSection(reply);
    reply.U32(Tag("OBJ_"));
    Debug_WriteObjectSection(reply);
    reply.U32(Tag("SCRT"));
    Debug_WriteScriptSection(reply);
    reply.U32(Tag("FUNC"));
    Debug_WriteNameSection(reply);
    reply.U32(Tag("CCOD"));
    Debug_WriteRoomCodeSection(reply);
    reply.U32(Tag("TMLN"));
    Debug_WriteTimelineSection(reply);
    dbg_printf("Debug_SendGameStructure: packet size %d\n", reply.Buffer()->m_cursor);
}
