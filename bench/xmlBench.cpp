// bench/xmlBench.cpp: XML name escaping beside an ICU-based peer.
#include "bench/benchRegistry.h"

namespace lxubench {

void registerXmlBenchmarks(lxuContext *) {}

} // namespace lxubench
