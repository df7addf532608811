#pragma once
// Heap allocations made so far in the benchmark binary, counted by its replaced operator new
// (defined once, in render_bench.cpp).

namespace bench {

long long heapAllocations();

}  // namespace bench
