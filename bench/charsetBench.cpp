// bench/charsetBench.cpp: character-set conversion beside ICU and iconv.
#include "bench/benchRegistry.h"

namespace lxubench {

void registerCharsetBenchmarks(lxuContext *) {}

} // namespace lxubench
