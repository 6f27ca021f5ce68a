// nlscore/src/nlsNumerals.cpp: the Roman numeral tables lxu reads in place.
#include "nlsInternal.h"

extern "C" {

const nlsNumeralRecord nlsNumeralWriteIndex[2] = {};
const nlsNumeralReadEntry nlsNumeralReadTable[1] = {};
const uint32_t nlsNumeralReadTableLength = 0;
const uint32_t nlsNumeralReadTableWidth = 1;
const nlsRomanCharEntry nlsRomanCharReadTable[0x24] = {};
const uint32_t nlsRomanCharReadTableWidth = 1;

} // extern "C"
