// tests/normalize/resumptionTest.cpp: lxuDecomposition called again and again with
// small destinations: the pieces concatenate to the one-shot output, the position
// only moves forward, a call writes within its destination and refuses room only
// when the segment at the position does not fit.
#include <gtest/gtest.h>

#include "normalize/normalizeSupport.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

using namespace norm;

class Resumption : public ContextTest {};

constexpr lxuCodeUnit kGuard = 0xFFFF;
constexpr std::size_t kGuardUnits = 4;

// Decomposes src in calls whose destination holds dstLen units; a call that
// returns 0 with the position unchanged is repeated with a destination twice as
// big (the contract allows that only when the first segment does not fit, so the
// call that then succeeds must write more than the refused room). Adds what goes
// wrong to bad and returns the concatenated output.
std::u16string piecewise(lxuContext *ctx, const std::u16string &src, std::uint8_t mode, std::uint32_t dstLen,
                         Mismatches &bad) {
  const std::string what = "mode " + std::to_string(mode) + " room " + std::to_string(dstLen) + " of " +
                           hexUnits(src) + ": ";
  std::u16string out;
  std::vector<lxuCodeUnit> dst;
  std::int32_t position = 0;
  std::uint32_t room = dstLen;
  std::uint32_t refusedRoom = 0;
  for (std::size_t calls = 0; position != LXU_NORM_ENDED; ++calls) {
    if (calls > 4 * src.size() + 64) {
      bad.add(what + "no end after " + std::to_string(calls) + " calls");
      return out;
    }
    dst.assign(room + kGuardUnits, kGuard);
    const std::int32_t before = position;
    const std::uint32_t written = lxuDecomposition(ctx, dst.data(), room, unitsOf(src),
                                                   static_cast<std::uint32_t>(src.size()), &position, mode);
    for (std::size_t i = room; i < dst.size(); ++i) {
      if (dst[i] != kGuard) {
        bad.add(what + "wrote past the destination at position " + std::to_string(before));
        return out;
      }
    }
    if (written == LXU_NORM_ERROR || written > room) {
      bad.add(what + "returned " + std::to_string(static_cast<std::int64_t>(written)) + " at position " +
              std::to_string(before));
      return out;
    }
    if (written == 0 && position == before) {
      refusedRoom = room;
      room *= 2;
      continue;
    }
    if (position != LXU_NORM_ENDED && (position <= before || position > static_cast<std::int32_t>(src.size()))) {
      bad.add(what + "position " + std::to_string(before) + " went to " + std::to_string(position));
      return out;
    }
    if (refusedRoom != 0 && written <= refusedRoom) {
      bad.add(what + "refused room " + std::to_string(refusedRoom) + " at position " + std::to_string(before) +
              ", then wrote only " + std::to_string(written));
    }
    if (written == 0 && position != LXU_NORM_ENDED) {
      bad.add(what + "moved from " + std::to_string(before) + " to " + std::to_string(position) + " writing nothing");
    }
    out += stringOf(dst.data(), written);
    room = dstLen;
    refusedRoom = 0;
  }
  return out;
}

// Every destination size 1..40, in both decomposition modes and the mixed one.
TEST_F(Resumption, PiecesConcatenateToTheOneShotOutput) {
  Normalizer normalizer(ctx);
  Mismatches bad("piecewise decomposition");
  std::u16string whole;
  std::string why;
  for (const std::u16string &s : seededTexts(0xC0FFEE, 300, 30)) {
    for (std::uint8_t mode : {LXU_DECOMP_CANONICAL, LXU_DECOMP_COMPATIBILITY, 1u}) {
      if (!normalizer.decompose(s, mode, whole, why)) {
        bad.add("one shot of " + hexUnits(s) + ": " + why);
        continue;
      }
      for (std::uint32_t dstLen = 1; dstLen <= 40; ++dstLen) {
        const std::u16string pieces = piecewise(ctx, s, mode, dstLen, bad);
        if (pieces != whole)
          bad.add("mode " + std::to_string(mode) + " room " + std::to_string(dstLen) + " of " + hexUnits(s) +
                  ": " + hexUnits(pieces) + ", one shot " + hexUnits(whole));
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// A call may start at any unit, even inside a segment or between the halves of a
// pair: it decomposes the rest as a string of its own, never looking back.
TEST_F(Resumption, StartsAtAnyPosition) {
  Mismatches bad("decomposition from every position");
  std::vector<lxuCodeUnit> dst;
  for (const std::u16string &s : seededTexts(0xFACE, 300, 30)) {
    const std::uint32_t srcLen = static_cast<std::uint32_t>(s.size());
    for (std::uint32_t start = 0; start < srcLen; ++start) {
      for (Form form : {Form::kNfd, Form::kNfkd}) {
        const std::u16string expected = icuNormalize(form, s.substr(start));
        dst.assign(18 * srcLen, kGuard);
        std::int32_t position = static_cast<std::int32_t>(start);
        const std::uint32_t written = lxuDecomposition(ctx, dst.data(), static_cast<std::uint32_t>(dst.size()),
                                                       unitsOf(s), srcLen, &position, modeOf(form));
        if (written > dst.size() || position != LXU_NORM_ENDED || stringOf(dst.data(), written) != expected)
          bad.add(std::string(nameOf(form)) + " from " + std::to_string(start) + " of " + hexUnits(s) + ": " +
                  std::to_string(written) + ", position " + std::to_string(position) + ", expected " +
                  hexUnits(expected));
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// The ordering mode copies exactly min(rest, room) units per call and orders the
// marks inside each chunk only, so the pieces are the ordered chunks.
TEST_F(Resumption, OrderingModeCopiesChunksOfExactlyTheRoom) {
  Mismatches bad("piecewise ordering mode");
  std::vector<lxuCodeUnit> dst;
  for (const std::u16string &s : seededTexts(0xBEE, 300, 30)) {
    for (std::uint32_t dstLen = 1; dstLen <= 12; ++dstLen) {
      std::int32_t position = 0;
      const std::uint32_t srcLen = static_cast<std::uint32_t>(s.size());
      while (position != LXU_NORM_ENDED) {
        const std::uint32_t at = static_cast<std::uint32_t>(position);
        const std::uint32_t expectedUnits = std::min(srcLen - at, dstLen);
        const std::u16string expected = canonicalOrder(s.substr(at, expectedUnits));
        dst.assign(dstLen + kGuardUnits, kGuard);
        const std::uint32_t written =
            lxuDecomposition(ctx, dst.data(), dstLen, unitsOf(s), srcLen, &position, LXU_DECOMP_NONE);
        const std::int32_t expectedPosition =
            at + expectedUnits == srcLen ? LXU_NORM_ENDED : static_cast<std::int32_t>(at + expectedUnits);
        if (written != expectedUnits || position != expectedPosition ||
            stringOf(dst.data(), std::min(written, dstLen)) != expected || dst[dstLen] != kGuard) {
          bad.add("room " + std::to_string(dstLen) + " at " + std::to_string(at) + " of " + hexUnits(s) + ": " +
                  std::to_string(written) + " units, position " + std::to_string(position) + ", expected " +
                  hexUnits(expected) + " position " + std::to_string(expectedPosition));
          break;
        }
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

} // namespace
} // namespace lxutest
