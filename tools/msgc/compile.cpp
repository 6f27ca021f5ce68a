// tools/msgc/compile.cpp: the message compiler's file builder. Each text is
// written in the file's set through the NLS core and must read back unchanged, so
// a file never holds a substitute its source did not ask for; messages are packed
// into blocks in ascending numbers, as many as fit, and the image is checked by
// the same check the NLS core runs on every file it opens.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "layout/messageFileReader.h"
#include "msgc.h"
#include "nls.h"

namespace msgc {
namespace {

namespace lm = layout::message;

std::string located(std::uint32_t line, const std::string &reason) {
  return line != 0 ? std::to_string(line) + ": " + reason : reason;
}

// An NLS environment for the conversions of one build.
class Environment {
public:
  Environment(const Environment &) = delete;
  Environment &operator=(const Environment &) = delete;
  Environment() = default;
  ~Environment() {
    if (env_ != nullptr) (void)nlsTermEnv(env_);
  }

  // False, with error, when the NLS core cannot be set up.
  [[nodiscard]] bool open(std::string &error) {
    std::uint32_t status = 0;
    void *global = nlsInitGlobal(nullptr, 1, &status);
    if (global == nullptr) {
      error = "cannot set up the NLS core (status " + std::to_string(status) + ")";
      return false;
    }
    env_ = ::new (block_) nlsEnv;
    if (nlsInitEnv(env_, global, nullptr, 0) != 1) {
      env_ = nullptr;
      error = "cannot set up an NLS environment";
      return false;
    }
    return true;
  }

  // The loaded character-set object of the set named name (case-insensitive),
  // with its NLS id in id; null, with error, when there is none or it cannot be
  // loaded.
  [[nodiscard]] const unsigned char *charset(std::string_view name, std::uint16_t &id, std::string &error) {
    const nlsObjectDirectory *directory = env_->objectDirectory;
    const std::uint32_t count = directory != nullptr ? directory->objectCount : 0;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::uint32_t index = 1; index < count; ++index) {
      std::uint16_t setId = 0;
      const char *setName = nlsCharsetName(index, &setId);
      if (setName == nullptr || std::strlen(setName) != name.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < name.size() && same; ++i) same = upper(setName[i]) == upper(name[i]);
      if (!same) continue;
      const std::uint32_t object = nlsCharsetIdToIndex(setId, directory->objectTable, NLS_KIND_CHARSET, nullptr, 0);
      if (object == 0 || nlsLoadObject(object, NLS_KIND_CHARSET, env_) == 0 ||
          env_->objectDirectory->objectTable[object] == nullptr) {
        const char *why = nlsLastError();
        error = "the character set " + std::string(name) + " cannot be loaded: " +
                (why != nullptr && *why != '\0' ? why : "the NLS core gave no reason");
        return nullptr;
      }
      id = setId;
      return env_->objectDirectory->objectTable[object];
    }
    error = "unknown character set '" + std::string(name) + "'";
    return nullptr;
  }

