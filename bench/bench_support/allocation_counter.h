// Counts calls to the global allocation functions in a benchmark binary that links
// kinetra_bench_allocation_counter (it replaces operator new/delete for the whole binary).
#pragma once

namespace Kinetra::Bench {

// Allocations made so far by any thread of the process.
long long AllocationCount();

}  // namespace Kinetra::Bench
