// fuzz/fuzzMsgRetrieve.cpp: lxumsicmt and lxumsgbcmt on outside text, over the
// embedded demo message files: product and facility names of any UTF-16 units
// (names that are not file names among them: non-ASCII, '/', ".."), message
// numbers of the whole 32-bit range, text and secondary buffers of 0 .. 600 bytes
// or none, a language from a small list, a thread-safe handle or not, with a
// cache of the size lxumsicmt reports, a cache of one entry or none. Nothing may
// be written outside a buffer (each is a heap block of exactly its size, filled
// with a guard), and every result must equal, cut to its buffer, what a plain
// handle gives with buffers big enough for any text: the same status, attribute
// words, text and secondary text. A not-found text names the number.
// Input: a language byte, an option byte, the product and the facility (a length
// byte, then that many UTF-16 units; or the demo names, by the option byte), then
// retrievals of 8 bytes each: the number (4 bytes), the text buffer's size and
// the secondary buffer's size (2 bytes each; 0xFFFF and above 600 mean none).
#include <string>
#include <vector>

#include "fuzzMessages.h"

namespace {

using fuzz::msg::Buffer;
using fuzz::msg::checkCut;
using fuzz::msg::core;
using fuzz::msg::Retrieval;
using fuzz::msg::retrieve;

// Languages with their own files, one that reaches its files by substitution, one
// without files (the base language's then) and the base language.
constexpr const char *kLanguages[] = {
    "AMERICAN_AMERICA.US7ASCII", "GERMAN_GERMANY.ISO-8859-1",  "FRENCH_FRANCE.UTF-8",
    "JAPANESE_JAPAN.UTF-16",     "SIMPLIFIED-CHINESE_CHINA",   "TRADITIONAL-CHINESE_TAIWAN",
    "SPANISH_SPAIN",             "GERMAN_GERMANY.UTF-8"};
constexpr std::uint32_t kLanguageCount = sizeof kLanguages / sizeof kLanguages[0];

constexpr std::uint32_t kMaxRetrievals = 24;
constexpr std::uint32_t kMaxBufferBytes = 600;
constexpr std::uint32_t kWholeBytes = 2048; // holds any text whole
constexpr std::uint32_t kHandleBufferUnits = 127;

lxuContext *languageContext(std::uint32_t choice) {
  static lxuContext *contexts[kLanguageCount] = {};
  lxuContext *&ctx = contexts[choice];
  if (ctx == nullptr) {
    ctx = lxuGetCtx(nullptr, nullptr, kLanguages[choice]);
    if (ctx == nullptr) fuzz::fail("no context for %s: %s", kLanguages[choice], nlsLastError());
  }
  return ctx;
}

const std::vector<lxuCodeUnit> kDemoProduct = {'l', 'x', 'u', 0};
const std::vector<lxuCodeUnit> kDemoFacility = {'c', 'l', 'i', 0};

// A name of the input: a length byte and that many units, zero-terminated (a zero
// unit inside ends it early, as it does for lxumsicmt).
std::vector<lxuCodeUnit> nameOf(fuzz::Input &in) {
  const std::uint32_t units = in.byte() % 48;
  std::vector<lxuCodeUnit> out;
  for (std::uint32_t i = 0; i < units; ++i) {
    const std::uint32_t low = in.byte();
    out.push_back(static_cast<lxuCodeUnit>(low | (in.byte() << 8)));
  }
  out.push_back(0);
  return out;
}

// A buffer size of the input: two bytes, least significant first.
std::uint32_t sizeOf(fuzz::Input &in) {
  const std::uint32_t low = in.byte();
  return low | (static_cast<std::uint32_t>(in.byte()) << 8);
}

Buffer bufferOf(std::uint32_t bytes) { return bytes > kMaxBufferBytes ? Buffer::none() : Buffer(bytes); }

// A handle with its cache memory, closed when it goes.
struct Handle {
  lxuMsgHandle handle;
  std::unique_ptr<void *[]> cache;
  ~Handle() { (void)nlsMsgClose(core(&handle)); }
};

// The result of a retrieval into whole buffers on the reference handle.
struct Reference {
  std::uint32_t status;
  std::uint32_t attribute;
  std::uint16_t secondAttribute;
  bool hasSecond;
  std::u16string text;
  std::u16string second;
};

Reference referenceFor(lxuMsgHandle *handle, std::int32_t number) {
  Buffer text(kWholeBytes), second(kWholeBytes);
  const Retrieval r = retrieve(handle, number, text, second);
  Reference ref{r.status, r.attribute, r.secondAttribute, !second.untouched(), {}, {}};
  ref.text.assign(text.units(), text.units() + fuzz::unitsBeforeZero(text.units(), text.textUnits() + 1));
  if (ref.hasSecond)
    ref.second.assign(second.units(), second.units() + fuzz::unitsBeforeZero(second.units(), second.textUnits() + 1));
  if (r.status != LXU_MSG_FOUND && r.status != LXU_MSG_NOT_FOUND && r.status != LXU_MSG_FALLBACK)
    fuzz::fail("message %d: status %u", number, r.status);
  if (r.status == LXU_MSG_NOT_FOUND) {
    const std::string digits = std::to_string(number);
    if (ref.text.find(std::u16string(digits.begin(), digits.end())) == std::u16string::npos)
      fuzz::fail("message %d: the not-found text does not name the number", number);
    if (r.attribute != 0 || ref.hasSecond || r.secondAttribute != 0)
      fuzz::fail("message %d: not found, yet attribute %u or a secondary text", number, r.attribute);
  }
  return ref;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzz::Input in(data, size);
  lxuContext *ctx = languageContext(in.byte() % kLanguageCount);
  const std::uint8_t options = in.byte();
  const bool threadSafe = (options & 0x1) != 0;
  const std::uint32_t cacheKind = (options >> 1) & 0x3; // none, reported sizes, one entry, too small
  const std::uint32_t names = (options >> 3) & 0x3;     // demo, own product, own facility, both own
  const std::vector<lxuCodeUnit> product = (names & 1) != 0 ? nameOf(in) : kDemoProduct;
  const std::vector<lxuCodeUnit> facility = (names & 2) != 0 ? nameOf(in) : kDemoFacility;

  Handle reference;
  Handle handle;
  std::uint32_t textBytes = 0;
  std::uint32_t secondBytes = 0;
  (void)lxumsicmt(&reference.handle, nullptr, product.data(), facility.data(), ctx, &textBytes, nullptr, nullptr, 0,
                  nullptr);
  std::uint8_t threadFailed = 0xFF;
  (void)lxumsicmt(&handle.handle, nullptr, product.data(), facility.data(), ctx, &textBytes, &secondBytes, nullptr,
                  threadSafe ? 1 : 0, &threadFailed);
  if (threadFailed != 0) fuzz::fail("lxumsicmt reports %u for the thread set-up", threadFailed);
  if (cacheKind != 0 && core(&handle.handle)->textState == NLS_MSG_STATE_OPEN) {
    const std::uint32_t bytes = cacheKind == 1   ? textBytes + secondBytes
                                : cacheKind == 2 ? NLS_MSG_CACHE_DESCRIPTOR_BYTES + NLS_MSG_CACHE_ENTRY_BYTES
                                                 : NLS_MSG_CACHE_DESCRIPTOR_BYTES;
    handle.cache.reset(new void *[bytes / sizeof(void *) + 1]);
    const std::int32_t attached = nlsMsgCacheAttach(core(&handle.handle), handle.cache.get(), bytes,
                                               NLS_MSG_CACHE_TEXT_BLOCKS | NLS_MSG_CACHE_SECOND_BLOCKS);
    if ((attached != 0) != (cacheKind != 3)) fuzz::fail("a cache of %u bytes is %s", bytes, attached ? "attached" : "refused");
  }

  for (std::uint32_t i = 0; i < kMaxRetrievals && in.restBytes() > 0; ++i) {
    const auto number = static_cast<std::int32_t>(in.word());
    const std::uint32_t textSize = sizeOf(in);
    const std::uint32_t secondSize = sizeOf(in);
    const Reference ref = referenceFor(&reference.handle, number);
    Buffer text = bufferOf(textSize);
    Buffer second = bufferOf(secondSize);
    const Retrieval r = retrieve(&handle.handle, number, text, second);
    if (r.status != ref.status || r.attribute != ref.attribute)
      fuzz::fail("message %d: status %u attribute %u, the plain handle's %u and %u", number, r.status, r.attribute,
                 ref.status, ref.attribute);
    if (text.given()) {
      if (r.result != text.units()) fuzz::fail("message %d: the caller's buffer is not returned", number);
      if (text.bytes() < 2 && !text.untouched()) fuzz::fail("message %d: a buffer of %u bytes was written", number, text.bytes());
      if (text.bytes() >= 2) checkCut("text", number, text.units(), text.textUnits(), ref.text);
    } else {
      if (r.result != core(&handle.handle)->textBuffer) fuzz::fail("message %d: the handle's buffer is not returned", number);
      checkCut("text in the handle's buffer", number, r.result, kHandleBufferUnits, ref.text);
    }
    if (!second.given()) continue;
    if (r.secondAttribute != (ref.hasSecond ? ref.secondAttribute : 0))
      fuzz::fail("message %d: secondary attribute %u, the plain handle's %u", number, r.secondAttribute,
                 ref.secondAttribute);
    if (!ref.hasSecond || second.bytes() < 2) {
      if (!second.untouched()) fuzz::fail("message %d: a secondary buffer of %u bytes was written", number, second.bytes());
    } else {
      checkCut("secondary text", number, second.units(), second.textUnits(), ref.second);
    }
  }
  return 0;
}
