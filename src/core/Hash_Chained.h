// The chained hash table behind ds maps and the int-keyed tables (objects, instances, surfaces):
// a power-of-two-style bucket array of {head, tail}, each bucket a doubly linked chain kept in
// insertion order. The table stores a 32-bit hash per node and never compares keys itself: the
// caller walks a bucket and decides which node matches, so one table serves value keys (ds maps)
// and integer keys (where the key is the hash) alike.
//
// Iteration order is bucket 0 upward and, inside a bucket, head to tail; scripts can see it
// through ds map iteration and the text forms, so it must not change.
//
// Nodes come from blocks the table owns, handed out side by side in insertion order (freed nodes
// are reused first), so look-ups in the order keys went in read memory in order and a clear frees
// a few blocks instead of every node. Blocks never move: a node's address is stable.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "core/MemoryManager.h"

template <typename T>
struct HashNode {
    HashNode* prev;
    HashNode* next;
    uint32_t hash;
    T value;
};

template <typename T>
class Hash {
public:
    using Node = HashNode<T>;

    // `bucketCount` is taken as given (mask = count - 1), so a count that is not a power of two
    // leaves the buckets with bits outside the mask unused; the caller keeps it at least 1.
    explicit Hash(int32_t bucketCount) : m_mask(bucketCount - 1) {
        m_buckets = static_cast<Bucket*>(MM_Alloc(uint32_t(sizeof(Bucket)) * uint32_t(bucketCount), true));
    }
    ~Hash() {
        Clear([](T&) {});
        MemoryManager_Free(m_buckets);
        FreeBlocks();
    }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    int32_t Count() const { return m_count; }
    int32_t Mask() const { return m_mask; }

    // Appends a node at the tail of the hash's bucket; no duplicate test.
    Node* Insert(uint32_t hash, T&& value) {
        Node* node = NewNode();
        new (node) Node{nullptr, nullptr, hash, std::move(value)};
        Bucket& b = m_buckets[hash & uint32_t(m_mask)];
        node->prev = b.tail;
        if (b.tail) b.tail->next = node;
        else b.head = node;
        b.tail = node;
        ++m_count;
        return node;
    }

    // First node of the bucket that `hash` falls into; follow ->next along the chain.
    Node* BucketHead(uint32_t hash) const { return m_buckets[hash & uint32_t(m_mask)].head; }

    // Unlinks the node and frees it; the caller has released what the value holds.
    void Remove(Node* node) {
        Bucket& b = m_buckets[node->hash & uint32_t(m_mask)];
        (node->prev ? node->prev->next : b.head) = node->next;
        (node->next ? node->next->prev : b.tail) = node->prev;
        --m_count;
        node->~Node();
        node->prev = node;  // IsFree
        node->next = m_free;
        m_free = node;
    }

    // Iteration in table order; null at the end.
    Node* First() const { return FirstFrom(0); }
    Node* Next(const Node* node) const {
        return node->next ? node->next : FirstFrom((node->hash & uint32_t(m_mask)) + 1);
    }
    Node* Last() const {
        for (int64_t i = m_mask; i >= 0; --i)
            if (m_buckets[i].tail) return m_buckets[i].tail;
        return nullptr;
    }

    // Hands every value to `release` in the order the nodes lie in memory (not table order: no
    // caller's result depends on it, and memory order reads the blocks straight through), then
    // frees the blocks.
    template <typename F>
    void Clear(F&& release) {
        if (m_count == 0) return;  // every bucket is empty already
        for (Block* block = m_blocks; block; block = block->next) {
            Node* nodes = block->Nodes();
            for (uint32_t i = 0; i < block->used; ++i) {
                if (IsFree(nodes[i])) continue;
                release(nodes[i].value);
                nodes[i].~Node();
            }
        }
        std::memset(static_cast<void*>(m_buckets), 0, sizeof(Bucket) * (size_t(m_mask) + 1));
        m_count = 0;
        FreeBlocks();
    }

private:
    struct Bucket {
        Node* head;
        Node* tail;
    };

    // A run of nodes; `used` of them have been handed out at least once.
    struct Block {
        Block* next;
        uint32_t capacity;
        uint32_t used;
        Node* Nodes() { return reinterpret_cast<Node*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(Node) == 0);

    // Blocks double with the table (from a few nodes, so small tables stay small).
    static constexpr uint32_t kFirstBlock = 8, kLargestBlock = 16384;

    Node* NewNode() {
        if (Node* node = m_free) {
            m_free = node->next;
            return node;
        }
        if (!m_blocks || m_blocks->used == m_blocks->capacity) {
            uint32_t capacity = m_blocks ? m_blocks->capacity * 2 : kFirstBlock;
            if (capacity > kLargestBlock) capacity = kLargestBlock;
            auto* block = static_cast<Block*>(MM_Alloc(uint32_t(sizeof(Block)) + capacity * uint32_t(sizeof(Node)), false));
            *block = Block{m_blocks, capacity, 0};
            m_blocks = block;
        }
        return m_blocks->Nodes() + m_blocks->used++;
    }

    // A removed node points back at itself; a linked one never does.
    static bool IsFree(const Node& node) { return node.prev == &node; }

    void FreeBlocks() {
        while (Block* block = m_blocks) {
            m_blocks = block->next;
            MemoryManager_Free(block);
        }
        m_free = nullptr;
    }

    Node* FirstFrom(int64_t bucket) const {
        for (int64_t i = bucket; i <= m_mask; ++i)
            if (m_buckets[i].head) return m_buckets[i].head;
        return nullptr;
    }

    Bucket* m_buckets;
    int32_t m_mask;
    int32_t m_count = 0;
    Block* m_blocks = nullptr;  // the newest first
    Node* m_free = nullptr;     // removed nodes, chained by next
};
