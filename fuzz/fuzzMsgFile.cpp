// fuzz/fuzzMsgFile.cpp: the NLS core's message file check on any bytes given as a
// message file, and lxu's retrieval from every file it accepts. The image is a
// heap block of exactly its size, so AddressSanitizer reports a read past it.
// An accepted image must keep every rule of layout/messageFile.h, as this file
// reads it on its own; it is then written, under the name its header gives, into
// a directory of this process's own and opened from there by lxumsicmt (openArg1)
// on a handle without a cache and one with a cache, and read with lxumsgbcmt:
// every number of its blocks' ranges and a few outside them, with text and
// secondary buffers of several sizes. A found text must be the image's text
// (decoded here by nlsTextToUtf16) cut to the buffer, with its attribute word; a
// number the image lacks gives the not-found text; nothing is written outside a
// buffer, and a buffer too small for one unit is not written at all.
// Input: the file image. Its size and checksum fields are set to match the bytes
// before the check, so that mutations reach the structural checks.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzzMessages.h"
#include "layout/messageFile.h"

namespace {

namespace mf = layout::message;
using fuzz::msg::Buffer;
using fuzz::msg::checkCut;
using fuzz::msg::core;
using fuzz::msg::Retrieval;
using fuzz::msg::retrieve;

// The most numbers tried around each block: the ranges of a fuzzed file can be
// wide, and every number costs a few retrievals.
constexpr std::int32_t kNumbersAtRangeEnds = 24;

// Sizes in bytes of the caller buffers, taken in turn.
constexpr std::uint32_t kBufferBytes[] = {0,   1,   2,   3,   4,   5,   7,   16,  33,  64,  127, 254,
                                          255, 256, 257, 258, 300, 499, 511, 512, 513, 600, 1024};
constexpr std::uint32_t kBufferSizes = sizeof kBufferBytes / sizeof kBufferBytes[0];
constexpr std::uint32_t kWholeBytes = 2048; // holds any text of a block whole
constexpr std::uint32_t kHandleBufferUnits = 127;

// One text of the image: its attribute word and its units as nlsTextToUtf16 reads
// the file's set.
struct Text {
  std::uint16_t attribute;
  std::u16string units;
};

// What this file reads from an accepted image.
struct Image {
  std::string product;
  std::string facility;
  std::uint16_t charsetId = 0;
  std::map<std::int32_t, Text> texts;
  std::map<std::int32_t, Text> seconds;
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges; // of every block
};

std::string nameAt(const unsigned char *file, std::uint32_t at, std::uint32_t bytes) {
  std::string name;
  for (std::uint32_t i = 0; i < bytes && file[at + i] != 0; ++i) name.push_back(static_cast<char>(file[at + i]));
  return name;
}

lxuContext *americanContext() { return fuzz::charsetContext(0); } // AMERICAN_AMERICA.US7ASCII

// Reads the blocks first .. first + count - 1 of an accepted image into texts,
// failing where the image breaks a rule the check must have held it to.
void readBlocks(const unsigned char *file, std::uint32_t first, std::uint32_t count, const unsigned char *charset,
                std::map<std::int32_t, Text> &texts, Image &image) {
  std::int32_t previousLast = -1;
  for (std::uint32_t b = first; b < first + count; ++b) {
    const unsigned char *block = file + b * mf::kBlockBytes;
    const std::uint32_t n = mf::loadLe16(block, 0);
    if (n < 1 || n > mf::kMaxEntries) fuzz::fail("accepted block %u has %u entries", b, n);
    std::int32_t previous = -1;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t at = 2 + i * mf::kEntryBytes;
      const auto number = static_cast<std::int32_t>(mf::loadLe16(block, at));
      const std::uint32_t offset = mf::loadLe16(block, at + 4);
      const std::uint32_t end = mf::loadLe16(block, at + 4 + mf::kEntryBytes);
      if (number <= previous || number <= previousLast)
        fuzz::fail("accepted block %u: number %d does not follow %d", b, number, std::max(previous, previousLast));
      if (offset < 2 + mf::kEntryBytes * (n + 1) || end < offset || end > mf::kBlockBytes)
        fuzz::fail("accepted block %u: text of %d runs from %u to %u", b, number, offset, end);
      previous = number;
      std::u16string units(end - offset + 2, u'\0');
      units.resize(nlsTextToUtf16(reinterpret_cast<std::uint16_t *>(units.data()),
                                  static_cast<std::uint32_t>(units.size()), block + offset, charset, end - offset, 0,
                                  americanContext()->environment));
      texts[number] = {mf::loadLe16(block, at + 2), units};
    }
    image.ranges.emplace_back(static_cast<std::int32_t>(mf::loadLe16(block, 2)), previous);
    previousLast = previous;
  }
}

