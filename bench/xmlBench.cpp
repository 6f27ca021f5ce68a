// bench/xmlBench.cpp: XML name escaping beside an ICU-based peer. The peer does
// the same escaping on ICU's classification: two frozen sets built once (the
// characters that may begin a name, those kept after the first position), hex
// digits written by hand. Inputs are typical database names, encoded and decoded
// one after the other into one buffer.
#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchRegistry.h"

namespace lxubench {
namespace {

using Name = std::u16string;

// Kept at the start: XML letters (Lu, Ll, Lt, Lo, Nl that are no compatibility
// characters, outside U+F900-U+FFFE, and a few modifier letters). Kept after it:
// those, decimal digits and marks outside U+F900-U+FFFE, and the extenders.
constexpr const char16_t *kStartPattern =
    u"[[[\\p{Lu}\\p{Ll}\\p{Lt}\\p{Lo}\\p{Nl}]-[^\\p{dt=none}\\p{dt=canonical}]-[\\uF900-\\uFFFE]]"
    u"[\\u02BB-\\u02C1\\u0559\\u06E5\\u06E6]]";
constexpr const char16_t *kLaterPattern =
    u"[[[\\p{Lu}\\p{Ll}\\p{Lt}\\p{Lo}\\p{Nl}]-[^\\p{dt=none}\\p{dt=canonical}]-[\\uF900-\\uFFFE]]"
    u"[\\u02BB-\\u02C1\\u0559\\u06E5\\u06E6][[\\p{Nd}\\p{Mn}\\p{Mc}\\p{Me}]-[\\uF900-\\uFFFE]]"
    u"[\\u00B7\\u02D0\\u02D1\\u02EE\\u0387\\u0640\\u0E46\\u0EC6\\u1843\\u3005\\u3031-\\u3035\\u309D\\u309E"
    u"\\u30FC-\\u30FE]]";

USet *frozenSet(const char16_t *pattern) {
  UErrorCode status = U_ZERO_ERROR;
  USet *set = uset_openPattern(reinterpret_cast<const UChar *>(pattern), -1, &status);
  if (U_FAILURE(status)) std::abort();
  uset_freeze(set);
  return set;
}

// The peer's escaping, the same rules and contract as lxuXmlIdConv without the
// marker (full is false for the names here): a zero unit or the length ends the
// source, a capacity is checked before each write, and the count written is
// returned. Like lxu's, each conversion is a call of its own, not inlined into
// the loop that measures it.
class IcuPeer {
public:
  IcuPeer() : start_(frozenSet(kStartPattern)), later_(frozenSet(kLaterPattern)) {}

  [[gnu::noinline]] std::uint32_t encode(char16_t *dst, std::uint32_t capacity, const char16_t *src,
                                         std::int32_t length) const {
    std::uint32_t out = 0;
    for (std::int32_t i = 0; i < length && src[i] != 0;) {
      const std::int32_t at = i;
      UChar32 c;
      U16_NEXT(src, i, length, c);
      bool kept;
      if (c == u':')
        kept = at != 0;
      else if (c == u'_')
        kept = !(i < length && src[i] == u'x');
      else if (at == 0)
        kept = uset_contains(start_, c) != 0;
      else
        kept = c == u'-' || c == u'.' || uset_contains(later_, c) != 0;
      if (kept) {
        if (out + static_cast<std::uint32_t>(i - at) > capacity) return out;
        for (std::int32_t k = at; k < i; ++k) dst[out++] = src[k];
        continue;
      }
      const int digits = c > 0xFFFF ? 8 : 4;
      if (out + static_cast<std::uint32_t>(digits) + 3 > capacity) return out;
      dst[out++] = u'_';
      dst[out++] = u'x';
      for (int k = digits - 1; k >= 0; --k) dst[out++] = u"0123456789ABCDEF"[(c >> (4 * k)) & 0xF];
      dst[out++] = u'_';
    }
    if (out < capacity) dst[out++] = 0;
    return out;
  }

