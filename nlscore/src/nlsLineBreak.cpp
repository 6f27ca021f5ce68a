// nlscore/src/nlsLineBreak.cpp: the line-break class of a character.
#include "nlsInternal.h"

extern "C" NLS_API uint32_t nlsLineBreakClass(const unsigned char *, const unsigned char *, uint32_t) { return 0; }

extern "C" NLS_API uint32_t nlsSegmentClassOf(const unsigned char *, uint32_t) { return NLS_SEGMENT_OTHER; }
