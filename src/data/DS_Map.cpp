#include "core/Error_Runtime.h"
#include "data/DS_Map.h"

#include <cstring>
#include <string>

#include "core/Crc32.h"
#include "core/Stream_Memory.h"
#include "data/DS_Text.h"

uint32_t DS_HashKey(const ScriptValue& key) {
    switch (key.Kind()) {
        case VALUE_REAL:
            return Crc32_Bytes(&key.real, sizeof key.real);
        case VALUE_STRING:
            // Over the stored length, which is the text's: strings hold no zero byte.
            return key.str && key.str->text ? Crc32_Bytes(key.str->text, size_t(key.str->length)) : Crc32_String(nullptr);
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_VEC3:
        case VALUE_OBJECT:
        case VALUE_VEC4:
        case VALUE_MATRIX:
        case VALUE_ACCESSOR:
            return Crc32_Bytes(&key.i64, sizeof key.i64);
        case VALUE_UNDEFINED:
        case VALUE_UNSET:
            return 0;
        default: {
            // int32 5, int64 5 and real 5 hash alike. The copy is bitwise: none of these kinds
            // holds a reference, and AsReal wants a value it may touch.
            ScriptValue number = key;
            const double d = number.AsReal();
            return Crc32_Bytes(&d, sizeof d);
        }
    }
}

namespace {
void ReleaseEntry(DS_MapEntry& entry) {
    if (entry.key.NeedsRelease()) entry.key.FreePayload();
    if (entry.value.NeedsRelease()) entry.value.FreePayload();
}

// The key scripts look up is mostly the very string stored (a variable holding the key, a
// constant): one string with text on both sides is equal without the comparison.
bool KeyEquals(const ScriptValue& stored, const ScriptValue& key) {
    if (key.kind == VALUE_STRING && stored.kind == VALUE_STRING && stored.str == key.str && key.str && key.str->text)
        return true;
    return DS_Equal(stored, key);
}

// The index is made once chains average this many nodes (and a few more entries, so that small
// maps made with few buckets need none). Walking chains that short costs no more than the index
// does, and a map that stays below it never pays for building one.
constexpr int32_t kChainsBeforeIndex = 3;
constexpr int32_t kIndexFrom = 16;

// Slots for `count` entries: a quarter full, so it grows again at twice the entries.
uint32_t IndexCapacity(uint32_t count) {
    uint32_t capacity = 64;
    while (capacity < count * 4) capacity *= 2;
    return capacity;
}
}  // namespace

CDS_Map::CDS_Map(int32_t buckets) : m_table(buckets >= 1 && buckets <= DS_MAP_MAX_BUCKETS ? buckets : DS_MAP_BUCKETS) {}

CDS_Map::~CDS_Map() {
    Clear();
    IndexFree();
}

// ---- the index ----

void CDS_Map::IndexBuild(uint32_t capacity) {
    IndexSlot* old = m_index;
    const uint32_t oldMask = m_indexMask;
    m_index = static_cast<IndexSlot*>(MM_Alloc(capacity * uint32_t(sizeof(IndexSlot)), true));
    m_indexMask = capacity - 1;
    if (!old) {
        // Table order keeps the nodes of one hash in insertion order: they share a bucket.
        for (DS_MapNode* node = m_table.First(); node; node = m_table.Next(node)) IndexPut(node);
        return;
    }
    // From the old slots, without touching the nodes. Starting after an empty slot visits every
    // run of slots from its start, so the nodes of one hash keep their order.
    uint32_t start = 0;
    while (old[start].number) ++start;
    for (uint32_t k = 1; k <= oldMask + 1; ++k) {
        const IndexSlot& slot = old[(start + k) & oldMask];
        if (slot.number) IndexPlace(slot);
    }
    MemoryManager_Free(old);
}

void CDS_Map::IndexPut(DS_MapNode* node) {
    if (m_nodeCount == m_nodeCapacity) {
        m_nodeCapacity = m_nodeCapacity ? m_nodeCapacity * 2 : 64;
        m_nodes = static_cast<DS_MapNode**>(MM_Realloc(m_nodes, m_nodeCapacity * uint32_t(sizeof(DS_MapNode*))));
    }
    m_nodes[m_nodeCount++] = node;
    IndexPlace(IndexSlot{node->hash, m_nodeCount});
}