// The image read on its own; false when its set is one the NLS core lacks (the
// core then opens no such file, which is not a fault of the reader).
bool readImage(const unsigned char *file, std::uint32_t bytes, Image &image) {
  const std::uint32_t indexBlocks = mf::loadLe16(file, mf::kIndexBlocks.at);
  const std::uint32_t textBlocks = mf::loadLe16(file, mf::kTextBlocks.at);
  const std::uint32_t secondBlocks = mf::loadLe16(file, mf::kSecondBlocks.at);
  if (indexBlocks < 1 || textBlocks < 1 ||
      std::uint64_t{bytes} != std::uint64_t{mf::kBlockBytes} * (1 + indexBlocks + textBlocks + secondBlocks))
    fuzz::fail("accepted image of %u bytes has %u index, %u text and %u secondary blocks", bytes, indexBlocks,
               textBlocks, secondBlocks);
  image.product = nameAt(file, mf::kProduct.at, mf::kProduct.kCount);
  image.facility = nameAt(file, mf::kFacility.at, mf::kFacility.kCount);
  // The names become a file name here, as they do in the core.
  for (const std::string *name : {&image.product, &image.facility}) {
    const bool wellFormed = !name->empty() && name->size() <= mf::kMaxNameBytes &&
                            std::all_of(name->begin(), name->end(), [](char c) {
                              return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                     c == '_';
                            });
    if (!wellFormed) fuzz::fail("accepted image names product or facility \"%s\"", name->c_str());
  }
  image.charsetId = mf::loadLe16(file, mf::kCharsetId.at);
  const unsigned char *charset = nlsCharsetIdToHandle(image.charsetId, americanContext()->environment);
  if (charset == nullptr) return false;
  readBlocks(file, 1 + indexBlocks, textBlocks, charset, image.texts, image);
  readBlocks(file, 1 + indexBlocks + textBlocks, secondBlocks, charset, image.seconds, image);
  // The range index names each block's first and last number, text blocks first.
  for (std::uint32_t k = 0; k < image.ranges.size(); ++k) {
    const std::uint32_t at = mf::kBlockBytes * (1 + k / mf::kRangesPerBlock) + mf::kRangeBytes * (k % mf::kRangesPerBlock);
    const std::int32_t first = mf::loadLe16(file, at);
    const std::int32_t last = mf::loadLe16(file, at + 2);
    if (first != image.ranges[k].first || last != image.ranges[k].second)
      fuzz::fail("accepted image: range %u is %d .. %d, its block holds %d .. %d", k, first, last,
                 image.ranges[k].first, image.ranges[k].second);
  }
  for (const auto &[number, text] : image.seconds)
    if (image.texts.count(number) == 0) fuzz::fail("accepted image: secondary text %d without a text", number);
  return true;
}

// The process's own directory of message files, made on first use.
const std::string &directory() {
  static const std::string dir = [] {
    char name[] = "/tmp/fuzz_msgfile.XXXXXX";
    if (mkdtemp(name) == nullptr) fuzz::fail("cannot make a temporary directory");
    return std::string(name);
  }();
  return dir;
}

std::vector<lxuCodeUnit> utf16(const std::string &ascii) {
  std::vector<lxuCodeUnit> out(ascii.begin(), ascii.end());
  out.push_back(0);
  return out;
}

// The image as the file of language "us": the code field rewritten (so that the
// base language's handle opens it whatever code it had) and the checksum set.
std::vector<unsigned char> asBaseLanguageFile(const unsigned char *file, std::uint32_t bytes) {
  std::vector<unsigned char> out(file, file + bytes);
  std::fill(out.begin() + mf::kLanguageCode.at, out.begin() + mf::kLanguageCode.end(), 0);
  out[mf::kLanguageCode.at] = 'u';
  out[mf::kLanguageCode.at + 1] = 's';
  const std::uint32_t sum = mf::checksum(out.data(), bytes);
  for (std::uint32_t i = 0; i < 4; ++i) out[mf::kChecksum.at + i] = static_cast<unsigned char>(sum >> (8 * i));
  return out;
}