  [[nodiscard]] nlsEnv *env() const noexcept { return env_; }

private:
  alignas(nlsEnv) unsigned char block_[sizeof(nlsEnv)] = {};
  nlsEnv *env_ = nullptr;
};

// Converts text into set: its bytes in bytes, and true when they read back as
// exactly text.
bool convertBack(const unsigned char *set, const std::u16string &text, nlsEnv *env, std::vector<unsigned char> &bytes) {
  const std::vector<std::uint16_t> units(text.begin(), text.end());
  // No set takes more than 4 bytes for a unit, and a shift-sensitive one adds a
  // shift byte at most for each unit and one at the end.
  bytes.assign(units.size() * 8 + 16, 0);
  const std::uint16_t noUnit = 0;
  const std::uint16_t *source = units.empty() ? &noUnit : units.data();
  const std::uint32_t written = nlsUtf16ToText(bytes.data(), set, static_cast<std::uint32_t>(bytes.size()), source,
                                               static_cast<std::uint32_t>(units.size()), 0, env);
  bytes.resize(written);
  // Every byte decodes to one unit at most (a supplementary character takes at
  // least two bytes in every set).
  std::vector<std::uint16_t> back(written + 16);
  const unsigned char noByte = 0;
  const std::uint32_t readBack = nlsTextToUtf16(back.data(), static_cast<std::uint32_t>(back.size()),
                                                written != 0 ? bytes.data() : &noByte, set, written, 0, env);
  back.resize(readBack);
  return back == units;
}

std::string codePointName(char32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

// Converts one text of a message into the file's set: its bytes, or false with
// the reason (what names the text: "message 12" or "the secondary text of message 12").
bool encodeText(const unsigned char *set, const std::string &setName, const std::u16string &text,
                const std::string &what, nlsEnv *env, std::vector<unsigned char> &bytes, std::string &reason) {
  if (!convertBack(set, text, env, bytes)) {
    // Name the first character that does not come back on its own.
    std::vector<unsigned char> scratch;
    for (std::size_t i = 0; i < text.size();) {
      const bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 &&
                        text[i + 1] <= 0xDFFF;
      const std::u16string one = text.substr(i, pair ? 2 : 1);
      if (!convertBack(set, one, env, scratch)) {
        const char32_t cp = pair ? 0x10000 + ((one[0] - 0xD800) << 10) + (one[1] - 0xDC00) : one[0];
        reason = what + ": " + codePointName(cp) + " cannot be written in " + setName;
        return false;
      }
      i += one.size();
    }
    reason = what + ": the text does not read back unchanged from " + setName;
    return false;
  }
  if (bytes.size() > lm::kMaxTextBytes) {
    reason = what + " is " + std::to_string(bytes.size()) + " bytes in " + setName + ", more than the " +
             std::to_string(lm::kMaxTextBytes) + " a block holds";
    return false;
  }
  return true;
}

// One entry of a block: a message number, its attribute and its text's bytes.
struct Entry {
  std::uint16_t number;
  std::uint16_t attribute;
  std::vector<unsigned char> bytes;
};

// Splits entries (ascending) into blocks: each takes as many entries as fit.
std::vector<std::vector<const Entry *>> pack(const std::vector<Entry> &entries) {
  std::vector<std::vector<const Entry *>> blocks;
  std::uint32_t used = 0; // text bytes of the last block
  for (const Entry &e : entries) {
    const std::uint32_t count = blocks.empty() ? 0 : static_cast<std::uint32_t>(blocks.back().size());
    const bool fits = !blocks.empty() && count + 1 <= lm::kMaxEntries &&
                      2 + lm::kEntryBytes * (count + 2) + used + e.bytes.size() <= lm::kBlockBytes;
    if (!fits) {
      blocks.emplace_back();
      used = 0;
    }
    blocks.back().push_back(&e);
    used += static_cast<std::uint32_t>(e.bytes.size());
  }
  return blocks;
}

void storeLe16(unsigned char *bytes, std::uint32_t offset, std::uint32_t value) {
  bytes[offset] = static_cast<unsigned char>(value);
  bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
}

void storeLe32(unsigned char *bytes, std::uint32_t offset, std::uint32_t value) {
  storeLe16(bytes, offset, value & 0xFFFF);
  storeLe16(bytes, offset + 2, value >> 16);
}

// Writes one block of entries at block: its index, the closing entry, the texts.
void writeBlock(unsigned char *block, const std::vector<const Entry *> &entries) {
  const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
  storeLe16(block, 0, count);
  std::uint32_t offset = 2 + lm::kEntryBytes * (count + 1);
  for (std::uint32_t i = 0; i < count; ++i) {
    const Entry &e = *entries[i];
    storeLe16(block, 2 + i * lm::kEntryBytes, e.number);
    storeLe16(block, 2 + i * lm::kEntryBytes + 2, e.attribute);
    storeLe16(block, 2 + i * lm::kEntryBytes + 4, offset);
    if (!e.bytes.empty()) std::memcpy(block + offset, e.bytes.data(), e.bytes.size());
    offset += static_cast<std::uint32_t>(e.bytes.size());
  }
  storeLe16(block, 2 + count * lm::kEntryBytes + 4, offset);
}

bool validName(const std::string &name, std::size_t maxBytes, bool code) {
  if (name.empty() || name.size() > maxBytes) return false;
  return std::all_of(name.begin(), name.end(), [code](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return code ? lm::isCodeByte(byte) : lm::isNameByte(byte);
  });
}

} // namespace

bool buildFile(const Source &source, std::vector<unsigned char> &image, std::string &error) {
  image.clear();
  if (!validName(source.product, lm::kMaxNameBytes, false)) {
    error = located(source.productLine, "bad product name '" + source.product + "' (1..31 ASCII letters, digits or '_')");
    return false;
  }
  if (!validName(source.facility, lm::kMaxNameBytes, false)) {
    error = located(source.facilityLine,
                    "bad facility name '" + source.facility + "' (1..31 ASCII letters, digits or '_')");
    return false;
  }
  if (!validName(source.language, lm::kMaxCodeBytes, true)) {
    error = located(source.languageLine,
                    "bad language code '" + source.language + "' (1..99 ASCII letters, digits, '-' or '_')");
    return false;
  }

  std::vector<const Message *> messages;
  for (const Message &m : source.messages) messages.push_back(&m);
  std::stable_sort(messages.begin(), messages.end(),
                   [](const Message *a, const Message *b) { return a->number < b->number; });
  if (messages.empty()) {
    error = "no messages";
    return false;
  }
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i]->number > 0xFFFF) {
      error = located(messages[i]->line, "message number " + std::to_string(messages[i]->number) +
                                             " is out of range 0..65535");
      return false;
    }
    if (i > 0 && messages[i]->number == messages[i - 1]->number) {
      const Message *later = messages[i]->line >= messages[i - 1]->line ? messages[i] : messages[i - 1];
      error = located(later->line, "message " + std::to_string(later->number) + " given twice");
      return false;
    }
  }

  Environment environment;
  if (!environment.open(error)) return false;
  std::uint16_t charsetId = 0;
  const unsigned char *set = environment.charset(source.charset, charsetId, error);
  if (set == nullptr) {
    error = located(source.charsetLine, error);
    return false;
  }

  std::vector<Entry> texts;
  std::vector<Entry> seconds;
  for (const Message *m : messages) {
    const std::string number = std::to_string(m->number);
    Entry text{static_cast<std::uint16_t>(m->number), m->attribute, {}};
    std::string reason;
    if (!encodeText(set, source.charset, m->text, "message " + number, environment.env(), text.bytes, reason)) {
      error = located(m->line, reason);
      return false;
    }
    texts.push_back(std::move(text));
    if (!m->hasSecond) continue;
    Entry second{static_cast<std::uint16_t>(m->number), m->secondAttribute, {}};
    if (!encodeText(set, source.charset, m->second, "the secondary text of message " + number, environment.env(),
                    second.bytes, reason)) {
      error = located(m->secondLine != 0 ? m->secondLine : m->line, reason);
      return false;
    }
    seconds.push_back(std::move(second));
  }

  const std::vector<std::vector<const Entry *>> textBlocks = pack(texts);
  const std::vector<std::vector<const Entry *>> secondBlocks = pack(seconds);
  const std::uint32_t ranges = static_cast<std::uint32_t>(textBlocks.size() + secondBlocks.size());
  const std::uint32_t indexBlocks = (ranges + lm::kRangesPerBlock - 1) / lm::kRangesPerBlock;
  const std::uint32_t totalBlocks = 1 + indexBlocks + ranges;
  if (totalBlocks >= lm::kMaxBlocks) {
    error = "the messages take " + std::to_string(totalBlocks) + " blocks, more than the " +
            std::to_string(lm::kMaxBlocks - 1) + " a file may have";
    return false;
  }

  image.assign(static_cast<std::size_t>(totalBlocks) * lm::kBlockBytes, 0);
  unsigned char *file = image.data();
  std::memcpy(file + lm::kMagic.at, lm::kMagicBytes, sizeof lm::kMagicBytes);
  storeLe16(file, lm::kVersion.at, lm::kCurrentVersion);
  storeLe16(file, lm::kCharsetId.at, charsetId);
  storeLe16(file, lm::kIndexBlocks.at, indexBlocks);
  storeLe16(file, lm::kTextBlocks.at, static_cast<std::uint32_t>(textBlocks.size()));
  storeLe16(file, lm::kSecondBlocks.at, static_cast<std::uint32_t>(secondBlocks.size()));
  storeLe32(file, lm::kFileBytes.at, totalBlocks * lm::kBlockBytes);
  storeLe32(file, lm::kMessageCount.at, static_cast<std::uint32_t>(texts.size()));
  std::memcpy(file + lm::kProduct.at, source.product.data(), source.product.size());
  std::memcpy(file + lm::kFacility.at, source.facility.data(), source.facility.size());
  std::memcpy(file + lm::kLanguageCode.at, source.language.data(), source.language.size());

  std::uint32_t k = 0; // range index entry, and block after the index
  for (const auto *blocks : {&textBlocks, &secondBlocks}) {
    for (const std::vector<const Entry *> &entries : *blocks) {
      storeLe16(file, lm::kBlockBytes + k * lm::kRangeBytes, entries.front()->number);
      storeLe16(file, lm::kBlockBytes + k * lm::kRangeBytes + 2, entries.back()->number);
      writeBlock(file + (1 + indexBlocks + k) * lm::kBlockBytes, entries);
      ++k;
    }
  }
  storeLe32(file, lm::kChecksum.at, lm::checksum(file, static_cast<std::uint32_t>(image.size())));

  char reason[160];
  if (!lm::checkFile(file, static_cast<std::uint32_t>(image.size()), reason, sizeof reason)) {
    error = std::string("internal error: the built file fails its check: ") + reason;
    image.clear();
    return false;
  }
  return true;
}

bool compileSource(std::string_view text, std::vector<unsigned char> &image, std::string &error) {
  Source source;
  return parseSource(text, source, error) && buildFile(source, image, error);
}

std::string fileName(const Source &source) {
  return source.product + "-" + source.facility + "-" + source.language + ".nlm";
}

} // namespace msgc