void CDS_Map::IndexPlace(const IndexSlot& slot) {
    uint32_t at = slot.hash & m_indexMask;
    while (m_index[at].number) at = (at + 1) & m_indexMask;
    m_index[at] = slot;
}

// The slot of an indexed node, found along its hash's probe.
uint32_t CDS_Map::IndexFind(uint32_t hash, uint32_t number) const {
    uint32_t at = hash & m_indexMask;
    while (m_index[at].number != number) at = (at + 1) & m_indexMask;
    return at;
}

void CDS_Map::IndexErase(const DS_MapNode* node) {
    uint32_t hole = node->hash & m_indexMask;
    while (m_index[hole].hash != node->hash || NodeOf(m_index[hole]) != node) hole = (hole + 1) & m_indexMask;
    const uint32_t number = m_index[hole].number;
    // Later slots of the run move back into the hole when their home lies at or before it.
    for (uint32_t at = (hole + 1) & m_indexMask; m_index[at].number; at = (at + 1) & m_indexMask) {
        const uint32_t home = m_index[at].hash & m_indexMask;
        if (((at - home) & m_indexMask) >= ((at - hole) & m_indexMask)) {
            m_index[hole] = m_index[at];
            hole = at;
        }
    }
    m_index[hole] = IndexSlot{0, 0};
    // The last node takes the freed number.
    if (number != m_nodeCount) {
        DS_MapNode* last = m_nodes[m_nodeCount - 1];
        m_index[IndexFind(last->hash, m_nodeCount)].number = number;
        m_nodes[number - 1] = last;
    }
    --m_nodeCount;
}

void CDS_Map::IndexFree() {
    MemoryManager_Free(m_index);
    MemoryManager_Free(m_nodes);
    m_index = nullptr;
    m_indexMask = 0;
    m_nodes = nullptr;
    m_nodeCount = m_nodeCapacity = 0;
}

// ---- look-up and change ----

DS_MapNode* CDS_Map::FindNode(const ScriptValue& key, uint32_t hash) const {
    if (m_index) {
        for (uint32_t at = hash & m_indexMask; m_index[at].number; at = (at + 1) & m_indexMask) {
            if (m_index[at].hash != hash) continue;
            DS_MapNode* node = NodeOf(m_index[at]);
            if (KeyEquals(node->value.key, key)) return node;
        }
        return nullptr;
    }
    for (DS_MapNode* node = m_table.BucketHead(hash); node; node = node->next)
        if (node->hash == hash && KeyEquals(node->value.key, key)) return node;
    return nullptr;
}

DS_MapEntry* CDS_Map::Find(const ScriptValue& key) const {
    DS_MapNode* node = FindNode(key, DS_HashKey(key));
    return node ? &node->value : nullptr;
}

DS_MapNode* CDS_Map::Append(uint32_t hash, const ScriptValue& key, const ScriptValue& value) {
    DS_MapNode* node = m_table.Insert(hash, DS_MapEntry{});
    node->value.key.Assign(key);
    node->value.value.Assign(value);
    const uint32_t count = uint32_t(Size());
    if (m_index) {
        if (count * 2 > m_indexMask + 1) IndexBuild(IndexCapacity(count));
        IndexPut(node);
    } else if (Size() > kChainsBeforeIndex * BucketCount() + kIndexFrom) {
        IndexBuild(IndexCapacity(count));  // from the table, this node included
    }
    return node;
}

void CDS_Map::Unlink(DS_MapNode* node) {
    if (m_index) IndexErase(node);
    m_table.Remove(node);
}

bool CDS_Map::Add(const ScriptValue& key, const ScriptValue& value) {
    const uint32_t hash = DS_HashKey(key);
    if (FindNode(key, hash)) return false;
    Append(hash, key, value);
    return true;
}

