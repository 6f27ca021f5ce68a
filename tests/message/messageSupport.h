// tests/message/messageSupport.h: what the message tests share: message files
// built from sources by the message compiler into a temporary directory, contexts
// for the languages whose files they are, a message handle with its strings and an
// optional cache, and the model that says what a retrieval must give.
#ifndef LXU_TESTS_MESSAGE_MESSAGE_SUPPORT_H
#define LXU_TESTS_MESSAGE_MESSAGE_SUPPORT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "lxu.h"
#include "nls.h"

namespace lxutest::msgtest {

// ---- Sources and files ---------------------------------------------------------

struct Text {
  std::uint32_t number = 0;
  std::uint16_t attribute = 0;
  std::u16string text;
  std::optional<std::u16string> second;
  std::uint16_t secondAttribute = 0;
};

struct FileSpec {
  std::string product;
  std::string facility;
  std::string language; // the code the file is named by
  std::string charset;
  std::vector<Text> messages;

  [[nodiscard]] const Text *find(std::int64_t number) const;
};

// The source text of spec in the syntax of data/messages: every character outside
// printable ASCII written as an escape.
[[nodiscard]] std::string sourceText(const FileSpec &spec);

// Parses sourceText(spec) and builds its file with the message compiler; fails
// the test (and returns an empty image) on any error.
[[nodiscard]] std::vector<unsigned char> buildImage(const FileSpec &spec);

// A temporary directory, removed with everything in it at destruction.
class TempDir {
public:
  TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  ~TempDir();
  [[nodiscard]] const std::string &path() const { return path_; }
  // Builds spec's file into the directory under its own name.
  void write(const FileSpec &spec) const;

private:
  std::string path_;
};

// ---- Fixtures ------------------------------------------------------------------

inline constexpr const char *kProduct = "test";
inline constexpr const char *kFacility = "msg";

// Numbers of the fixture messages with a property of their own (in the "us" file
// unless said otherwise).
inline constexpr std::int32_t kEmptyText = 5000;       // ""
inline constexpr std::int32_t kText300 = 5001;         // 300 units
inline constexpr std::int32_t kText50 = 5002;          // 50 units
inline constexpr std::int32_t kText200 = 5003;         // 200 units
inline constexpr std::int32_t kSecond64 = 5004;        // a secondary text of 64 units
inline constexpr std::int32_t kUtf8Wide200 = 5005;     // fr: 200 characters of two bytes
inline constexpr std::int32_t kUtf8Narrow200 = 5006;   // fr: 200 characters of one byte
inline constexpr std::int32_t kUtf16Letter = 5007;     // zh-hans: "A"
inline constexpr std::int32_t kMissingInRange = 15;    // in no file, inside a block's range
inline constexpr std::int32_t kFallbackOnly = 40;      // only in "us"
inline constexpr std::int32_t kPrimaryNoSecond = 60;   // de/fr/ja/zh-hans: a text without the secondary "us" has
inline constexpr std::int32_t kPrimaryWithSecond = 30; // a text and a secondary text in every file

// The fixture files of product kProduct, facility kFacility: "us" (US7ASCII, the
// base language, every message), "de" (ISO-8859-1), "fr" (UTF-8), "ja"
// (SHIFT_JIS) and "zh-hans" (UTF-16, reached by "zh-hant" through the
// substitution table), each a subset of the numbers of "us" with texts of its
// own; also product "ABC", facility "XYZ" in "us" (messages 10 and 30).
[[nodiscard]] const std::vector<FileSpec> &fixtureSpecs();
[[nodiscard]] const FileSpec &fixtureSpec(const std::string &product, const std::string &language);
// The directory all fixture files are built into (once per process).
[[nodiscard]] const std::string &fixtureDirectory();

// A language name for each fixture code.
[[nodiscard]] const char *languageFor(const std::string &code);

// ---- Contexts and handles ------------------------------------------------------

// A context for a language name, released at destruction.
class Language {
public:
  explicit Language(const char *name);
  Language(const Language &) = delete;
  Language &operator=(const Language &) = delete;
  ~Language();
  [[nodiscard]] lxuContext *get() const { return ctx_; }

private:
  lxuContext *ctx_;
};

// A pointer field of a handle, taken by value: the handle is packed to 4 bytes, so
// a reference to one of its pointer fields (as EXPECT_EQ binds) may be misaligned.
template <class T>
[[nodiscard]] const void *pointer(T *field) {
  return field;
}

[[nodiscard]] std::vector<lxuCodeUnit> zeroTerminated(std::u16string_view text);
[[nodiscard]] std::u16string ascii16(std::string_view text);
[[nodiscard]] std::string printable(std::u16string_view text);

// What one lxumsgbcmt call gave.
struct Result {
  std::u16string text;
  std::uint32_t status = 0;
  std::uint32_t attribute = 0;
  std::optional<std::u16string> second;
  std::uint16_t secondAttribute = 0;

  bool operator==(const Result &) const = default;
};
std::ostream &operator<<(std::ostream &out, const Result &result);

// A handle prepared by lxumsicmt, closed at destruction. The strings it refers to
// live in the object; the handle block sits between guard bytes checked by
// guardsIntact().
class Handle {
public:
  struct Options {
    const std::string *directory = nullptr; // openArg1; null: the embedded files
    std::string product = kProduct;
    std::string facility = kFacility;
    bool threadSafe = false;
    const char *openArg2 = nullptr;
  };
  Handle(lxuContext *language, const Options &options);
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;
  ~Handle();

  [[nodiscard]] lxuMsgHandle *get() { return reinterpret_cast<lxuMsgHandle *>(block()); }
  [[nodiscard]] nlsMsgHandle *core() { return reinterpret_cast<nlsMsgHandle *>(block()); }
  [[nodiscard]] bool guardsIntact() const;
  // The strings given to lxumsicmt as product and facility.
  [[nodiscard]] const lxuCodeUnit *productUnits() const { return product_.data(); }
  [[nodiscard]] const lxuCodeUnit *facilityUnits() const { return facility_.data(); }

  // Attaches a cache of bytes bytes (0: the sizes lxumsicmt reported); true when
  // the core took it.
  bool attachCache(std::uint32_t flags, std::uint32_t bytes = 0);

  // lxumsgbcmt into buffers of textBytes and secondBytes bytes (secondBytes 0: no
  // secondary text asked for); the secondary text is present in the result only
  // when secondBuf was written.
  [[nodiscard]] Result retrieve(std::int32_t number, std::uint32_t textBytes = 1024, std::uint32_t secondBytes = 1024);

  std::uint32_t textCacheSize = 0xEEEEEEEE;
  std::uint32_t secondCacheSize = 0xEEEEEEEE;
  std::uint8_t threadFailed = 0xEE;

private:
  static constexpr std::size_t kGuardBytes = 64;
  unsigned char *block() { return reinterpret_cast<unsigned char *>(storage_.data()) + kGuardBytes; }
  std::vector<lxuCodeUnit> product_, facility_, directory_, openArg2_;
  std::vector<std::uint64_t> storage_;
  std::vector<std::uint64_t> cache_;
};

// The result lxumsgbcmt must give for number on a handle whose primary file is
// primary (null: no file at all) and whose fallback file is fallback (null: none),
// with buffers large enough for every text.
[[nodiscard]] Result expected(const FileSpec *primary, const FileSpec *fallback, std::int32_t number,
                              const std::string &product, const std::string &facility);

} // namespace lxutest::msgtest

#endif // LXU_TESTS_MESSAGE_MESSAGE_SUPPORT_H
