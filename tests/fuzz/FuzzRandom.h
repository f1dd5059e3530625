// CFuzzRandom: the fuzz program's only source of chance, a small deterministic generator
// (splitmix64), so that a seed and an iteration number give the same input on every run.
#pragma once

#include <cstddef>
#include <cstdint>

class CFuzzRandom {
public:
  explicit CFuzzRandom(uint64_t seed) : m_State(seed) {}
  // The generator of one iteration: independent of every other iteration's.
  static CFuzzRandom ForIteration(uint64_t seed, uint64_t iteration) {
    CFuzzRandom mixer(seed ^ (iteration * 0x9E3779B97F4A7C15ull));
    mixer.Next();
    return CFuzzRandom(mixer.Next() ^ iteration);
  }
  virtual ~CFuzzRandom() {}

  uint64_t Next() {
    uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1; 0 for n of 0.
  size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }
  // true with the chance of one in n.
  bool OneIn(size_t n) { return Below(n) == 0; }
  // A length that is mostly small: 1, 2, 4, ... up to max, each half as likely as the last.
  size_t SmallLength(size_t max) {
    size_t length = 1;
    while (length < max && OneIn(2)) length *= 2;
    length = 1 + Below(length);
    return length < max ? length : max;
  }

private:
  uint64_t m_State;
};