void CDS_Map::Set(const ScriptValue& key, const ScriptValue& value, ScriptValue* old) {
    const uint32_t hash = DS_HashKey(key);
    DS_MapNode* node = FindNode(key, hash);
    if (!node) {
        if (old) old->Assign(value);
        Append(hash, key, value);
        return;
    }
    if (old) old->Assign(node->value.value);
    node->value.key.Assign(key);
    node->value.value.Assign(value);
}

bool CDS_Map::Replace(const ScriptValue& key, const ScriptValue& value) {
    const uint32_t hash = DS_HashKey(key);
    if (DS_MapNode* node = FindNode(key, hash)) {
        node->value.value.Assign(value);
        return true;
    }
    Append(hash, key, value);
    return false;
}

void CDS_Map::Delete(const ScriptValue& key) {
    DS_MapNode* node = FindNode(key, DS_HashKey(key));
    if (!node) return;
    ReleaseEntry(node->value);
    Unlink(node);
}

const ScriptValue* CDS_Map::FindFirstKey() const {
    const DS_MapNode* node = m_table.First();
    return node ? &node->value.key : nullptr;
}

const ScriptValue* CDS_Map::FindLastKey() const {
    const DS_MapNode* node = m_table.Last();
    return node ? &node->value.key : nullptr;
}

const DS_MapNode* CDS_Map::FindByValue(const ScriptValue& key) const {
    for (const DS_MapNode* node = m_table.First(); node; node = m_table.Next(node))
        if (DS_Equal(node->value.key, key)) return node;
    return nullptr;
}

const ScriptValue* CDS_Map::FindNextKey(const ScriptValue& key) const {
    const DS_MapNode* node = FindByValue(key);
    const DS_MapNode* next = node ? m_table.Next(node) : nullptr;
    return next ? &next->value.key : nullptr;
}

const ScriptValue* CDS_Map::FindPreviousKey(const ScriptValue& key) const {
    const DS_MapNode* previous = nullptr;
    for (const DS_MapNode* node = m_table.First(); node; previous = node, node = m_table.Next(node))
        if (DS_Equal(node->value.key, key)) return previous ? &previous->value.key : nullptr;
    return nullptr;
}

bool CDS_Map::AddPair(const char* key, double real, const char* text) {
    ScopedValue k(ScriptValue::OfKind(VALUE_UNDEFINED));
    k->InitString(key);
    ScopedValue v;
    if (text) v->InitString(text);
    else *v = ScriptValue::FromReal(real);
    return Add(*k, *v);
}

void CDS_Map::CopyFrom(const CDS_Map& source) {
    if (&source == this) return;
    ReleaseEntries();
    DS_CopyScope scope;
    for (const DS_MapNode* node = source.First(); node; node = source.Next(node))
        DS_CopyScope::Adopt(Append(node->hash, node->value.key, node->value.value)->value.value);
}

void CDS_Map::Clear() {
    // One walk: the sweep only queues what it finds, and the scope's end destroys it, so sweeping
    // each value as its entry goes leaves the same as sweeping all first.
    DS_SweepScope sweep(this);
    m_table.Clear([&sweep](DS_MapEntry& entry) {
        sweep.Sweep(entry.value);
        ReleaseEntry(entry);
    });
    IndexFree();
}

void CDS_Map::ReleaseEntries() {
    m_table.Clear(ReleaseEntry);
    IndexFree();
}

void CDS_Map::MarkForGC(void (*visit)(const ScriptValue&, void*), void* context) const {
    for (const DS_MapNode* node = m_table.First(); node; node = m_table.Next(node)) {
        visit(node->value.key, context);
        visit(node->value.value, context);
    }
}

// ---- text forms ----

void CDS_Map::WriteToStream(CStream& out) const {
    out.WriteInteger(DS_HEADER_MAP);
    out.WriteInteger(Size());
    for (const DS_MapNode* node = m_table.First(); node; node = m_table.Next(node)) {
        DS_WriteValue(out, node->value.key);
        DS_WriteValue(out, node->value.value);
    }
}

