#include "core/Object_VariableList.h"

#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/Crc32.h"
#include "core/MemoryManager.h"
#include "core/Object_Services.h"
#include "core/Options_Game.h"
#include "core/Value_Ops.h"
#include "core/Value_Record.h"

namespace {
// The smallest saved entry: an empty name (its NUL) and a bare s32 kind word.
constexpr uint64_t kMinSavedEntryBytes = 1 + 4;

// Up to this many nodes the 64 buckets' chains stay short enough to search; past it a lookup
// index takes over, with at least as many chains as the table has nodes.
constexpr int32_t kIndexFrom = 512;
constexpr uint32_t kFirstIndexBits = 10;
constexpr uint32_t kMaxIndexBits = 26;
// Spreads ids and hashes that differ only in their high bits over the index's chains.
constexpr uint32_t kIndexSpread = 0x9E3779B1u;

VariableListNode** NewIndex(uint32_t bits) {
    return static_cast<VariableListNode**>(MM_Alloc(uint32_t(sizeof(VariableListNode*)) << bits, true));
}

VariableListNode* g_freeNodes = nullptr;

// A node from the free list or the memory manager, unlinked and holding real 0 in key and value.
VariableListNode* TakeNode() {
    VariableListNode* node = g_freeNodes;
    if (node) {
        g_freeNodes = node->freeNext;
    } else {
        node = static_cast<VariableListNode*>(MM_Alloc(sizeof(VariableListNode), true));
    }
    *node = VariableListNode{};
    return node;
}

VariableListNode* NewIdNode(int32_t id) {
    VariableListNode* node = TakeNode();
    node->key = ScriptValue::FromInt32(id);
    node->hash = id;
    return node;
}

bool IsIdKey(const ScriptValue& key) { return key.kind == VALUE_INT32; }

void MakeUndefined(ScriptValue& v) {
    v.FreePayload();
    v = ScriptValue::OfKind(VALUE_UNDEFINED);
}
}  // namespace

// ---- nodes ----

VariableListNode* VariableList_NewNameNode(const char* name) {
    VariableListNode* node = TakeNode();
    node->key.InitString(name);
    node->hash = int32_t(Crc32_String(name));
    return node;
}

VariableListNode* VariableList_NewValueNode(const ScriptValue& key) {
    VariableListNode* node = TakeNode();
    CVariableList::InitNodeKeyValue(node, key, ScriptValue::FromReal(0.0));
    return node;
}

void CVariableList::InitNodeKeyValue(VariableListNode* node, const ScriptValue& key, const ScriptValue& value) {
    node->key.Assign(key);
    node->value.Assign(value);
    node->hash = int32_t(ScriptValue_Hash(key));
}

void VariableList_FreeNode(VariableListNode* node) {
    MakeUndefined(node->key);
    MakeUndefined(node->value);
    node->bucketNext = nullptr;
    node->freeNext = g_freeNodes;
    g_freeNodes = node;
}

void VariableList_ResetState() {
    while (VariableListNode* node = g_freeNodes) {
        g_freeNodes = node->freeNext;
        MemoryManager_Free(node);
    }
}

// ---- the table ----

template <typename Match>
VariableListNode* CVariableList::Find(int32_t hash, Match&& match) const {
    if (m_index) {
        for (VariableListNode* node = IndexHead(hash); node; node = node->indexNext)
            if (match(*node)) return node;
        return nullptr;
    }
    for (VariableListNode* node = m_buckets[BucketOf(hash)]; node; node = node->bucketNext)
        if (match(*node)) return node;
    return nullptr;
}

uint32_t CVariableList::IndexOf(int32_t hash) const { return (uint32_t(hash) * kIndexSpread) >> (32 - m_indexBits); }

VariableListNode*& CVariableList::IndexHead(int32_t hash) const { return m_index[IndexOf(hash)]; }

void CVariableList::IndexNode(VariableListNode* node) const {
    VariableListNode*& head = IndexHead(node->hash);
    node->indexNext = head;
    head = node;
}

// Each bucket is indexed from its oldest node on, so every index chain, like every bucket, runs
// from the newest node to the oldest, and a key present twice finds the newer node first.
void CVariableList::BuildIndex() {
    m_index = NewIndex(kFirstIndexBits);
    m_indexBits = kFirstIndexBits;
    for (VariableListNode* node : m_buckets) {
        while (node && node->bucketNext) node = node->bucketNext;
        for (; node; node = node->bucketPrev) IndexNode(node);
    }
}

// Chain i splits into chains 2i and 2i + 1, one more bit of the spread hash telling which; each
// node is appended to its new chain, so both keep the old chain's order.
void CVariableList::DoubleIndex() {
    VariableListNode** old = m_index;
    const uint32_t oldSize = uint32_t(IndexSize());
    m_index = NewIndex(++m_indexBits);
    for (uint32_t i = 0; i < oldSize; ++i) {
        VariableListNode** tails[2] = {&m_index[2 * i], &m_index[2 * i + 1]};
        for (VariableListNode* node = old[i]; node; node = node->indexNext) {
            VariableListNode**& tail = tails[IndexOf(node->hash) & 1];
            *tail = node;
            tail = &node->indexNext;
        }
        *tails[0] = nullptr;
        *tails[1] = nullptr;
    }
    MemoryManager_Free(old);
}

void CVariableList::DropIndex() {
    MemoryManager_Free(m_index);
    m_index = nullptr;
    m_indexBits = 0;
}

