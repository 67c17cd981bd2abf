// The named-property table that objects carry when the object model is on: 64 chained buckets
// whose nodes are keyed by a variable id (int32), by a name (string) or by any value. Dynamically
// added variables, the object model's properties and the variables of a saved instance all live
// here.
//
// A node sits in bucket (hash & 63) for its whole life, and new nodes go to the head of their
// bucket, so each chain runs from the newest node to the oldest. The 64 chains are the table's
// order: iteration, the saved form and the property iterator all walk them. A table that grows
// past a few hundred nodes also keeps a lookup index, chains of its own over as many buckets as
// the table has nodes, made twice as large whenever the table outgrows it; so a table of any size
// finds, adds and removes in constant time while its order stays exactly that of the 64 chains.
// Nodes come from one free list that every table shares and never go back to the system while
// the game runs.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

struct VariableListNode {
    VariableListNode* bucketNext;
    // A node on the free list is in no table's index, so the two links share their word, and a
    // node fills one 64-byte line.
    union {
        VariableListNode* freeNext;   // while the node waits on the free list
        VariableListNode* indexNext;  // the next node of its lookup-index chain, while there is one
    };
    ScriptValue key;  // VALUE_INT32 (variable id), VALUE_STRING (name) or any value
    ScriptValue value;
    int32_t hash;                  // the id, Crc32_String of the name, or ScriptValue_Hash of the key
    VariableListNode* bucketPrev;  // the node before it in its bucket, null at the head
};
static_assert(sizeof(VariableListNode) == 64, "a node is one cache line");

// The value a variable that was never set reads as when the options ask for a visible marker.
constexpr double kVariableList_UnsetMarker = 12345678.9;

class CVariableList {
public:
    static constexpr int32_t kBucketCount = 64;

    CVariableList() = default;
    ~CVariableList() { Clear(); }
    CVariableList(const CVariableList&) = delete;
    CVariableList& operator=(const CVariableList&) = delete;

    static int32_t BucketOf(int32_t hash) { return hash & (kBucketCount - 1); }

    // Pushes the node on its bucket's chain (and its index chain).
    void Link(VariableListNode* node);
    // Unlinks the node and frees it; a node that is not in this table is left alone.
    void Remove(VariableListNode* node);
    // Frees every node; the table is empty afterwards.
    void Clear();
    // Replaces this table's nodes with copies of the other's (each copied chain comes out reversed).
    void CopyFrom(const CVariableList& other);

    VariableListNode* FindById(int32_t id) const;
    bool HasId(int32_t id) const { return FindById(id) != nullptr; }
    // Element `arrayIndex` of the variable into `out` (which the caller owns). An absent variable
    // reads as real 0 and succeeds, or as the unset marker and fails when the options ask for it.
    bool GetById(int32_t id, int32_t arrayIndex, ScriptValue& out) const;
    // Assigns to the variable (made on first write); false when the element index is out of range.
    bool SetById(int32_t id, int32_t arrayIndex, const ScriptValue& value);

    // Case-sensitive, byte for byte.
    VariableListNode* FindByName(const char* name) const;
    // The same with the name's hash (Crc32_String) worked out by the caller, once for many tables.
    VariableListNode* FindByName(const char* name, int32_t hash) const;
    // Keys compare equal under ScriptValue_Compare with the runtime's comparison epsilon.
    VariableListNode* FindByValue(const ScriptValue& key) const;

    // The saved form: s32 count, then per id-keyed node its variable's name and its value record.
    // Nodes keyed by a name or a value have no id to save and are left out.
    void Serialise(ValueRecordWriter& out) const;
    // Loads the saved form in place of the table's contents. Names the game does not know print a
    // warning and their values are skipped. False for a damaged record (what was read stays).
    bool Deserialise(ValueRecordReader& in);

    // Fills a fresh node with copies of key and value (references taken), hashed by ScriptValue_Hash.
    static void InitNodeKeyValue(VariableListNode* node, const ScriptValue& key, const ScriptValue& value);

    int32_t Count() const { return m_count; }

    // Every node, bucket 0 to 63, each chain from its head.
    template <typename Visit>
    void ForEachNode(Visit&& visit) const {
        for (VariableListNode* head : m_buckets)
            for (VariableListNode* node = head; node; node = node->bucketNext) visit(*node);
    }

    // The lookup index's bucket count: 0 while the table is small enough to search its buckets.
    int32_t IndexSize() const { return m_index ? int32_t(1u << m_indexBits) : 0; }

    VariableListNode* m_buckets[kBucketCount] = {};
    int32_t m_count = 0;

private:
    // The first node that `match` accepts of those whose hash could be `hash`: its index chain,
    // or its bucket while there is no index. Either walks the newest node first.
    template <typename Match>
    VariableListNode* Find(int32_t hash, Match&& match) const;
    uint32_t IndexOf(int32_t hash) const;
    VariableListNode*& IndexHead(int32_t hash) const;
    void IndexNode(VariableListNode* node) const;
    // The first index, over the table's nodes, and the index twice as large; both keep each
    // chain newest first.
    void BuildIndex();
    void DoubleIndex();
    void DropIndex();

    VariableListNode** m_index = nullptr;
    uint32_t m_indexBits = 0;
};

// A node keyed by a copy of the name, value real 0, hashed by Crc32_String. The caller links it.
VariableListNode* VariableList_NewNameNode(const char* name);
// A node keyed by a copy of `key` (references taken), value real 0. The caller links it.
VariableListNode* VariableList_NewValueNode(const ScriptValue& key);
// Releases the node's key and value (both left undefined) and puts it on the free list.
void VariableList_FreeNode(VariableListNode* node);

// Frees the nodes waiting on the free list (tables still alive keep theirs).
void VariableList_ResetState();