// The text a retrieval of number must give on a handle with files: the image's, or
// the not-found text; with the status and attribute word that go with it.
struct Expected {
  std::uint32_t status;
  std::uint32_t attribute;
  std::u16string text;
};

Expected expectedFor(const Image &image, std::int32_t number) {
  const auto found = image.texts.find(number);
  if (found != image.texts.end()) return {LXU_MSG_FOUND, found->second.attribute, found->second.units};
  const std::string notFound = "Message " + std::to_string(number) + " not found;  product=" + image.product +
                               "; facility=" + image.facility + "\n";
  return {LXU_MSG_NOT_FOUND, 0, std::u16string(notFound.begin(), notFound.end())};
}

// Checks one retrieval of number into text and second against the image.
void checkRetrieval(lxuMsgHandle *handle, const Image &image, std::int32_t number, Buffer &text, Buffer &second,
                    const char *which) {
  const Retrieval r = retrieve(handle, number, text, second);
  const Expected e = expectedFor(image, number);
  if (r.status != e.status || r.attribute != e.attribute)
    fuzz::fail("message %d (%s handle): status %u attribute %u, expected %u and %u", number, which, r.status,
               r.attribute, e.status, e.attribute);
  if (text.given()) {
    if (r.result != text.units()) fuzz::fail("message %d (%s handle): the caller's buffer is not returned", number, which);
    if (text.bytes() < 2) {
      if (!text.untouched()) fuzz::fail("message %d: a buffer of %u bytes was written", number, text.bytes());
    } else {
      checkCut("text", number, text.units(), text.textUnits(), e.text);
    }
  } else {
    if (r.result != core(handle)->textBuffer) fuzz::fail("message %d: the handle's buffer is not returned", number);
    checkCut("text in the handle's buffer", number, r.result, kHandleBufferUnits, e.text);
  }
  if (!second.given()) return;
  const auto found = image.seconds.find(number);
  if (found == image.seconds.end()) {
    if (r.secondAttribute != 0 || !second.untouched())
      fuzz::fail("message %d: no secondary text, yet attribute %u or a written buffer", number, r.secondAttribute);
    return;
  }
  if (r.secondAttribute != found->second.attribute)
    fuzz::fail("message %d: secondary attribute %u, expected %u", number, r.secondAttribute, found->second.attribute);
  if (second.bytes() < 2) {
    if (!second.untouched()) fuzz::fail("message %d: a secondary buffer of %u bytes was written", number, second.bytes());
  } else {
    checkCut("secondary text", number, second.units(), second.textUnits(), found->second.units);
  }
}

// The numbers to retrieve: every number with a text, around and inside each block's
// range (all of a narrow one, the ends of a wide one), and numbers no file holds or
// that only a cut to 16 bits would find.
std::set<std::int32_t> numbersOf(const Image &image) {
  std::set<std::int32_t> numbers = {-1, 0, 65535, 65536, INT32_MIN, INT32_MAX, -65536};
  for (const auto &[number, text] : image.texts) {
    numbers.insert(number);
    if (numbers.size() < 256) numbers.insert(number + 65536);
  }
  for (const auto &[first, last] : image.ranges) {
    for (std::int32_t n = first - 1; n <= last + 1 && n < first + kNumbersAtRangeEnds; ++n) numbers.insert(n);
    for (std::int32_t n = std::max(first, last - kNumbersAtRangeEnds); n <= last + 1; ++n) numbers.insert(n);
  }
  return numbers;
}