void CVariableList::Link(VariableListNode* node) {
    VariableListNode*& head = m_buckets[BucketOf(node->hash)];
    node->bucketPrev = nullptr;
    node->bucketNext = head;
    if (head) head->bucketPrev = node;
    head = node;
    ++m_count;
    if (!m_index) {
        if (m_count > kIndexFrom) BuildIndex();
        return;
    }
    IndexNode(node);
    if (m_count > IndexSize() && m_indexBits < kMaxIndexBits) DoubleIndex();
}

void CVariableList::Remove(VariableListNode* node) {
    // The lookup chain tells whether the node is this table's, and where it sits in the index.
    VariableListNode** link = m_index ? &IndexHead(node->hash) : &m_buckets[BucketOf(node->hash)];
    while (*link && *link != node) link = m_index ? &(*link)->indexNext : &(*link)->bucketNext;
    if (!*link) return;
    if (m_index) *link = node->indexNext;
    if (node->bucketPrev) {
        node->bucketPrev->bucketNext = node->bucketNext;
    } else {
        m_buckets[BucketOf(node->hash)] = node->bucketNext;
    }
    if (node->bucketNext) node->bucketNext->bucketPrev = node->bucketPrev;
    --m_count;
    VariableList_FreeNode(node);
}

void CVariableList::Clear() {
    for (VariableListNode*& head : m_buckets) {
        while (VariableListNode* node = head) {
            head = node->bucketNext;
            VariableList_FreeNode(node);
        }
    }
    m_count = 0;
    DropIndex();
}

void CVariableList::CopyFrom(const CVariableList& other) {
    if (&other == this) return;
    Clear();
    other.ForEachNode([this](const VariableListNode& source) {
        VariableListNode* copy = TakeNode();
        copy->key.Assign(source.key);
        copy->value.Assign(source.value);
        copy->hash = source.hash;
        Link(copy);
    });
}

VariableListNode* CVariableList::FindById(int32_t id) const {
    return Find(id, [id](const VariableListNode& node) { return IsIdKey(node.key) && node.key.i32 == id; });
}

bool CVariableList::GetById(int32_t id, int32_t arrayIndex, ScriptValue& out) const {
    g_ArrayBoundsRecord.outOfRange = 0;
    if (VariableListNode* node = FindById(id)) return ScriptValue_GetElement(out, node->value, arrayIndex);
    const bool marker = (Options().bits & kOptionUnsetReadsMarker) != 0;
    out.FreePayload();
    out = ScriptValue::FromReal(marker ? kVariableList_UnsetMarker : 0.0);
    return !marker;
}

bool CVariableList::SetById(int32_t id, int32_t arrayIndex, const ScriptValue& value) {
    g_ArrayBoundsRecord.outOfRange = 0;
    VariableListNode* node = FindById(id);
    if (!node) {
        node = NewIdNode(id);
        Link(node);
    }
    ScriptValue_SetElement(node->value, value, arrayIndex);
    return !g_ArrayBoundsRecord.outOfRange;
}

VariableListNode* CVariableList::FindByName(const char* name) const { return FindByName(name, int32_t(Crc32_String(name))); }

VariableListNode* CVariableList::FindByName(const char* name, int32_t hash) const {
    return Find(hash, [name, hash](const VariableListNode& node) {
        if (node.hash != hash || node.key.kind != VALUE_STRING) return false;
        const char* text = node.key.GetText();
        return text && name && std::strcmp(text, name) == 0;
    });
}

VariableListNode* CVariableList::FindByValue(const ScriptValue& key) const {
    const int32_t hash = int32_t(ScriptValue_Hash(key));
    const double epsilon = ObjectServices_Get().compareEpsilon();
    return Find(hash, [&key, hash, epsilon](const VariableListNode& node) {
        return node.hash == hash && ScriptValue_Compare(node.key, key, epsilon) == 0;
    });
}

// ---- saved form ----

void CVariableList::Serialise(ValueRecordWriter& out) const {
    int32_t saved = 0;
    ForEachNode([&saved](const VariableListNode& node) { saved += IsIdKey(node.key); });
    out.WriteS32(saved);
    const ObjectServices& services = ObjectServices_Get();
    ForEachNode([&](const VariableListNode& node) {
        if (!IsIdKey(node.key)) return;
        const char* name = services.nameOfId(node.key.i32);
        out.WriteString(name ? name : "");
        node.value.WriteToBuffer(out);
    });
}

bool CVariableList::Deserialise(ValueRecordReader& in) {
    Clear();
    int32_t count;
    if (!in.ReadS32(count) || count < 0) return false;
    // Each entry takes at least a few bytes, so a count the record cannot hold is damage, not a
    // reason to loop for billions of entries.
    if (uint64_t(count) > in.Remaining() / kMinSavedEntryBytes) return false;
    const ObjectServices& services = ObjectServices_Get();
    std::string name;
    for (int32_t k = 0; k < count; ++k) {
        if (!in.ReadString(name)) return false;
        const int32_t id = services.findGlobalName(name.c_str());
        if (id < 0) {
            dbg_printf("WARNING: Load game failed to find variable \"%s\"\n", name.c_str());
            ScopedValue scratch;
            if (!scratch->ReadFromBuffer(in)) return false;
            continue;
        }
        VariableListNode* node = NewIdNode(id);
        if (!node->value.ReadFromBuffer(in)) {
            VariableList_FreeNode(node);
            return false;
        }
        Link(node);
    }
    return true;
}