  [[gnu::noinline]] static std::uint32_t decode(char16_t *dst, std::uint32_t capacity, const char16_t *src,
                                                std::int32_t length) {
    std::uint32_t out = 0;
    for (std::int32_t i = 0; i < length && src[i] != 0;) {
      if (src[i] == u'_' && i + 6 < length && src[i + 1] == u'x') {
        const int digits = src[i + 6] == u'_' ? 4 : (i + 10 < length && src[i + 10] == u'_') ? 8 : 0;
        UChar32 value = 0;
        for (int k = 0; k < digits; ++k) {
          const int d = u_digit(src[i + 2 + k], 16);
          if (d < 0) return out;
          value = value * 16 + d;
        }
        if (digits != 0) {
          if (out + U16_LENGTH(value) > capacity) return out;
          U16_APPEND_UNSAFE(dst, out, value);
          i += digits + 3;
          continue;
        }
      }
      if (out >= capacity) return out;
      dst[out++] = src[i++];
    }
    if (out < capacity) dst[out++] = 0;
    return out;
  }

private:
  USet *start_;
  USet *later_;
};

} // namespace

void registerXmlBenchmarks(lxuContext *ctx) {
  static const IcuPeer peer;
  static const std::vector<Name> names = {
      u"EMPLOYEE_ID", u"Order Details", u"xmlData", u"prix \u20AC", u"\u540D\u524D",
      u"1st Quarter", u"customer:name", u"Stra\u00DFe", u"\u00C9T\u00C9_2024", u"Unit Price ($)",
      u"\u9867\u5BA2\u756A\u53F7", u"LAST_UPDATE_DATE", u"\u0418\u043C\u044F", u"total#items", u"2024-Sales"};
  struct Set {
    const char *input;
    std::vector<Name> names;
  };
  static const std::vector<Set> sets = [] {
    std::vector<Set> s;
    s.push_back({"names", names});
    for (const char *one : {"EMPLOYEE_ID", "Order Details"}) s.push_back({one, {}});
    s[1].names = {names[0]};
    s[2].names = {names[1]};
    s.push_back({"cjk", {names[4]}});
    return s;
  }();

  for (const Set &set : sets) {
    // The encodings, for the decoding pair; one buffer large enough for every name.
    auto encoded = std::make_shared<std::vector<Name>>();
    std::int64_t units = 0;
    for (const Name &n : set.names) {
      char16_t buffer[256];
      const std::uint32_t written = peer.encode(buffer, 256, n.data(), static_cast<std::int32_t>(n.size()));
      encoded->push_back(Name(buffer, written - 1));
      // The two sides must agree, or the comparison says nothing.
      lxuCodeUnit mine[256];
      const std::uint32_t mineWritten = lxuXmlIdConv(ctx, mine, 256, reinterpret_cast<const lxuCodeUnit *>(n.data()),
                                                     static_cast<std::uint32_t>(n.size()), LXU_XML_ENCODE);
      if (Name(mine, mine + mineWritten) != Name(buffer, written)) std::abort();
      units += static_cast<std::int64_t>(n.size());
    }
    const std::vector<Name> *source = &set.names;
    const auto items = static_cast<std::int64_t>(set.names.size());
    const std::string input = set.input;
    const std::string work = std::to_string(set.names.size()) + " names of " + std::to_string(units) + " units";

    add("xmlencode/" + input, "lxu", items, [ctx, source] {
      lxuCodeUnit dst[256];
      std::uint32_t sum = 0;
      for (const Name &n : *source)
        sum += lxuXmlIdConv(ctx, dst, 256, reinterpret_cast<const lxuCodeUnit *>(n.data()),
                            static_cast<std::uint32_t>(n.size()), LXU_XML_ENCODE);
      benchmark::DoNotOptimize(sum);
      benchmark::DoNotOptimize(dst);
    });
    add("xmlencode/" + input, "icu", items, [source] {
      char16_t dst[256];
      std::uint32_t sum = 0;
      for (const Name &n : *source) sum += peer.encode(dst, 256, n.data(), static_cast<std::int32_t>(n.size()));
      benchmark::DoNotOptimize(sum);
      benchmark::DoNotOptimize(dst);
    });
    row("xmlencode/" + input, "icu", work + ", frozen USets and hand-written hex");
    goal("xmlencode/" + input, "icu", 1.0);

    add("xmldecode/" + input, "lxu", items, [ctx, encoded] {
      lxuCodeUnit dst[256];
      std::uint32_t sum = 0;
      for (const Name &n : *encoded)
        sum += lxuXmlIdConv(ctx, dst, 256, reinterpret_cast<const lxuCodeUnit *>(n.data()),
                            static_cast<std::uint32_t>(n.size()), LXU_XML_DECODE);
      benchmark::DoNotOptimize(sum);
      benchmark::DoNotOptimize(dst);
    });
    add("xmldecode/" + input, "icu", items, [encoded] {
      char16_t dst[256];
      std::uint32_t sum = 0;
      for (const Name &n : *encoded) sum += IcuPeer::decode(dst, 256, n.data(), static_cast<std::int32_t>(n.size()));
      benchmark::DoNotOptimize(sum);
      benchmark::DoNotOptimize(dst);
    });
    row("xmldecode/" + input, "icu", work + ", escapes read with u_digit");
    goal("xmldecode/" + input, "icu", 1.0);
  }
}

} // namespace lxubench