void retrieveAll(const Image &image, const std::string &dir) {
  const std::vector<lxuCodeUnit> dirUnits = utf16(dir);
  const std::vector<lxuCodeUnit> product = utf16(image.product);
  const std::vector<lxuCodeUnit> facility = utf16(image.facility);
  lxuMsgHandle plain;
  lxuMsgHandle cached;
  std::uint32_t textBytes = 0;
  std::uint32_t secondBytes = 0;
  (void)lxumsicmt(&plain, dirUnits.data(), product.data(), facility.data(), americanContext(), &textBytes,
                  &secondBytes, nullptr, 0, nullptr);
  if (core(&plain)->textState != NLS_MSG_STATE_OPEN)
    fuzz::fail("an accepted file in a known set does not open (state %u)", core(&plain)->textState);
  (void)lxumsicmt(&cached, dirUnits.data(), product.data(), facility.data(), americanContext(), &textBytes,
                  &secondBytes, nullptr, 0, nullptr);
  const std::uint32_t cacheBytes = textBytes + secondBytes;
  const std::unique_ptr<void *[]> cache(new void *[cacheBytes / sizeof(void *) + 1]);
  if (nlsMsgCacheAttach(core(&cached), cache.get(), cacheBytes,
                        NLS_MSG_CACHE_TEXT_BLOCKS | NLS_MSG_CACHE_SECOND_BLOCKS) == 0)
    fuzz::fail("a cache of the %u bytes lxumsicmt reports is refused", cacheBytes);

  std::uint32_t turn = 0;
  for (const std::int32_t number : numbersOf(image)) {
    const std::uint32_t small = kBufferBytes[turn % kBufferSizes];
    const std::uint32_t other = kBufferBytes[(turn * 7 + 3) % kBufferSizes];
    ++turn;
    {
      Buffer text(kWholeBytes), second(kWholeBytes);
      checkRetrieval(&plain, image, number, text, second, "plain");
    }
    {
      Buffer text(small), second(other);
      checkRetrieval(&plain, image, number, text, second, "plain");
    }
    {
      Buffer text = Buffer::none(), second(small);
      checkRetrieval(&plain, image, number, text, second, "plain");
    }
    // Twice on the cached handle: the second time from the cache.
    for (int pass = 0; pass < 2; ++pass) {
      Buffer text(pass == 0 ? kWholeBytes : other), second(pass == 0 ? small : kWholeBytes);
      checkRetrieval(&cached, image, number, text, second, "cached");
    }
  }
  (void)nlsMsgClose(core(&plain));

  // Closed, the cached handle serves what its cache holds: a text it gives is the
  // image's; anything else is the not-found text.
  (void)nlsMsgClose(core(&cached));
  for (const auto &[number, text] : image.texts) {
    Buffer buffer(kWholeBytes), none = Buffer::none();
    const Retrieval r = retrieve(&cached, number, buffer, none);
    if (r.status == LXU_MSG_FOUND) {
      checkCut("text from the cache of a closed handle", number, buffer.units(), buffer.textUnits(), text.units);
    } else if (r.status != LXU_MSG_NOT_FOUND) {
      fuzz::fail("message %d: status %u from the cache of a closed handle", number, r.status);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size > UINT32_MAX) return 0;
  const auto bytes = static_cast<std::uint32_t>(size);
  const std::unique_ptr<unsigned char[]> file(new unsigned char[size]);
  if (size != 0) std::memcpy(file.get(), data, size);
  if (bytes >= mf::kChecksum.end()) {
    for (std::uint32_t i = 0; i < 4; ++i) file[mf::kFileBytes.at + i] = static_cast<unsigned char>(bytes >> (8 * i));
    const std::uint32_t sum = mf::checksum(file.get(), bytes);
    for (std::uint32_t i = 0; i < 4; ++i) file[mf::kChecksum.at + i] = static_cast<unsigned char>(sum >> (8 * i));
  }

  char reason[256];
  std::memset(reason, 0, sizeof reason);
  if (nlsMsgCheckFile(file.get(), bytes, reason, sizeof reason) == 0) {
    if (reason[0] == '\0') fuzz::fail("an image of %u bytes was refused without a reason", bytes);
    if (std::memchr(reason, 0, sizeof reason) == nullptr) fuzz::fail("the reason is not terminated");
    return 0;
  }
  Image image;
  if (!readImage(file.get(), bytes, image)) return 0;

  const std::vector<unsigned char> baseFile = asBaseLanguageFile(file.get(), bytes);
  char reasonAgain[256];
  if (nlsMsgCheckFile(baseFile.data(), bytes, reasonAgain, sizeof reasonAgain) == 0)
    fuzz::fail("the accepted image is refused as the file of \"us\": %s", reasonAgain);
  const std::string path = directory() + "/" + image.product + "-" + image.facility + "-us.nlm";
  std::FILE *out = std::fopen(path.c_str(), "wb");
  if (out == nullptr || std::fwrite(baseFile.data(), 1, bytes, out) != bytes || std::fclose(out) != 0)
    fuzz::fail("cannot write %s", path.c_str());
  retrieveAll(image, directory());
  std::remove(path.c_str());
  return 0;
}
