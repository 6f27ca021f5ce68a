// tools/datac/icuTest.cpp: the built character data object, read through the
// shared in-place readers (layout/charDataReader.h), against ICU (the oracle only,
// same Unicode version) for every code point: category, listed widths, combining
// class, simple case mappings and both full decompositions, composition
// exclusions, and every pair ICU composes walked through the composition trie. It
// proves the compiler's reading of the Unicode files.
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "datac.h"
#include "layout/charDataReader.h"

namespace {

namespace cd = layout::chardata;

std::vector<unsigned char> loadObject() {
  std::ifstream in(DATAC_OBJECT_DIR "/charset-2000.nlo", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint16_t> units(const cd::Sequence &s) {
  std::vector<std::uint16_t> u;
  for (std::uint32_t i = 0; i < s.units; ++i) u.push_back(s.unit(i));
  return u;
}

std::vector<std::uint16_t> icuDecomposition(const icu::Normalizer2 *n, UChar32 c) {
  icu::UnicodeString d;
  if (!n->getDecomposition(c, d)) return {};
  return {d.getBuffer(), d.getBuffer() + d.length()};
}

// The code point of a table value: a BMP value as it is, a packed pair unpacked.
std::uint32_t codePointOf(std::uint32_t value) {
  return layout::isPacked(value) ? layout::packedToCodePoint(value) : value;
}

TEST(DatacAgainstIcu, EveryCodePoint) {
  const std::vector<unsigned char> image = loadObject();
  ASSERT_FALSE(image.empty()) << "charset-2000.nlo not built";
  const unsigned char *object = image.data();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::Normalizer2 *nfkd = icu::Normalizer2::getNFKDInstance(status);
  ASSERT_TRUE(U_SUCCESS(status));
  const cd::DecompositionArea area(object);
  const cd::PairTable classes = cd::pairTable(object, cd::kCombiningPairs);
  struct CaseTable {
    cd::PairTable pairs;
    UChar32 (*icu)(UChar32);
  };
  const CaseTable caseTables[] = {{cd::pairTable(object, cd::kUpperPairs), u_toupper},
                                  {cd::pairTable(object, cd::kLowerPairs), u_tolower},
                                  {cd::pairTable(object, cd::kTitlePairs), u_totitle}};

  unsigned faults = 0;
  const auto fault = [&](UChar32 c, const std::string &what) {
    if (++faults <= 20) ADD_FAILURE() << datac::codePointName(static_cast<std::uint32_t>(c)) << ": " << what;
  };
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const auto cp = static_cast<std::uint32_t>(c);
    if (layout::isSurrogate(cp)) continue; // lone units are answered before any table lookup
    const std::uint32_t key = layout::packedKey(cp);
    const std::uint16_t property = cd::propertyValue(object, key);

    const char *icuCategory = u_getPropertyValueName(UCHAR_GENERAL_CATEGORY, u_charType(c), U_SHORT_PROPERTY_NAME);
    if (cd::categoryOf(property) != static_cast<std::uint32_t>(datac::categoryCode(icuCategory)))
      fault(c, std::string("category, ICU says ") + icuCategory);

    // Width class kWidthUnspecified means "not listed", where ICU applies the file's defaults.
    const std::uint32_t width = cd::widthClassOf(property);
    if (width != cd::kWidthUnspecified) {
      const auto eaw = static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
      const std::uint32_t expected = eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH ? cd::kWidthWide
                                     : eaw == U_EA_AMBIGUOUS                    ? cd::kWidthAmbiguous
                                                                                : cd::kWidthNarrow;
      if (width != expected) fault(c, "width class " + std::to_string(width));
    }

    std::uint32_t ccc = 0;
    (void)classes.find(key, ccc);
    if (ccc != u_getCombiningClass(c)) fault(c, "combining class " + std::to_string(ccc));

    for (const CaseTable &t : caseTables) {
      std::uint32_t mapped = key;
      (void)t.pairs.find(key, mapped);
      if (codePointOf(mapped) != static_cast<std::uint32_t>(t.icu(c))) fault(c, "case mapping");
    }

    if (layout::hangul::isSyllable(cp)) continue; // syllables go to the jamo operation
    const cd::Entry entry = area.lookup(key);
    if (units(entry.canonical) != icuDecomposition(nfd, c)) fault(c, "canonical decomposition");
    if (units(entry.compatibility) != icuDecomposition(nfkd, c)) fault(c, "compatibility decomposition");
  }
  EXPECT_EQ(faults, 0u);
}

// The compiler's Full_Composition_Exclusion (the listed exclusions, singletons and
// non-starter decompositions) is ICU's for every code point.
TEST(DatacAgainstIcu, FullCompositionExclusion) {
  const datac::UnicodeData ucd = datac::readUnicodeData(DATAC_DATA_DIR);
  unsigned faults = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const bool icu = u_hasBinaryProperty(c, UCHAR_FULL_COMPOSITION_EXCLUSION) != 0;
    if (datac::fullCompositionExclusion(ucd, static_cast<std::uint32_t>(c)) != icu && ++faults <= 20)
      ADD_FAILURE() << datac::codePointName(static_cast<std::uint32_t>(c)) << ": ICU says " << icu;
  }
  EXPECT_EQ(faults, 0u);
}

// Walks of the composition trie through the shared reader, as composition makes
// them: one UTF-16 unit at a time, high byte first.
class TrieWalk {
public:
  explicit TrieWalk(const unsigned char *object) : trie_(cd::DecompositionArea(object).compositionTrie()) {}

