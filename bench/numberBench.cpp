// bench/numberBench.cpp: numeric-string conversion beside ICU.
#include "bench/benchRegistry.h"

namespace lxubench {

void registerNumberBenchmarks(lxuContext *) {}

} // namespace lxubench
