// Open addressing with linear probing over an array of item pointers whose size is a power of
// two (null: an empty slot), shared by the table of names and the children's name index.
// Home gives an item's hash; the slot it starts from is that hash masked. No marker of
// deleted entries is needed: an erase moves back the entries that would no longer be reached.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

namespace NQuorvel {

// A fresh array of that many empty slots; throws std::bad_alloc like operator new.
template <class T>
T** NewProbeSlots(uint32_t size) {
  T** slots = static_cast<T**>(::operator new(size_t(size) * sizeof(T*)));
  std::memset(slots, 0, size_t(size) * sizeof(T*));
  return slots;
}

template <class T, class Home>
void ProbePlace(T** slots, uint32_t mask, T* item, Home home) {
  uint32_t slot = home(item) & mask;
  while (slots[slot]) slot = (slot + 1) & mask;
  slots[slot] = item;
}

// The first item from the hash's slot on that matches; null at the first empty slot.
template <class T, class Match>
T* ProbeFind(T* const* slots, uint32_t mask, uint32_t hash, Match matches) {
  for (uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
    T* item = slots[slot];
    if (!item || matches(item)) return item;
  }
}

// Takes the item, which must be in the table, out of it.
template <class T, class Home>
void ProbeErase(T** slots, uint32_t mask, const T* item, Home home) {
  uint32_t hole = home(item) & mask;
  while (slots[hole] != item) hole = (hole + 1) & mask;
  uint32_t next = (hole + 1) & mask;
  while (T* moved = slots[next]) {
    const uint32_t start = home(moved) & mask;
    // Moved back when its start is not in the cyclic range (hole, next].
    if (((next - start) & mask) >= ((next - hole) & mask)) {
      slots[hole] = moved;
      hole = next;
    }
    next = (next + 1) & mask;
  }
  slots[hole] = nullptr;
}

}  // namespace NQuorvel
