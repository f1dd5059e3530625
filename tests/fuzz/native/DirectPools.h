// Included by one file of each native fuzz target that runs engine code: the engine's pools
// take every record from operator new, from their first record on, so that AddressSanitizer
// finds a use after free or an overrun of a pooled record as of any block.
#pragma once

#include "engine/BlockPool.h"

namespace {
struct CDirectPools {
  CDirectPools() { NQuorvel::CBlockPoolSettings::direct = true; }
} g_DirectPools __attribute__((init_priority(101)));
}  // namespace
