/*
 * Turns buffer saves and loads into requests, which go to the submit hook or, when none is set,
 * are worked at once. An accepted call becomes an entry in the shared state; inside an open group
 * the entries collect until the group ends, while a lone call goes straight on as a request of its
 * own. A save entry carries a copy of its bytes. A load entry raises the use count of its target,
 * and that hold travels with the entry into the request, which drops it after working or when
 * destroyed.
 */
#include "data/Buffer_Async.h"

#include <cstring>
#include <optional>

#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/MemoryManager.h"
#include "data/Buffer_Table.h"
#include "data/DS_Map.h"
#include "data/File_Manage.h"
#include "data/File_Report.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"

namespace {
constexpr const char* kDefaultGroup = "default";
constexpr size_t kMaxGroupFolder = 1024;

// At most one of saves and loads has entries: BufferAsync_Save refuses while loads are pending and
// BufferAsync_Load while saves are, and outside a group both lists are empty between calls.
struct AsyncState {
    std::optional<std::string> group;      // the open group's name
    std::vector<BufferAsyncEntry> saves;   // pending, in call order
    std::vector<BufferAsyncEntry> loads;
    BufferAsyncOptions options;
    BufferAsyncSubmit submit = nullptr;
    int32_t nextLocalId = 0;               // ids while no request list is wired in
};

AsyncState& State() {
    static AsyncState state;
    return state;
}

// The target if it is still in its entry of the buffer table and still held, or null. A buffer
// freed behind the hold's back and replaced by a new one (even at the same address) is not held.
IBuffer* LiveTarget(const BufferAsyncEntry& entry) {
    IBuffer* live = Buffer_Get(entry.bufferIndex);
    return (entry.target && live == entry.target && live->m_useCount > 0) ? live : nullptr;
}

// Clearing the pointer makes a second pass harmless: Work releases the targets, and the destructor
// passes over them again without lowering a count twice. Save entries have no target and are
// skipped.
void ReleaseTargets(std::vector<BufferAsyncEntry>& entries) {
    for (BufferAsyncEntry& entry : entries) {
        if (IBuffer* target = LiveTarget(entry)) --target->m_useCount;
        entry.target = nullptr;
    }
}

int32_t Submit(std::unique_ptr<BufferAsyncRequest> request) {
    AsyncState& s = State();
    if (s.submit) return s.submit(std::move(request));
    // Without a hook the work is done before the caller gets the id. Ids count 0, 1, 2 from the
    // last reset.
    request->Work();
    return s.nextLocalId++;
}

// Loads that mix the bundle and the save area in one group are refused: the first name found in
// the bundle must be the first one looked at (newest first).
bool LoadSourcesAgree(const std::vector<BufferAsyncEntry>& loads) {
    // For loads a, b, c the loop starts at c. If c is in the bundle it ends with tested at 1 and
    // the group is accepted; if b is the first hit, tested is 2 and the group is refused; with no
    // hit it is accepted.
    int32_t tested = 0;
    bool found = false;
    for (auto it = loads.rbegin(); it != loads.rend() && !found; ++it) {
        dbg_printf("LOAD: checking file %s\n", it->fileName.c_str());
        ++tested;
        found = LoadSave_BundleFileExists(it->fileName.c_str());
    }
    dbg_printf("LOAD: numFiles %d, numBundleFiles %d\n", tested, found ? 1 : 0);
    return !found || tested == 1;
}

int32_t MakeRequest(std::vector<BufferAsyncEntry> entries, const std::string& group, bool save, bool fromGroupEnd) {
    AsyncState& s = State();
    // Both lists are emptied before anything is refused or run, so the next call finds no
    // leftovers that would trip the mixing checks.
    s.saves.clear();
    s.loads.clear();
    if (!save && !LoadSourcesAgree(entries)) {
        // These entries never reach a request, so no destructor would let go of their targets.
        ReleaseTargets(entries);
        Runtime_Error("Do not mix buffer loads from bundle and savedata in one group.");
        return -1;
    }
    return Submit(std::make_unique<BufferAsyncRequest>(std::move(entries), group, save, fromGroupEnd));
}

// Queues an entry: in the open group (-1), or as a request of its own under "default".
int32_t Queue(BufferAsyncEntry entry, bool save) {
    AsyncState& s = State();
    std::vector<BufferAsyncEntry>& pending = save ? s.saves : s.loads;
    pending.push_back(std::move(entry));
    if (s.group) return -1;
    return MakeRequest(std::move(pending), kDefaultGroup, save, false);
}

bool IsBadGroupCharacter(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\\' || c == '/'; }
}  // namespace

BufferAsyncRequest::BufferAsyncRequest(std::vector<BufferAsyncEntry> entries, std::string group, bool save,
                                       bool fromGroupEnd)
    : m_entries(std::move(entries)), m_group(std::move(group)), m_save(save), m_fromGroupEnd(fromGroupEnd) {}

BufferAsyncRequest::~BufferAsyncRequest() { ReleaseTargets(m_entries); }

void BufferAsyncRequest::Work() {
    if (m_complete) return;
    if (m_save) {
        Save();
    } else {
        Load();
    }
    ReleaseTargets(m_entries);
    m_complete = true;
}

void BufferAsyncRequest::Save() {
    if (m_entries.empty()) return;
    std::string folder = LoadSave_MakeSavePath(m_group.c_str());
    if (folder.empty() || folder.size() > kMaxGroupFolder) {
        m_status = 0;
        return;
    }
    for (const BufferAsyncEntry& entry : m_entries) {
        std::string path = folder + "/" + entry.fileName;
        // A failed file only marks the status; the remaining files are still written.
        if (!LoadSave_WriteFile(path.c_str(), entry.data.data(), int32_t(entry.data.size()))) m_status = 0;
    }
}

void BufferAsyncRequest::Load() {
    for (const BufferAsyncEntry& entry : m_entries) {
        int32_t size = 0;
        // The group's folder is tried first, then the bare name, so a lone load looks for
        // default/name before name.
        uint8_t* bytes = File_ReadFound((m_group + "/" + entry.fileName).c_str(), &size);
        if (!bytes) bytes = File_ReadFound(entry.fileName.c_str(), &size);
        IBuffer* target = LiveTarget(entry);
        // A target that is no longer held fails the entry even though its file was read. A file
        // that is found but empty leaves the target alone and still counts as success.
        if (!bytes || !target) {
            m_status = 0;
        } else if (size > 0) {
            Buffer_CopyFromMemory(target, bytes, size, 0, entry.size, entry.offset, true, false, false);
        }
        MemoryManager_Free(bytes);
    }
}

int32_t BufferAsyncRequest::Result(int32_t id, int32_t& mapIndex) const {
    mapIndex = DS_CreateMapFromPairs({{"id", double(id), nullptr},
                                      {"status", double(m_status), nullptr},
                                      {"error", double(m_error), nullptr}});
    return ASYNC_SAVE_LOAD;
}

BufferAsyncSubmit BufferAsync_SetSubmitter(BufferAsyncSubmit submit) {
    BufferAsyncSubmit previous = State().submit;
    State().submit = submit;
    return previous;
}

void BufferAsync_GroupBegin(const char* name) {
    AsyncState& s = State();
    if (s.group) {
        Runtime_Error("only one buffer group at a time");
        return;
    }
    // The name is checked in a local copy, so a refused one leaves no group open and later calls
    // become lone requests.
    std::string group = name ? name : "";
    for (char c : group) {
        if (IsBadGroupCharacter(c)) {
            Runtime_Error("Group name should not contain whitespace or slash characters.");
            return;
        }
    }
    s.group = std::move(group);
}

int32_t BufferAsync_Save(int32_t buffer, const char* fileName, int32_t offset, int32_t size) {
    if (!State().loads.empty()) {
        Runtime_Error("mixing async save and loads in the same group");
        return -1;
    }
    IBuffer* source = Buffer_Get(buffer);
    if (!source) {
        File_ReportError("Illegal Buffer Index");
        return -1;
    }
    BufferAsyncEntry entry;
    entry.fileName = fileName ? fileName : "";
    // The range is taken as buffer_save_ext takes it, so it never reaches outside the buffer.
    int32_t length = 0;
    // `length` receives the count actually copied, and this copy is freed once the entry has its
    // own. Later changes to the buffer therefore do not reach the file.
    uint8_t* bytes = source->CopyRange(offset, size, &length);
    entry.data.assign(bytes, bytes + length);
    MemoryManager_Free(bytes);
    entry.size = length;
    entry.offset = offset;
    return Queue(std::move(entry), true);
}

int32_t BufferAsync_Load(int32_t buffer, const char* fileName, int32_t offset, int32_t size) {
    if (!State().saves.empty()) {
        Runtime_Error("mixing async save and loads in the same group");
        return -1;
    }
    IBuffer* target = Buffer_Get(buffer);
    if (!target) {
        File_ReportError("Illegal Buffer Index");
        return -1;
    }
    // Each load adds its own hold, so two loads into one buffer raise the count by 2 and each
    // entry gives back 1. The raise comes after the checks because the early returns release
    // nothing.
    ++target->m_useCount;
    BufferAsyncEntry entry;
    entry.fileName = fileName ? fileName : "";
    entry.size = size;
    entry.offset = offset;
    entry.bufferIndex = buffer;
    entry.target = target;
    return Queue(std::move(entry), false);
}

int32_t BufferAsync_GroupEnd() {
    AsyncState& s = State();
    if (!s.group) {
        Runtime_Error("no matching buffer_group_begin");
        return -1;
    }
    // The group is closed before the request is made, so it stays closed even when its load
    // sources are refused or it has no content.
    std::string group = std::move(*s.group);
    s.group.reset();
    if (!s.loads.empty()) return MakeRequest(std::move(s.loads), group, false, true);
    if (!s.saves.empty()) return MakeRequest(std::move(s.saves), group, true, true);
    Runtime_Error("no content in group to save");
    return -1;
}

namespace {
// eUnknownOption comes last and so equals the number of table entries, 6. A new option goes before
// it, at the same position as its row in kOptions.
enum OptionName { eSubtitle, eSlotTitle, eTempLocation, eShowDialog, eSavePadIndex, eSaveSlotSize, eUnknownOption };

struct OptionInfo {
    const char* name;
    BufferAsyncOptionKind kind;
};

// Indexed by OptionName; names compare case-sensitively.
constexpr OptionInfo kOptions[] = {
    {"subtitle", eAsyncOption_Text},     {"slottitle", eAsyncOption_Text},   {"temprloc", eAsyncOption_Text},
    {"showdialog", eAsyncOption_Bool},   {"savepadindex", eAsyncOption_Int}, {"saveslotsize", eAsyncOption_Int},
};

OptionName FindOption(const char* option) {
    for (int32_t i = 0; option && i < eUnknownOption; ++i) {
        if (std::strcmp(option, kOptions[i].name) == 0) return OptionName(i);
    }
    return eUnknownOption;
}
}  // namespace

BufferAsyncOptionKind BufferAsync_OptionKind(const char* option) {
    OptionName found = FindOption(option);
    return found == eUnknownOption ? eAsyncOption_Unknown : kOptions[found].kind;
}

// Only the argument that fits the option is used, and a null text counts as "". The text of
// "temprloc" is not kept in the options but goes straight to the save whitelist.
int32_t BufferAsync_GroupOption(const char* option, const char* text, int32_t number) {
    BufferAsyncOptions& o = State().options;
    const char* value = text ? text : "";
    switch (FindOption(option)) {
        case eSubtitle: o.subtitle = value; return 1;
        case eSlotTitle: o.slotTitle = value; return 1;
        case eShowDialog: o.showDialog = number != 0; return 1;
        case eTempLocation: LoadSave_AddSaveWhitelistEntry(eWhitelist_Save, value, true); return 0;
        case eSavePadIndex: o.savePadIndex = number; return 0;
        case eSaveSlotSize: o.saveSlotSize = number; return 0;
        case eUnknownOption: break;
    }
    dbg_printf("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option ? option : "");
    return 0;
}

const BufferAsyncOptions& BufferAsync_Options() { return State().options; }

// Holds are dropped before the lists are cleared, since only the entries remember them. The submit
// hook stays installed, and requests already handed over are untouched.
void BufferAsync_Reset() {
    AsyncState& s = State();
    ReleaseTargets(s.loads);
    s.group.reset();
    s.saves.clear();
    s.loads.clear();
    s.options = BufferAsyncOptions();
    s.nextLocalId = 0;
}
