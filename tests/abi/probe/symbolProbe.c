/* tests/abi/probe/symbolProbe.c: a shared library the exported-symbol check must
** refuse: it exports a function that is no interface function and imports malloc. */
#include <stdlib.h>

__attribute__((visibility("default"))) void *lxuProbeStray(size_t bytes) { return malloc(bytes); }
__attribute__((visibility("default"))) unsigned lxuStrLen(const void *str) { return str != 0 ? 1u : 0u; }
