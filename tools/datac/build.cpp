// tools/datac/build.cpp: the whole build: read the Unicode files and the
// definition files, then build one object per character set charsets.txt defines
// and the break data object.
#include "datac.h"

namespace datac {

BuildResult buildAll(const std::filesystem::path &dataDir) {
  BuildResult result;
  result.definitions = readDefinitions(dataDir);
  const UnicodeData ucd = readUnicodeData(dataDir);
  result.unicodeVersion = ucd.version;
  for (const CharsetDefinition &c : result.definitions.charsets) {
    if (c.kind == "unicode")
      result.objects.push_back(buildCharacterDataObject(ucd, c));
    else if (c.kind == "single-byte")
      result.objects.push_back(buildByteCharsetObject(c, ucd.version));
    else
      result.objects.push_back(buildMultiByteObject(c, ucd.version));
  }
  // Last, so that the object indexes of the character sets do not depend on it.
  result.objects.push_back(buildBreakObject(ucd));
  return result;
}

} // namespace datac