bool CDS_Map::ReadFromText(const char* text) {
    ReleaseEntries();
    if (!text || !text[0]) return false;
    if (text[1] == ':') return ReadPairText(text);
    DS_TextReader reader;
    int32_t count;
    if (!DS_OpenText(reader, text, DS_HEADER_MAP, false) || !DS_ReadCount(reader, count, 2 * DS_TEXT_MIN_VALUE_BYTES))
        return false;
    // The map form always reads values in the current mode, whatever its header says.
    reader.mode = DS_READ_CURRENT;
    for (int32_t i = 0; i < count; ++i) {
        ScopedValue key(ScriptValue::OfKind(VALUE_UNDEFINED)), value(ScriptValue::OfKind(VALUE_UNDEFINED));
        if (!DS_ReadValue(*key, reader) || !DS_ReadValue(*value, reader)) {
            ReleaseEntries();
            return false;
        }
        Add(*key, *value);
    }
    return true;
}

// ---- the older pair text ----

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case is no part of this form
}

// The run of characters from `p` to the next ':' or ',' or the end.
size_t FieldLength(const char* p) { return std::strcspn(p, ":,"); }

// Upper-case hex byte pairs; false for an odd count or a character that is not a digit.
bool DecodeBytes(const char* p, size_t length, std::string& bytes) {
    if (length % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < length; i += 2) {
        const int hi = HexDigit(p[i]), lo = HexDigit(p[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(char(hi * 16 + lo));
    }
    return true;
}

// A field at `p` as a string or as a double written most significant byte first; the field's
// length goes to `length`. Malformed fields (more than 16 digits for a real) are refused.
bool ParseField(const char* p, bool isString, ScriptValue& value, size_t& length) {
    length = FieldLength(p);
    std::string bytes;
    if (!DecodeBytes(p, length, bytes)) return false;
    if (isString) {
        value.InitString(bytes.c_str());
        return true;
    }
    if (bytes.size() > 8) return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) bits = (bits << 8) | (i < bytes.size() ? uint8_t(bytes[i]) : 0u);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    value = ScriptValue::FromReal(d);
    return true;
}
}  // namespace

bool CDS_Map::ReadPairText(const char* text) {
    const char* p = text;
    while (*p) {
        const char flag = p[0];
        if (flag < '0' || flag > '3' || p[1] != ':') break;
        p += 2;
        ScopedValue key(ScriptValue::OfKind(VALUE_UNDEFINED)), value(ScriptValue::OfKind(VALUE_UNDEFINED));
        size_t length;
        if (!ParseField(p, (flag - '0') & 1, *key, length) || !p[length]) break;
        p += length + 1;
        if (!ParseField(p, (flag - '0') & 2, *value, length)) break;
        p += length;
        // Entries of this form go in without the duplicate test.
        Append(DS_HashKey(*key), *key, *value);
        if (*p) ++p;
        if (!*p) return true;
    }
    ReleaseEntries();
    return false;
}

// ---- building maps from native code ----

int32_t DS_CreateMap() { return g_DS.maps.Put(new CDS_Map()); }

int32_t DS_CreateMapFromPairs(const DS_MapPair* pairs, int32_t count) {
    auto* map = new CDS_Map();
    for (int32_t i = 0; i < count; ++i) map->AddPair(pairs[i].key, pairs[i].real, pairs[i].text);
    return g_DS.maps.Put(map);
}

bool DS_MapInsertReal(int32_t index, const char* key, double value) {
    CDS_Map* map = DS_GetMap(index);
    return map && map->AddPair(key, value, nullptr);
}

bool DS_MapInsertString(int32_t index, const char* key, const char* text) {
    CDS_Map* map = DS_GetMap(index);
    return map && map->AddPair(key, 0.0, text ? text : "");
}

void DS_MapClear(int32_t index) {
    if (CDS_Map* map = g_DS.maps.Get(index)) map->Clear();
    else Error_ReportRuntime(DS_MISSING, false);
}

void DS_MapDestroy(int32_t index) {
    if (index < 0 || index >= g_DS.maps.count) {
        Error_ReportRuntime(DS_MISSING, false);
        return;
    }
    delete g_DS.maps.Detach(index);
}
