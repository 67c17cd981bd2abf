// The chained hash table behind ds maps and the int-keyed tables (objects, instances, surfaces):
// a power-of-two-style bucket array of {head, tail}, each bucket a doubly linked chain kept in
// insertion order. The table stores a 32-bit hash per node and never compares keys itself: the
// caller walks a bucket and decides which node matches, so one table serves value keys (ds maps)
// and integer keys (where the key is the hash) alike.
//
// Iteration order is bucket 0 upward and, inside a bucket, head to tail; scripts can see it
// through ds map iteration and the text forms, so it must not change.
#pragma once
#include <cstdint>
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
    }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    int32_t Count() const { return m_count; }
    int32_t Mask() const { return m_mask; }

    // Appends a node at the tail of the hash's bucket; no duplicate test.
    Node* Insert(uint32_t hash, T&& value) {
        Node* node = static_cast<Node*>(MM_Alloc(sizeof(Node), false));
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
        MemoryManager_Free(node);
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

    // Hands every value to `release` in table order, then frees every node.
    template <typename F>
    void Clear(F&& release) {
        if (m_count == 0) return;  // every bucket is empty already
        for (int64_t i = 0; i <= m_mask; ++i) {
            Bucket& b = m_buckets[i];
            for (Node* node = b.head; node;) {
                Node* next = node->next;
                release(node->value);
                node->~Node();
                MemoryManager_Free(node);
                node = next;
            }
            b.head = b.tail = nullptr;
        }
        m_count = 0;
    }

private:
    struct Bucket {
        Node* head;
        Node* tail;
    };

    Node* FirstFrom(int64_t bucket) const {
        for (int64_t i = bucket; i <= m_mask; ++i)
            if (m_buckets[i].head) return m_buckets[i].head;
        return nullptr;
    }

    Bucket* m_buckets;
    int32_t m_mask;
    int32_t m_count = 0;
};
