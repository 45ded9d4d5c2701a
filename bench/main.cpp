// Entry point of the morvessa_bench executable.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
