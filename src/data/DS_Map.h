// The ds map: a chained hash table from script values to script values, the payload of every
// asynchronous event and the map scripts make with ds_map_create.
//
// Keys hash by kind (texts by CRC-32, numbers through their double) and compare at the ds
// precision. Iteration runs bucket by bucket and, inside a bucket, in insertion order; scripts
// see that order through find first/next, the text form and JSON. The bucket count fixes that
// order, so it never changes; a map that outgrows its buckets is looked up through an index by
// whole hash that grows with it instead.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "core/Hash_Chained.h"
#include "core/Value_Script.h"
#include "data/DS_Pool.h"

class CStream;

constexpr int32_t DS_MAP_BUCKETS = 4096;
// Bucket counts a script may ask for; outside them the map takes the default.
constexpr int32_t DS_MAP_MAX_BUCKETS = 1 << 20;

struct DS_MapEntry {
    ScriptValue key;
    ScriptValue value;
};
using DS_MapNode = HashNode<DS_MapEntry>;

uint32_t DS_HashKey(const ScriptValue& key);

class CDS_Map {
public:
    explicit CDS_Map(int32_t buckets = DS_MAP_BUCKETS);
    ~CDS_Map();  // Clear, with the nested sweep
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    // The entry whose key equals `key` in the key's bucket, or null.
    DS_MapEntry* Find(const ScriptValue& key) const;
    // False (nothing changed) when the key is present.
    bool Add(const ScriptValue& key, const ScriptValue& value);
    // Key and value of an equal key are replaced, else added; `old` receives the old value, or a
    // copy of the given one when the key was absent.
    void Set(const ScriptValue& key, const ScriptValue& value, ScriptValue* old = nullptr);
    // True when an equal key's value was replaced, false when the entry was added.
    bool Replace(const ScriptValue& key, const ScriptValue& value);
    void Delete(const ScriptValue& key);
    bool Exists(const ScriptValue& key) const { return Find(key) != nullptr; }
    int32_t Size() const { return m_table.Count(); }
    int32_t BucketCount() const { return m_table.Mask() + 1; }

    // Keys in iteration order (whole, as stored); null at either end or for an absent key.
    // Next and previous find the given key by comparison alone.
    const ScriptValue* FindFirstKey() const;
    const ScriptValue* FindLastKey() const;
    const ScriptValue* FindNextKey(const ScriptValue& key) const;
    const ScriptValue* FindPreviousKey(const ScriptValue& key) const;

    // key text -> the text when given, else the real.
    bool AddPair(const char* key, double real, const char* text);

    // The source's entries after this map's own are released (no sweep); marked values are
    // deep-copied (DS_CopyScope). A map copied onto itself is left as it is.
    void CopyFrom(const CDS_Map& source);
    // Every entry released, its value swept for nested structures on the way.
    void Clear();
    // Every entry released without the sweep: the nested structures stay in their pools.
    void ReleaseEntries();
    // Hands every key and value to `visit`.
    void MarkForGC(void (*visit)(const ScriptValue&, void*), void* context) const;

    const DS_MapNode* First() const { return m_table.First(); }
    const DS_MapNode* Next(const DS_MapNode* node) const { return m_table.Next(node); }

    // Text form 402. The read empties the map first; a bad text leaves it empty.
    void WriteToStream(CStream& out) const;
    bool ReadFromText(const char* text);

private:
    // Open addressing by whole hash, linear probing, at most half full. Nodes of one hash lie
    // along the probe in insertion order (inserts take the first free slot, removals shift
    // later slots back), so a look-up finds the node the bucket's chain would give first.
    // A slot names its node by number (its place in m_nodes), so that it takes eight bytes: the
    // index of a big map is read at random, and half the bytes is twice the share in the cache.
    struct IndexSlot {
        uint32_t hash;
        uint32_t number;  // the node's place in m_nodes + 1; 0 in a free slot
    };

    DS_MapNode* FindNode(const ScriptValue& key, uint32_t hash) const;
    const DS_MapNode* FindByValue(const ScriptValue& key) const;
    DS_MapNode* Append(uint32_t hash, const ScriptValue& key, const ScriptValue& value);
    void Unlink(DS_MapNode* node);
    bool ReadPairText(const char* text);

    void IndexBuild(uint32_t capacity);
    void IndexPut(DS_MapNode* node);
    void IndexPlace(const IndexSlot& slot);
    uint32_t IndexFind(uint32_t hash, uint32_t number) const;
    void IndexErase(const DS_MapNode* node);
    void IndexFree();
    DS_MapNode* NodeOf(const IndexSlot& slot) const { return m_nodes[slot.number - 1]; }

    Hash<DS_MapEntry> m_table;
    IndexSlot* m_index = nullptr;  // null while the buckets' chains are short
    uint32_t m_indexMask = 0;
    // The indexed nodes by number, without gaps: a removal moves the last one into its place.
    DS_MapNode** m_nodes = nullptr;
    uint32_t m_nodeCount = 0;
    uint32_t m_nodeCapacity = 0;
};

// ---- Building maps from native code (main thread) ----

struct DS_MapPair {
    const char* key;
    double real;
    const char* text;  // the value when not null, else the real
};
// A new map of 4096 buckets filled in order (a repeated key keeps its first value); its index.
int32_t DS_CreateMapFromPairs(const DS_MapPair* pairs, int32_t count);
inline int32_t DS_CreateMapFromPairs(std::initializer_list<DS_MapPair> pairs) {
    return DS_CreateMapFromPairs(pairs.begin(), int32_t(pairs.size()));
}
int32_t DS_CreateMap();
// Straight into a map the caller has just made (no lookup test); whether the key was new.
bool DS_MapInsertReal(int32_t index, const char* key, double value);
bool DS_MapInsertString(int32_t index, const char* key, const char* text);
// As ds_map_clear and ds_map_destroy.
void DS_MapClear(int32_t index);
void DS_MapDestroy(int32_t index);
