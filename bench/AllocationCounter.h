// The benchmark's own operator new: counts every call (the engine allocates through it; the
// XML module's malloc calls are not counted), so that each workload can report its
// allocations per item next to its time; under Wine every heap allocation costs about as
// much as a few hundred instructions.
//
// As an experiment it can also serve small blocks from size-class free lists instead of the
// heap (--pool): the same program then shows how much of each figure is the heap's.
#pragma once

namespace NQuorvelBench {

unsigned long long AllocationCount();
// From now on blocks up to 512 bytes come from the pool; true when it could be set up.
// Blocks allocated before stay heap blocks and are freed as such. One thread only.
bool EnablePoolAllocator();

}  // namespace NQuorvelBench