  struct End {
    bool reached = false;        // every byte had a transition
    bool final = false;          // the last one led to a final record
    std::uint32_t state = 0;     // the state reached, or the record's continuation
    UChar32 composite = -1;      // the record's composite
  };

  // The walk of units from state. A final record before the last byte continues
  // through its continuation, as composing a longer key does.
  [[nodiscard]] End walk(std::uint32_t state, const std::vector<std::uint16_t> &units) const {
    End end;
    for (std::size_t i = 0; i < units.size() * 2; ++i) {
      const auto byte = static_cast<std::uint8_t>(i % 2 == 0 ? units[i / 2] >> 8 : units[i / 2] & 0xFF);
      const cd::CompositionTrie::Step step = trie_.step(state, byte);
      if (step.kind == cd::CompositionTrie::StepKind::None) return end;
      if (step.kind == cd::CompositionTrie::StepKind::Inner) {
        state = step.target;
        continue;
      }
      const cd::CompositionTrie::Composite record = trie_.composite(step.target);
      if (i + 1 == units.size() * 2) {
        end.final = true;
        end.composite = record.low != 0 ? U16_GET_SUPPLEMENTARY(record.first, record.low) : record.first;
        end.state = record.continuation;
        end.reached = true;
        return end;
      }
      if (record.continuation == 0) return end;
      state = record.continuation;
    }
    end.state = state;
    end.reached = true;
    return end;
  }

private:
  cd::CompositionTrie trie_;
};

std::vector<std::uint16_t> unitsOf(const icu::UnicodeString &s) { return {s.getBuffer(), s.getBuffer() + s.length()}; }
std::vector<std::uint16_t> unitsOf(UChar32 c) { return unitsOf(icu::UnicodeString(c)); }

// Every pair ICU composes, found through the raw two-character mappings of NFC
// (Hangul syllables aside: the NLS core composes them by arithmetic):
//   - the NFD of each composite X walks from the root to a final record for X,
//     with a continuation exactly when X is the first of another composing pair;
//   - for each first character L of a pair (its continuation, or the state its
//     own bytes reach when it does not decompose) and each second character C
//     of any pair, the walk on C ends in a final record exactly when
//     composePair(L, C) gives a composite, and for that composite;
//   - a character that does not decompose and begins no pair reaches no state.
TEST(DatacAgainstIcu, CompositionTrieComposesWhatIcuComposes) {
  const std::vector<unsigned char> image = loadObject();
  ASSERT_FALSE(image.empty()) << "charset-2000.nlo not built";
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
  const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
  ASSERT_TRUE(U_SUCCESS(status));
  const TrieWalk trie(image.data());

  std::map<UChar32, std::pair<UChar32, UChar32>> pairs; // X -> (L, C)
  std::set<UChar32> firsts, seconds;
  for (UChar32 x = 0; x <= 0x10FFFF; ++x) {
    if (layout::hangul::isSyllable(static_cast<std::uint32_t>(x))) continue;
    icu::UnicodeString raw;
    if (!nfc->getRawDecomposition(x, raw) || raw.countChar32() != 2) continue;
    const UChar32 l = raw.char32At(0), c = raw.char32At(raw.length() - 1);
    if (nfc->composePair(l, c) != x) continue;
    pairs.emplace(x, std::pair{l, c});
    firsts.insert(l);
    seconds.insert(c);
  }
  ASSERT_GT(pairs.size(), 900u);
  std::printf("%zu composing pairs, %zu first and %zu second characters\n", pairs.size(), firsts.size(), seconds.size());

  unsigned faults = 0;
  const auto fault = [&](const std::string &what) {
    if (++faults <= 20) ADD_FAILURE() << what;
  };
  const auto name = [](UChar32 c) { return datac::codePointName(static_cast<std::uint32_t>(c)); };
  // The state composition continues from after L.
  const auto stateAfter = [&](UChar32 l) -> std::uint32_t {
    icu::UnicodeString d;
    if (nfd->getDecomposition(l, d)) {
      const TrieWalk::End end = trie.walk(0, unitsOf(d));
      return end.final && end.composite == l ? end.state : 0;
    }
    const TrieWalk::End end = trie.walk(0, unitsOf(l));
    return end.reached && !end.final ? end.state : 0;
  };

  for (const auto &[x, lc] : pairs) {
    icu::UnicodeString d;
    nfd->getDecomposition(x, d);
    const TrieWalk::End end = trie.walk(0, unitsOf(d));
    if (!end.final || end.composite != x)
      fault(name(x) + ": its NFD does not walk to it");
    else if ((end.state != 0) != (firsts.count(x) != 0))
      fault(name(x) + ": wrong continuation " + std::to_string(end.state));
  }
  for (UChar32 l : firsts) {
    const std::uint32_t state = stateAfter(l);
    if (state == 0) {
      fault(name(l) + ": no state to compose from");
      continue;
    }
    for (UChar32 c : seconds) {
      const UChar32 expected = nfc->composePair(l, c);
      const TrieWalk::End end = trie.walk(state, unitsOf(c));
      const UChar32 got = end.final ? end.composite : -1;
      if (got != expected)
        fault(name(l) + " + " + name(c) + ": trie gives " + std::to_string(got) + ", ICU " + std::to_string(expected));
    }
  }
  for (UChar32 l = 0; l <= 0x10FFFF; ++l) {
    if (layout::isSurrogate(static_cast<std::uint32_t>(l)) || firsts.count(l) != 0) continue;
    icu::UnicodeString d;
    if (nfd->getDecomposition(l, d)) continue;
    if (trie.walk(0, unitsOf(l)).reached) fault(name(l) + ": begins no pair but reaches a state");
  }
  EXPECT_EQ(faults, 0u);
}

} // namespace
