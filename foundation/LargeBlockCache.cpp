#include "foundation/LargeBlockCache.h"

#include <cstdint>

void* CLargeBlockCache::Take(size_t bytes) {
  m_Lock.Lock();
  for (size_t i = 0; i < m_Count; ++i) {
    if (m_Kept[i].bytes != bytes) continue;
    void* block = m_Kept[i].block;
    m_Bytes -= bytes;
    m_Kept[i] = m_Kept[--m_Count];
    m_Lock.Unlock();
    return block;
  }
  const bool any = m_Count != 0;
  m_Lock.Unlock();
  if (any) ReleaseSmallerThan(bytes);
  return nullptr;
}

bool CLargeBlockCache::Keep(void* block, size_t bytes) {
  m_Lock.Lock();
  const bool kept = m_Count < kMaxBlocks && bytes <= kBudget - m_Bytes;
  if (kept) {
    m_Kept[m_Count++] = CKept{block, bytes};
    m_Bytes += bytes;
  }
  m_Lock.Unlock();
  return kept;
}

void CLargeBlockCache::ReleaseAll() { ReleaseSmallerThan(SIZE_MAX); }

void CLargeBlockCache::ReleaseSmallerThan(size_t limit) {
  void* dropped[kMaxBlocks];
  size_t count = 0;
  m_Lock.Lock();
  for (size_t i = 0; i < m_Count;) {
    if (m_Kept[i].bytes < limit) {
      dropped[count++] = m_Kept[i].block;
      m_Bytes -= m_Kept[i].bytes;
      m_Kept[i] = m_Kept[--m_Count];
    } else {
      ++i;
    }
  }
  m_Lock.Unlock();
  for (size_t i = 0; i < count; ++i) m_Release(dropped[i]);
}
