// The open-addressing hash map with robin-hood insertion behind sparse object slots, name maps
// and the room and sprite id tables. Keys are integers or texts (held by pointer, hashed and
// compared by content); values are pointer-sized plain data.
//
// The map never owns what its keys or values point at. Pointers to values handed out by
// FindValue, GetNthEntry and NextUsed stay valid only until the next Insert, Remove, Grow or Init.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/Hash_Functions.h"

// Integer keys hash as key + 1, so slot number 0 does not start on the empty-slot marker.
struct HashMap_IntKey {
    static uint32_t Hash(int32_t key) { return uint32_t(key) + 1u; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

// Text keys: two different pointers to the same text are the same key.
struct HashMap_TextKey {
    static uint32_t Hash(const char* key) { return Hash_Murmur3String(key); }
    static bool Equal(const char* a, const char* b) {
        return a == b || (a && b && std::strcmp(a, b) == 0);
    }
};

template <typename K>
struct HashMap_DefaultKey;
template <>
struct HashMap_DefaultKey<int32_t> {
    using Type = HashMap_IntKey;
};
template <>
struct HashMap_DefaultKey<const char*> {
    using Type = HashMap_TextKey;
};

// Slot storage lives outside the memory manager so that the memory trace can keep its name map
// in a CHashMap without allocating through itself. Zero-filled, so every slot starts empty.
// Running out of memory, or asking for more than the largest capacity, ends the program.
constexpr uint32_t kHashMap_MaxCapacity = 1u << 30;
void* HashMap_AllocSlots(uint64_t count, size_t slotSize);
void HashMap_FreeSlots(void* slots);

template <typename K, typename V, typename Traits = typename HashMap_DefaultKey<K>::Type>
class CHashMap {
    static_assert(std::is_trivially_copyable_v<K> && std::is_trivially_copyable_v<V>);
    static_assert(sizeof(V) <= sizeof(void*), "values are pointer-sized");

public:
    static constexpr uint32_t kDefaultCapacity = 8;

    CHashMap() = default;
    explicit CHashMap(uint32_t capacity) { Init(capacity); }
    ~CHashMap() { HashMap_FreeSlots(m_slots); }
    CHashMap(const CHashMap&) = delete;
    CHashMap& operator=(const CHashMap&) = delete;

    // Empties the map at `capacity` (rounded up to a power of two); reuses storage of that size.
    void Init(uint32_t capacity) {
        if (capacity > kHashMap_MaxCapacity) capacity = kHashMap_MaxCapacity;
        capacity = std::bit_ceil(capacity);
        if (m_slots && capacity == m_capacity) {
            std::memset(static_cast<void*>(m_slots), 0, sizeof(Slot) * capacity);
            UseSlots(m_slots, capacity);
        } else {
            HashMap_FreeSlots(m_slots);
            UseSlots(NewSlots(capacity), capacity);
        }
    }

    // The slot index holding `key`, or -1.
    int32_t Find(K key) const {
        if (m_count == 0) return -1;
        const uint32_t h = SlotHash(key);
        for (uint32_t i = h & m_mask, d = 0;; i = (i + 1) & m_mask, ++d) {
            const Slot& s = m_slots[i];
            if (s.hash == 0 || Distance(s.hash, i) < d) return -1;
            if (s.hash == h && Traits::Equal(s.key, key)) return int32_t(i);
        }
    }

    V* FindValue(K key) {
        const int32_t i = Find(key);
        return i < 0 ? nullptr : &m_slots[i].value;
    }

    // Adds the key, or replaces the value (and key) of an equal key already present.
    void Insert(K key, V value) {
        if (!m_slots || m_count > int32_t(m_threshold)) Grow();
        Place(Slot{value, key, SlotHash(key)}, true);
    }

    // Empties the key's slot and pulls the displaced entries after it one slot back, so every
    // probe sequence stays unbroken without tombstones.
    bool Remove(K key) {
        const int32_t found = Find(key);
        if (found < 0) return false;
        uint32_t i = uint32_t(found);
        for (uint32_t j = (i + 1) & m_mask; IsDisplaced(j); j = (j + 1) & m_mask) {
            m_slots[i] = m_slots[j];
            i = j;
        }
        m_slots[i] = Slot{};
        --m_count;
        return true;
    }

    // Doubles the capacity, re-inserting the entries in old slot order.
    void Grow() {
        Slot* old = m_slots;
        const uint32_t oldCapacity = m_capacity;
        const uint64_t capacity = old ? uint64_t(oldCapacity) * 2 : kDefaultCapacity;
        UseSlots(NewSlots(capacity), uint32_t(capacity));
        // Old entries are distinct and keep their stored hashes: no rehashing, no key compares.
        for (uint32_t i = 0; i < oldCapacity; ++i)
            if (old[i].hash != 0) Place(old[i], false);
        HashMap_FreeSlots(old);
    }

    // The n-th used slot in slot order (n in [0, count)), or null. Scans from slot 0 each call.
    V* GetNthEntry(int32_t n, K* outKey) {
        if (n < 0 || n >= m_count) return nullptr;
        int32_t position = 0;
        V* value = nullptr;
        for (int32_t seen = 0; seen <= n; ++seen) value = NextUsed(position, outKey);
        return value;
    }

    // The first used slot at or after `position`, which is moved past it; null when none is left.
    V* NextUsed(int32_t& position, K* outKey) {
        for (uint32_t i = position < 0 ? 0 : uint32_t(position); i < m_capacity; ++i) {
            if (m_slots[i].hash == 0) continue;
            position = int32_t(i + 1);
            if (outKey) *outKey = m_slots[i].key;
            return &m_slots[i].value;
        }
        position = int32_t(m_capacity);
        return nullptr;
    }

    int32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }

private:
    struct Slot {
        V value;
        K key;
        uint32_t hash;  // 0 marks an empty slot
    };

    // Stored hashes are 1..0x7FFFFFFF: a key whose 31-bit hash is 0 moves to 1 (the keys compare
    // anyway, so sharing a hash with another key is harmless).
    static uint32_t SlotHash(K key) {
        const uint32_t h = Traits::Hash(key) & 0x7FFFFFFFu;
        return h ? h : 1u;
    }

    static Slot* NewSlots(uint64_t capacity) {
        return static_cast<Slot*>(HashMap_AllocSlots(capacity, sizeof(Slot)));
    }

    // Takes empty slot storage of `capacity` slots as the map's own.
    void UseSlots(Slot* slots, uint32_t capacity) {
        m_slots = slots;
        m_capacity = capacity;
        m_mask = capacity - 1;
        m_threshold = uint32_t(float(capacity) * 0.8f);
        m_count = 0;
    }

    // Robin-hood placement: a resident nearer its home than the carried entry gives up its slot
    // and is carried on. While the new entry is still carried and `mayBePresent`, an equal key met
    // at the same distance takes the new value: robin-hood order puts it nowhere else.
    void Place(Slot carried, bool mayBePresent) {
        for (uint32_t i = carried.hash & m_mask, d = 0;; i = (i + 1) & m_mask, ++d) {
            Slot& s = m_slots[i];
            if (s.hash == 0) {
                s = carried;
                ++m_count;
                return;
            }
            const uint32_t r = Distance(s.hash, i);
            if (r < d) {
                std::swap(s, carried);
                mayBePresent = false;
                d = r;
            } else if (mayBePresent && r == d && s.hash == carried.hash &&
                       Traits::Equal(s.key, carried.key)) {
                s = carried;
                return;
            }
        }
    }

    uint32_t Distance(uint32_t hash, uint32_t slot) const {
        return (m_capacity + slot - (hash & m_mask)) & m_mask;
    }

    bool IsDisplaced(uint32_t slot) const {
        return m_slots[slot].hash != 0 && Distance(m_slots[slot].hash, slot) != 0;
    }

    Slot* m_slots = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_mask = 0;
    uint32_t m_threshold = 0;
    int32_t m_count = 0;
};
