// The program's memcpy and memmove (MemoryCopy.cpp): linked in place of the C runtime's, one
// function under both names.
#pragma once

#include <cstddef>

extern "C" void* QuorvelMemmove(void* dest, const void* source, size_t n);

// With use set, memcpy and memmove hand every copy to the C runtime's memmove from now on (for
// measuring against it; false when that cannot be found); without, they copy themselves
// again. Call while no other thread runs.
bool UseRuntimeMemoryCopy(bool use);
