// Counts the operator new calls of the whole benchmark program (the engine allocates through
// them; the XML module's malloc calls are not counted), so that each workload can report its
// allocations per item next to its time: under Wine every heap allocation costs about as much
// as a few hundred instructions.
#pragma once

namespace NQuorvelBench {

unsigned long long AllocationCount();

}  // namespace NQuorvelBench
