// fuzz/fuzzXmlIdConv.cpp: lxuXmlIdConv in both directions. Encoding agrees with a
// plain model of the rules over lxu4TstClass (each character kept or escaped, as
// a list of pieces with their source positions) at a large buffer, in measure
// mode and at a small one, and decoding its output gives the source back. The
// input decoded as it is: measure mode gives the large buffer's count, and a small
// buffer receives a prefix of the large one's output, terminated when room is
// left. Every output buffer is a heap block of exactly its capacity.
// Input: a flags word (bit 0: full escaping, bit 1: terminated source), a
// capacity word, then the source units.
#include <string>

#include "fuzzSupport.h"

namespace {

using Text = std::u16string;

struct Piece {
  std::uint32_t at; // source position
  Text out;
};

// The model: pieces, whether the first is written whole or not at all (the
// marker with "xml", an escaped first character) and what consumedUnits is then,
// and consumedUnits once all is converted.
struct Model {
  std::vector<Piece> pieces;
  bool lead = false;
  std::uint32_t leadConsumed = 0;
  std::uint32_t end = 0;
  Text all() const {
    Text s;
    for (const Piece &p : pieces) s += p.out;
    return s;
  }
};

Text escapeOf(std::uint32_t cp, bool lowerCase) {
  const char *digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
  Text s = u"_x";
  for (int shift = cp > 0xFFFF ? 28 : 12; shift >= 0; shift -= 4) s.push_back(static_cast<char16_t>(digits[(cp >> shift) & 0xF]));
  return s + u"_";
}

Model encodeModel(lxuContext *ctx, const lxuCodeUnit *src, std::uint32_t length, std::uint32_t srcLen, bool full) {
  Model m;
  m.end = length == srcLen ? srcLen : length + 1;
  auto at = [&](std::uint32_t i) -> std::uint32_t { return i < length ? src[i] : 0; };
  auto character = [&](std::uint32_t i, std::uint32_t &units) -> std::uint32_t {
    units = fuzz::isHigh(at(i)) && fuzz::isLow(at(i + 1)) ? 2 : 1;
    return units == 2 ? fuzz::codePoint(at(i), at(i + 1)) : at(i);
  };
  auto lower = [](std::uint32_t u) { return u >= 'A' && u <= 'Z' ? u + 0x20 : u; };
  std::uint32_t pos = 0;
  if (full && length >= 3 && lower(src[0]) == 'x' && lower(src[1]) == 'm' && lower(src[2]) == 'l') {
    m.pieces.push_back({0, Text(u"_xFFFF_") + Text(src, src + 3)});
    m.lead = true;
    m.leadConsumed = 3;
    pos = 3;
  } else {
    std::uint32_t units = 0;
    const std::uint32_t c = character(0, units);
    if (c != '_' && lxu4TstClass(ctx, c, 16) == 0) {
      m.pieces.push_back({0, escapeOf(c, c == 0xFFFF)});
      m.lead = true;
      m.leadConsumed = 1;
      pos = units;
    }
  }
  while (pos < length) {
    std::uint32_t units = 0;
    const std::uint32_t c = character(pos, units);
    bool kept = false;
    if (c == ':')
      kept = !full;
    else if (c == '_')
      kept = at(pos + 1) != 'x';
    else
      kept = c == '-' || c == '.' || lxu4TstClass(ctx, c, 16) || lxu4TstClass(ctx, c, 18) ||
             lxu4TstClass(ctx, c, 19) || lxu4TstClass(ctx, c, 20);
    m.pieces.push_back({pos, kept ? Text(src + pos, src + pos + units) : escapeOf(c, false)});
    pos += units;
  }
  return m;
}

struct Result {
  std::uint32_t count;
  Text out;
  std::uint32_t error;
  std::uint32_t consumed;
};

Result run(lxuContext *ctx, const fuzz::Units &src, std::uint32_t srcLen, std::uint32_t dstLen, std::uint32_t flags) {
  fuzz::Units dst(dstLen, 0x5A5A);
  nlsEnv *env = ctx->environment;
  env->errorCode = 0xDEAD;
  env->consumedUnits = 0xDEAD;
  const std::uint32_t count = lxuXmlIdConv(ctx, dst.data(), dstLen, src.data(), srcLen, flags);
  Result r{count, {}, env->errorCode, env->consumedUnits};
  if (dstLen != 0 && count > dstLen) fuzz::fail("lxuXmlIdConv returned %u for a buffer of %u", count, dstLen);
  if (dstLen != 0) r.out.assign(dst.data(), dst.data() + count);
  return r;
}

[[noreturn]] void report(const fuzz::Units &src, const Text &got, const Text &want, const char *what,
                         std::uint32_t dstLen) {
  fuzz::dumpUnits("source", src.data(), src.size());
  fuzz::dumpUnits("output", reinterpret_cast<const lxuCodeUnit *>(got.data()), got.size());
  fuzz::dumpUnits("expected", reinterpret_cast<const lxuCodeUnit *>(want.data()), want.size());
  fuzz::fail("%s (dstLen %u)", what, dstLen);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint32_t options = in.word();
  const std::uint32_t capacityWord = in.word();
  const std::vector<lxuCodeUnit> units = in.units();
  const bool full = (options & 1) != 0;
  const bool terminated = (options & 2) != 0;
  const auto n = static_cast<std::uint32_t>(units.size());

  const fuzz::Units src(units, terminated);
  const std::uint32_t srcLen = terminated ? LXU_LENGTH_TO_ZERO : n;
  const std::uint32_t length = fuzz::unitsBeforeZero(src.data(), n);
  const std::uint32_t flags = LXU_XML_ENCODE | (full ? LXU_XML_FULL : 0);

  // Encoding, against the model.
  if (length > 0) {
    const Model m = encodeModel(ctx, src.data(), length, srcLen, full);
    const Text all = m.all();
    const Result measured = run(ctx, src, srcLen, 0, flags);
    if (measured.count != all.size() + 1 || measured.error != 0) report(src, {}, all, "measure mode differs", 0);
    const auto large = static_cast<std::uint32_t>(all.size() + 1);
    const Result whole = run(ctx, src, srcLen, large, flags);
    Text want = all + Text(1, u'\0');
    if (whole.out != want || whole.error != 0 || whole.consumed != (m.end & 0xFFFF))
      report(src, whole.out, want, "encoding differs from the model", large);

    // A small buffer: the pieces that fit, then a zero unit when room is left.
    const std::uint32_t dstLen = 1 + capacityWord % large;
    const Result small = run(ctx, src, srcLen, dstLen, flags);
    want.clear();
    std::uint32_t error = 0;
    std::uint32_t consumed = m.end & 0xFFFF;
    if (m.lead && m.pieces[0].out.size() > dstLen) {
      error = LXU_ERR_BUFFER_TOO_SMALL;
      consumed = m.leadConsumed;
    } else {
      for (const Piece &p : m.pieces) {
        if (want.size() + p.out.size() > dstLen) {
          error = LXU_ERR_BUFFER_TOO_SMALL;
          consumed = p.at & 0xFFFF;
          break;
        }
        want += p.out;
      }
    }
    if (want.size() < dstLen) want.push_back(0);
    if (small.out != want || small.error != error || small.consumed != consumed)
      report(src, small.out, want, "a small buffer differs from the model", dstLen);

    // Decoding the encoding gives the source back.
    const fuzz::Units encoded(std::vector<lxuCodeUnit>(all.begin(), all.end()), false);
    const Result back = run(ctx, encoded, static_cast<std::uint32_t>(all.size()), length + 1, LXU_XML_DECODE);
    const Text source(src.data(), src.data() + length);
    if (back.out != source + Text(1, u'\0') || back.error != 0)
      report(src, back.out, source, "decoding the encoding does not give the source", length + 1);
  }

  // Decoding the input itself.
  const Result measured = run(ctx, src, srcLen, 0, LXU_XML_DECODE);
  const Result whole = run(ctx, src, srcLen, measured.count, LXU_XML_DECODE);
  if (whole.count != measured.count || whole.error != measured.error)
    report(src, whole.out, {}, "measure mode differs from a buffer of its count", measured.count);
  if (whole.out.empty() || whole.out.back() != 0) report(src, whole.out, {}, "no terminator", measured.count);
  // A buffer too small for the text: a prefix of it, stopped at a unit that did
  // not fit, a zero unit after it when room is left, and no more consumed.
  const std::uint32_t dstLen = capacityWord % measured.count;
  if (dstLen != 0 && dstLen + 1 < measured.count) {
    const Result small = run(ctx, src, srcLen, dstLen, LXU_XML_DECODE);
    // A last zero unit is the terminator, or (filling the buffer) a decoded zero.
    const bool terminated = small.out.back() == 0;
    const Text kept = terminated ? small.out.substr(0, small.count - 1) : small.out;
    if (kept != whole.out.substr(0, kept.size()) && small.out != whole.out.substr(0, small.count))
      report(src, small.out, whole.out, "a small buffer's output is no prefix of the whole", dstLen);
    if (small.count < dstLen && !terminated)
      report(src, small.out, whole.out, "no terminator although room is left", dstLen);
    if (small.error != LXU_ERR_BUFFER_TOO_SMALL || small.consumed > whole.consumed)
      report(src, small.out, whole.out, "a small buffer reports no shortage or consumes more", dstLen);
  }
  return 0;
}
