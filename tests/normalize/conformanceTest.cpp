// tests/normalize/conformanceTest.cpp: the published normalization conformance file
// (data/unicode/NormalizationTest.txt), every line in all four forms through
// lxuDecomposition and lxuComposition, and canonical ordering through
// lxuCanonicalize of the characters' decompositions taken one by one.
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "normalize/normalizeSupport.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

using namespace norm;

// Lines of the file, each as its five columns: source; NFC; NFD; NFKC; NFKD.
struct Line {
  std::size_t number;
  std::u16string c[5];
};

std::vector<Line> conformanceLines() {
  std::vector<Line> lines;
  std::ifstream in(LXU_TEST_UNICODE_DIR "/NormalizationTest.txt");
  EXPECT_TRUE(in.good()) << "cannot read NormalizationTest.txt";
  std::string raw;
  for (std::size_t number = 1; std::getline(in, raw); ++number) {
    if (raw.empty() || raw[0] == '#' || raw[0] == '@') continue;
    Line line{number, {}};
    std::istringstream fields(raw);
    for (auto &column : line.c) {
      std::string field;
      std::getline(fields, field, ';');
      std::istringstream codes(field);
      std::string code;
      while (codes >> code) column += units(static_cast<std::uint32_t>(std::stoul(code, nullptr, 16)));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

constexpr std::size_t kConformanceLines = 19074;

class Conformance : public ContextTest {};

// The file's invariants, with toNFX(x) the decomposition of x in the form's mode,
// composed for NFC and NFKC:
//   NFC   c2 == toNFC(c1) == toNFC(c2) == toNFC(c3);   c4 == toNFC(c4) == toNFC(c5)
//   NFD   c3 == toNFD(c1) == toNFD(c2) == toNFD(c3);   c5 == toNFD(c4) == toNFD(c5)
//   NFKC  c4 == toNFKC(c1) == ... == toNFKC(c5)
//   NFKD  c5 == toNFKD(c1) == ... == toNFKD(c5)
TEST_F(Conformance, EveryLineInEveryForm) {
  const std::vector<Line> lines = conformanceLines();
  ASSERT_EQ(lines.size(), kConformanceLines);
  Normalizer normalizer(ctx);
  for (Form form : kForms) {
    Mismatches bad(std::string(nameOf(form)) + " of NormalizationTest.txt");
    std::size_t checked = 0;
    for (const Line &line : lines) {
      for (int column = 0; column < 5; ++column) {
        const std::u16string *expected = nullptr;
        switch (form) {
        case Form::kNfc: expected = column <= 2 ? &line.c[1] : &line.c[3]; break;
        case Form::kNfd: expected = column <= 2 ? &line.c[2] : &line.c[4]; break;
        case Form::kNfkc: expected = &line.c[3]; break;
        case Form::kNfkd: expected = &line.c[4]; break;
        }
        std::u16string got;
        std::string why;
        const std::string where = "line " + std::to_string(line.number) + " c" + std::to_string(column + 1) +
                                  " " + hexUnits(line.c[column]);
        if (!normalizer.normalize(form, line.c[column], got, why))
          bad.add(where + ": " + why);
        else if (got != *expected)
          bad.add(where + ": " + hexUnits(got) + ", expected " + hexUnits(*expected));
      }
      ++checked;
    }
    std::printf("%s: %zu lines checked, %zu disagreements\n", nameOf(form), checked, bad.count());
    EXPECT_EQ(checked, kConformanceLines);
    EXPECT_TRUE(bad.none());
  }
}

// Each character's full canonical decomposition on its own, concatenated, then
// canonically ordered, is the NFD of the line: c3 for c1..c3, c5 for c4 and c5.
TEST_F(Conformance, CanonicalizedCharacterDecompositionsGiveNfd) {
  const std::vector<Line> lines = conformanceLines();
  ASSERT_EQ(lines.size(), kConformanceLines);
  Mismatches bad("lxuCanonicalize of character decompositions");
  std::vector<lxuCodeUnit> out;
  for (const Line &line : lines) {
    for (int column = 0; column < 5; ++column) {
      std::u16string unordered;
      for (const Char &c : chars(line.c[column])) {
        lxuCodeUnit buffer[32];
        const std::uint32_t ch = c.cp <= 0xFFFF ? c.cp : packed(c.cp);
        const std::int32_t length = lxu4Decomposition(ctx, buffer, 32, ch, LXU_DECOMP_CANONICAL);
        if (length <= 0 || length > 32) {
          bad.add("lxu4Decomposition of " + hex(ch) + ": " + std::to_string(length));
          continue;
        }
        unordered.append(buffer, buffer + length);
      }
      out.assign(unordered.size() + 1, 0xFFFF);
      const std::uint32_t count = static_cast<std::uint32_t>(unordered.size());
      const std::uint32_t result = lxuCanonicalize(ctx, out.data(), unitsOf(unordered), count);
      const std::u16string got = stringOf(out.data(), count);
      const std::u16string &expected = column <= 2 ? line.c[2] : line.c[4];
      if (result != count || got != expected || out[count] != 0xFFFF)
        bad.add("line " + std::to_string(line.number) + " c" + std::to_string(column + 1) + ": " +
                std::to_string(result) + " " + hexUnits(got) + ", expected " + hexUnits(expected));
    }
  }
  EXPECT_TRUE(bad.none());
}

} // namespace
} // namespace lxutest
