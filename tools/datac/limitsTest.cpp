// tools/datac/limitsTest.cpp: the data compiler on small synthetic data
// directories: each input breaks one limit of the object layout (or sits exactly
// on it), and the build must fail with a message naming that limit (or succeed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "datac.h"
#include "layout/breakData.h"

namespace {

namespace fs = std::filesystem;

std::string hex4(std::uint32_t cp) {
  char t[16];
  std::snprintf(t, sizeof t, "%04X", static_cast<unsigned>(cp));
  return t;
}

// One UnicodeData.txt line.
std::string line(std::uint32_t cp, const char *category, const std::string &decomposition = "", unsigned ccc = 0) {
  return hex4(cp) + ";TEST;" + category + ";" + std::to_string(ccc) + ";L;" + decomposition + ";;;;N;;;;;\n";
}

std::string repeat(const std::string &unit, unsigned n) {
  std::string s;
  for (unsigned i = 0; i < n; ++i) s += " " + unit;
  return s;
}

// A data directory holding the given UnicodeData.txt and minimal definitions.
class SyntheticData {
public:
  explicit SyntheticData(const std::string &unicodeData, std::string compositionExclusions = "")
      : compositionExclusions_(std::move(compositionExclusions)) {
    dir_ = fs::temp_directory_path() /
           ("datac-limits-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "unicode");
    write("unicode/UnicodeData.txt", unicodeData);
    write("unicode/EastAsianWidth.txt", "# EastAsianWidth-15.0.0.txt\n0041;Na\n");
    write("unicode/CompositionExclusions.txt", compositionExclusions_);
    write("unicode/LineBreak.txt", "# LineBreak-15.0.0.txt\n0041;AL\n");
    write("charsets.txt", "2000 UTF-16 unicode\n");
    write("territories.txt", "WORLD 2 ZZ\n");
    write("languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+002E U+002C 3 und und\n");
  }
  ~SyntheticData() { fs::remove_all(dir_); }
  void write(const std::string &name, const std::string &text) const { std::ofstream(dir_ / name) << text; }
  [[nodiscard]] const fs::path &dir() const { return dir_; }

private:
  std::string compositionExclusions_;
  fs::path dir_;
};

// The message of the failed build, or "" when it succeeded.
std::string buildError(const std::string &unicodeData,
                       const std::function<void(const SyntheticData &)> &edit = nullptr,
                       const std::string &compositionExclusions = "# none\n") {
  SyntheticData data(unicodeData, compositionExclusions);
  if (edit) edit(data);
  try {
    const datac::BuildResult result = datac::buildAll(data.dir());
    // A build that succeeds must also pass its own check.
    const datac::UnicodeData ucd = datac::readUnicodeData(data.dir());
    for (const datac::BuiltObject &o : result.objects) {
      const std::vector<std::string> faults = datac::checkObject(o.bytes, ucd, result.definitions);
      if (!faults.empty()) return "check: " + faults.front();
    }
    return "";
  } catch (const datac::DatacError &e) {
    return e.what();
  }
}

// ---- Sequences: at most 20 UTF-16 units, counted after full expansion -------------

TEST(DatacLimits, SequenceUnits) {
  struct Case {
    const char *what;
    std::string data;
    bool fails;
  };
  const Case cases[] = {
      {"20 BMP units", line(0x42, "Lu") + line(0x4E00, "Lo", "<compat>" + repeat("0042", 20)), false},
      {"21 BMP units", line(0x42, "Lu") + line(0x4E00, "Lo", "<compat>" + repeat("0042", 21)), true},
      // 11 mapped characters, each canonically 2 units: 22 only after expansion.
      {"22 units after expansion", line(0x43, "Lu") + line(0xC0, "Lu", "0043 0301") + line(0x301, "Mn", "", 230) +
                                        line(0x4E00, "Lo", repeat("00C0", 11)), true},
      {"10 supplementary characters", line(0x4E00, "Lo", "<font>" + repeat("1D400", 10)) + line(0x1D400, "Lu"), false},
      {"11 supplementary characters", line(0x4E00, "Lo", "<font>" + repeat("1D400", 11)) + line(0x1D400, "Lu"), true},
  };
  for (const Case &c : cases) {
    const std::string error = buildError(c.data);
    if (c.fails) {
      EXPECT_NE(error.find("U+4E00"), std::string::npos) << c.what << ": " << error;
      EXPECT_NE(error.find("limit is 20 units"), std::string::npos) << c.what << ": " << error;
    } else {
      EXPECT_EQ(error, "") << c.what;
    }
  }
}

// ---- Pair tables: at most 32768 entries ----------------------------------------------

std::string marks(unsigned n) {
  std::string data;
  for (unsigned i = 0; i < n; ++i) data += line(0x10000 + i, "Mn", "", 230);
  return data;
}

TEST(DatacLimits, PairTableEntries) {
  EXPECT_EQ(buildError(marks(32768)), "");
  const std::string error = buildError(marks(32769));
  EXPECT_NE(error.find("combining-class pair table has 32769 entries; the limit is 32768"), std::string::npos) << error;
}

// ---- Decomposition area ----------------------------------------------------------------

// 2000 distinct compatibility sequences of 17 units: 36,000 pool words, more than
// a signed 16-bit entry can index.
TEST(DatacLimits, PoolIndex) {
  std::string data;
  for (std::uint32_t i = 0; i < 2000; ++i) data += line(0x4E00 + i, "Lo", "<compat> " + hex4(0x3400 + i) + repeat("0041", 16));
  const std::string error = buildError(data);
  EXPECT_NE(error.find("does not fit a signed 16-bit decomposition entry"), std::string::npos) << error;
}

// A character with both decompositions has its compatibility sequence at pool
// index i, named by the entry -i, and its canonical one at split + i, computed in
// 16 bits. Slots of 19 words (the count and 18 units) from index 2: with 1725 of
// them the last canonical index is 32777 + 32758 = 65535, exactly the limit (the
// build fails later, on the reach of D[0]); with 1726 the split moves to 32796 and
// U+54BC, at 32758, goes past it.
TEST(DatacLimits, BothDecompositionsIndex) {
  const auto data = [](std::uint32_t n) {
    std::string text;
    for (std::uint32_t i = 0; i < n; ++i) text += line(0x4E00 + i, "Lo", hex4(0xA000 + i));
    for (std::uint32_t i = 0; i < n; ++i) text += line(0xA000 + i, "Lo", "<compat> " + hex4(0x3400 + i) + repeat("0041", 17));
    return text;
  };
  const std::string fits = buildError(data(1725));
  EXPECT_NE(fits.find("before the composition trie"), std::string::npos) << fits;
  const std::string error = buildError(data(1726));
  EXPECT_NE(error.find("U+54BC: pool index 32758 (canonical at 65554)"), std::string::npos) << error;
  EXPECT_NE(error.find("does not fit the 16-bit pool indices of an entry for both decompositions"), std::string::npos)
      << error;
}

// One decomposition in each of 129 BMP pages, each at a different position so no
// two index blocks are alike: block offsets pass 32767 words.
TEST(DatacLimits, IndexBlocks) {
  std::string data;
  for (std::uint32_t page = 1; page <= 129; ++page) data += line(page << 8 | page, "Lo", "<compat> 0041");
  const std::string error = buildError(data);
  EXPECT_NE(error.find("index blocks exceed the signed 16-bit block offsets"), std::string::npos) << error;
}

// 1720 characters whose canonical decomposition is a compatibility character with
// an 18-unit sequence: each has both kinds, so both pool regions grow together and
// every index still fits, but the composition trie would start beyond the reach
// of D[0].
TEST(DatacLimits, CompositionTrieDistance) {
  std::string data;
  for (std::uint32_t i = 0; i < 1720; ++i) data += line(0x4E00 + i, "Lo", hex4(0xA000 + i));
  for (std::uint32_t i = 0; i < 1720; ++i) data += line(0xA000 + i, "Lo", "<compat> " + hex4(0x3400 + i) + repeat("0041", 17));
  const std::string error = buildError(data);
  EXPECT_NE(error.find("before the composition trie; D[0] reaches at most 65535"), std::string::npos) << error;
}

// ---- Composition trie ------------------------------------------------------------------

// The lines of a UnicodeData.txt text in code point order.
std::string inOrder(const std::string &text) {
  std::map<std::uint32_t, std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.emplace(std::stoul(l.substr(0, l.find(';')), nullptr, 16), l + "\n");
  std::string sorted;
  for (const auto &[cp, l] : lines) sorted += l;
  return sorted;
}

// Composites of a, b and marks above (ccc 230) and below (ccc 220): BMP and
// supplementary ones, each with and without a longer composite continuing its key,
// a listed exclusion and a non-starter decomposition that stay out of the trie.
// A build must pass its own check; keys that composing one character at a time
// cannot reach, and a low-surrogate cell a transition needs, must stop it.
TEST(DatacLimits, CompositionTrie) {
  const std::string base = line(0x61, "Ll") + line(0x62, "Ll") + line(0x100, "Lu") + line(0x301, "Mn", "", 230) +
                           line(0x302, "Mn", "", 230) + line(0x303, "Mn", "", 230) + line(0x323, "Mn", "", 220) +
                           line(0xE1, "Ll", "0061 0301") + line(0xE2, "Ll", "0061 0302") + line(0xE3, "Ll", "0061 0303");
  const std::string continued = line(0x1EA5, "Ll", "00E2 0301");
  const std::string belowThenAbove = line(0x1EA1, "Ll", "0061 0323") + line(0x1EAD, "Ll", "1EA1 0302");
  // Reordered key: a 0323 0301, whose first two characters are U+1EA1's key.
  const std::string reordered = line(0x1E09, "Ll", "00E1 0323");
  const std::string supplementary = line(0x10001, "Lo", "0062 0301") + line(0x10002, "Lo", "10001 0302");
  struct Case {
    const char *what;
    std::string data, exclusions;
    const char *message; // "" when the build succeeds
  };
  const Case cases[] = {
      {"BMP composites with continuations", base + continued + belowThenAbove, "00E3\n", ""},
      {"non-starter decomposition left out", base + line(0x344, "Mn", "0308 0301", 230) + line(0x308, "Mn", "", 230),
       "# none\n", ""},
      {"a reordered key whose prefix composes", base + belowThenAbove + reordered, "# none\n",
       "U+1E09: its canonical decomposition in canonical order (U+0061 U+0323 U+0301) is not that of U+00E1 followed by "
       "U+0323"},
      {"a second character that decomposes",
       base + line(0x308, "Mn", "", 230) + line(0x344, "Mn", "0308 0301", 230) + line(0xE4, "Ll", "0061 0308") +
           line(0x10004, "Lo", "0061 0344"),
       "# none\n",
       "U+10004: its canonical decomposition in canonical order (U+0061 U+0308 U+0301) is not that of U+0061 followed "
       "by U+0344"},
      {"a reordered key whose prefix does not", base + reordered, "# none\n",
       "U+1E09: the first 2 characters of its canonical decomposition (U+0061 U+0323) are no composite's key"},
      {"a prefix excluded from composition", base + continued, "00E2\n",
       ""}, // U+1EA5 is then not producible either: its L is not
      {"a supplementary composite continued", base + supplementary, "# none\n", ""},
      // A unit below U+0300 never continues a key, which also keeps byte 0x01 of a
      // continuation state free for the low surrogate it holds.
      {"a continuation on the low-surrogate byte", base + supplementary + line(0x10003, "Lo", "10001 0100"), "# none\n",
       "U+10003: its canonical decomposition continues with U+0100, below U+0300"},
      {"an exclusion without canonical mapping", base, "0061\n", "U+0061 is excluded from composition but has no canonical mapping"},
  };
  for (const Case &c : cases) {
    const std::string error = buildError(inOrder(c.data), nullptr, c.exclusions);
    if (*c.message == '\0')
      EXPECT_EQ(error, "") << c.what;
    else
      EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

// The library looks for compatibility decompositions only from U+00A0 on.
TEST(DatacLimits, NoDecompositionBelowNoBreakSpace) {
  EXPECT_EQ(buildError(line(0x20, "Zs") + line(0xA0, "Zs", "<noBreak> 0020")), "");
  const std::string error = buildError(line(0x20, "Zs") + line(0x9F, "Cc", "<compat> 0020"));
  EXPECT_NE(error.find("U+009F: a decomposition below U+00A0"), std::string::npos) << error;
}

// The case-insensitive character search lets units below U+0080 other than A-Z
// and a-z pass unexamined, so only those may change case there.
TEST(DatacLimits, AsciiCaseOnlyBetweenLetters) {
  const std::string letters = "0041;A;Lu;0;L;;;;;N;;;;0061;\n0061;a;Ll;0;L;;;;;N;;;0041;;0041\n";
  EXPECT_EQ(buildError(letters), "");
  const std::string digit = buildError("0031;ONE;Nd;0;EN;;1;1;1;N;;;;0078;\n" + letters);
  EXPECT_NE(digit.find("U+0031: a case mapping below U+0080 other than between A-Z and a-z"), std::string::npos)
      << digit;
  const std::string wide = buildError("0069;i;Ll;0;L;;;;;N;;;0130;;0130\n0130;I DOT;Lu;0;L;;;;;N;;;;0069;\n");
  EXPECT_NE(wide.find("U+0069: a case mapping below U+0080"), std::string::npos) << wide;
}

// ---- Definition files ------------------------------------------------------------------

TEST(DatacLimits, DefinitionsNameWhatTheyLack) {
  const std::string unicode = line(0x41, "Lu");
  struct Case {
    const char *file, *text, *message;
  };
  const Case cases[] = {
      {"languages.txt", "UNIVERSAL 2 NOWHERE UTF-16 0 0 U+002E U+002C 3 und und\n",
       "territory NOWHERE is not in territories.txt"},
      {"languages.txt", "UNIVERSAL 2 WORLD KOI 0 0 U+002E U+002C 3 und und\n", "character set KOI is not in charsets.txt"},
      {"languages.txt", "BAD_NAME 2 WORLD UTF-16 0 0 U+002E U+002C 3 und und\n", "must be upper-case letters"},
      {"charsets.txt", "2001 UTF-16 unicode\n", "must have id 2000"},
      {"charsets.txt", "1 ASCII single-byte\n", "needs map=FILE"},
  };
  for (const Case &c : cases) {
    const std::string error = buildError(unicode, [&](const SyntheticData &d) { d.write(c.file, c.text); });
    EXPECT_NE(error.find(c.message), std::string::npos) << c.file << ": " << error;
  }
}

// The item columns of languages.txt and the code of territories.txt: each bad
// value is refused with its file, line and column named; a separator a set cannot
// hold is allowed only with an alternative every set holds after it.
TEST(DatacLimits, LanguageItemColumns) {
  const std::string unicode = line(0x41, "Lu");
  struct Case {
    const char *file, *text, *message; // message "" = builds
  };
  const Case cases[] = {
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+002E U+002C 3 und\n", "languages.txt:1: expected 'name id"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+002E U+002C 3 und und x\n", "(12 columns given)"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+12G4 U+002C 3 und und\n",
       "languages.txt:1: decimal character: 'U+12G4' is not a U+XXXX code point"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 2E U+002C 3 und und\n", "'2E' is not a U+XXXX code point"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+002E U+D800 3 und und\n",
       "group separator: U+D800 is a surrogate"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+002E U+110000 3 und und\n", "U+110000 is beyond U+10FFFF"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+0000 U+002C 3 und und\n", "U+0000 would end"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+002E U+002C 100 und und\n", "group size '100' is larger than 99"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+002E U+002C -1 und und\n", "group size '-1' is not a number"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+002E U+002C 3 de.x und\n", "message code 'de.x' must be"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+002E U+002C 3 und EN\n", "language code 'EN' must be"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+002E U+002C/U+002E/U+0020/U+0027 3 und und\n",
       "at most 3 alternatives"},
      // A first choice the default set cannot hold, and a last choice some set cannot.
      {"languages.txt", "UNIVERSAL 2 WORLD ASCII 0 0 U+002E U+00A0/U+0020 3 und und\n",
       "group separator U+00A0 cannot be held by the default character set ASCII"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+066B U+002C 3 und und\n",
       "decimal character U+066B cannot be held by character set ASCII; the last alternative"},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+002E U+00A0/U+0020 0 und und\n", ""},
      {"languages.txt", "UNIVERSAL 2 WORLD UTF-16 0 0 U+002E U+1D7CE/U+0020 99 und und\n", ""},
      {"territories.txt", "WORLD 2\n", "territories.txt:1: expected 'name id code'"},
      {"territories.txt", "WORLD 2 zz\n", "territory code 'zz' must be two upper-case letters"},
  };
  for (const Case &c : cases) {
    const std::string error = buildError(unicode, [&](const SyntheticData &d) {
      d.write("charsets.txt", "2000 UTF-16 unicode\n1 ASCII single-byte map=ascii.txt\n");
      d.write("ascii.txt", "0x00..0x7F U+0000\n");
      d.write(c.file, c.text);
    });
    if (c.message[0] == '\0')
      EXPECT_EQ(error, "") << c.text;
    else
      EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
  }
}

} // namespace

// ---- Break data: LineBreak.txt and the classes the runtime relies on -----------------

TEST(DatacLimits, LineBreakFile) {
  struct Case {
    const char *what;
    std::string text; // LineBreak.txt
    const char *error; // "" for a build that succeeds (and passes its check)
  };
  const Case cases[] = {
      {"a class and a range", "# LineBreak-15.0.0.txt\n0041;AL\n0030..0039;NU # digits\n", ""},
      {"an unknown class", "# LineBreak-15.0.0.txt\n0041;ZZ\n", "unknown line-break class 'ZZ'"},
      {"another version", "# LineBreak-14.0.0.txt\n0041;AL\n", "does not name LineBreak-15.0.0.txt"},
      {"a range backwards", "# LineBreak-15.0.0.txt\n0041..0040;AL\n", "range ends before it starts"},
      {"beyond U+10FFFF", "# LineBreak-15.0.0.txt\n110000;AL\n", "beyond U+10FFFF"},
      {"no semicolon", "# LineBreak-15.0.0.txt\n0041 AL\n", "no ';'"},
      // nlsLineBreakClass reads a lone surrogate's class at its own code point.
      {"a surrogate that is not SG-like", "# LineBreak-15.0.0.txt\nD800;ID\n",
       "U+D800: a surrogate without the classes of a lone surrogate"},
      {"a surrogate given AL, the class SG resolves to", "# LineBreak-15.0.0.txt\nDBFF;AL\n", ""},
  };
  const std::string unicode = line(0x41, "Lu");
  for (const Case &c : cases) {
    const std::string error =
        buildError(unicode, [&](const SyntheticData &d) { d.write("unicode/LineBreak.txt", c.text); });
    if (c.error[0] == '\0')
      EXPECT_EQ(error, "") << c.what;
    else
      EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

// The check of a built break data object finds a changed value, naming the code
// point, and a changed block count.
TEST(DatacLimits, BreakObjectCheck) {
  SyntheticData data(line(0x41, "Lu"), "# none\n");
  data.write("unicode/LineBreak.txt", "# LineBreak-15.0.0.txt\n0041;AL\n0020;SP\n");
  const datac::BuildResult result = datac::buildAll(data.dir());
  const datac::UnicodeData ucd = datac::readUnicodeData(data.dir());
  const datac::BuiltObject &breaks = result.objects.back();
  ASSERT_EQ(breaks.kind, layout::breakdata::kObjectKind);
  EXPECT_TRUE(datac::checkObject(breaks.bytes, ucd, result.definitions).empty());

  // U+0020 made a letter: the value it reads changes, so the checksum does too.
  std::vector<unsigned char> changed = breaks.bytes;
  const std::uint32_t block = layout::load<std::uint16_t>(changed.data(), layout::breakdata::kStage1.offsetOf(0));
  const std::uint32_t letter = changed[layout::breakdata::kStage2 + block * 256 + 0x41];
  changed[layout::breakdata::kStage2 + block * 256 + 0x20] = static_cast<unsigned char>(letter);
  const std::vector<std::string> faults = datac::checkObject(changed, ucd, result.definitions);
  ASSERT_FALSE(faults.empty());
  const auto names = [&](const char *what) {
    return std::any_of(faults.begin(), faults.end(),
                       [&](const std::string &f) { return f.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(names("U+0020: value")) << faults.front();
  EXPECT_TRUE(names("checksum")) << faults.front();

  std::vector<unsigned char> shorter = breaks.bytes;
  shorter.resize(shorter.size() - 256);
  EXPECT_FALSE(datac::checkObject(shorter, ucd, result.definitions).empty());
}
