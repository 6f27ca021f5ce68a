// tests/message/messageSupport.cpp: the fixture message files, built by the
// message compiler from generated sources, the handle wrapper and the model of a
// retrieval's result.
#include "message/messageSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "nlsTest.h"
#include "tools/msgc/msgc.h"

namespace lxutest::msgtest {

// The comparison is made in 64 bits, so a negative number matches nothing instead of wrapping to a
// large unsigned one: -1 stays -1 and never equals 4294967295. The pointer returned points into
// messages and is valid only while that vector is unchanged.
const Text *FileSpec::find(std::int64_t number) const {
  for (const Text &t : messages)
    if (static_cast<std::int64_t>(t.number) == number) return &t;
  return nullptr;
}

namespace {

void appendEscaped(std::string &out, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    char escape[16];
    if (unit == u'"' || unit == u'\\') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair into one code point. For D834 DD1E: 0x10000 + (0x34 << 10) + 0x11E
      // = 0x1D11E, written as \U0001D11E.
      const unsigned cp = 0x10000 + ((unit - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
      std::snprintf(escape, sizeof escape, "\\U%08X", cp);
      out += escape;
      // Steps over the low surrogate, which would otherwise be written a second time as an escape
      // of its own.
      ++i;
    } else {
      // A surrogate without its partner ends up here too and is written as a single unit.
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
      out += escape;
    }
  }
}

std::u16string number16(std::uint32_t n) { return ascii16(std::to_string(n)); }

// head followed by ASCII letters, the count depending on n, so that texts vary in
// length and blocks hold different numbers of messages.
std::u16string padded(std::u16string head, std::uint32_t n) {
  // Between 20 and 169 letters: n = 10 gives 70 + 20 = 90, n = 30 gives 210 % 150 + 20 = 80.
  const std::uint32_t extra = (n * 7) % 150 + 20;
  for (std::uint32_t i = 0; i < extra; ++i) head += static_cast<char16_t>(u'a' + (n + i) % 26);
  return head;
}

// The run repeats after 26 units, so first has to be u'A' or u'a' for the result to hold letters
// only.
std::u16string letters(std::uint32_t units, char16_t first) {
  std::u16string s;
  for (std::uint32_t i = 0; i < units; ++i) s += static_cast<char16_t>(first + i % 26);
  return s;
}

// The base language's file, which also serves as fallback for the others. Its attributes are n * 3
// against n * 5 in languageSpec, and its secondary attributes n + 1 against n + 2, so a result
// shows which file it came from.
FileSpec baseSpec() {
  FileSpec us{kProduct, kFacility, "us", "US7ASCII", {}};
  // Numbers 0 and 65535 (added last) are the ends of the 16-bit range. A lookup that dropped the
  // high bits would find them for 65536 and -1, which must not be found.
  us.messages.push_back({0, 1, u"zero", std::nullopt, 0});
  for (std::uint32_t n = 10; n <= 1200; n += 10) {
    Text t{n, static_cast<std::uint16_t>(n * 3), padded(u"us message " + number16(n) + u" ", n), std::nullopt, 0};
    if (n % 30 == 0) {
      // The shift by 3 gives the secondary text another length and other letters than its message:
      // for 30, 101 letters from 'h' against 80 from 'e'.
      t.second = padded(u"us cause " + number16(n) + u" ", n + 3);
      t.secondAttribute = static_cast<std::uint16_t>(n + 1);
    }
    us.messages.push_back(t);
  }
  us.messages.push_back({static_cast<std::uint32_t>(kEmptyText), 7, u"", std::nullopt, 0});
  us.messages.push_back({static_cast<std::uint32_t>(kText300), 8, letters(300, u'A'), std::nullopt, 0});
  us.messages.push_back({static_cast<std::uint32_t>(kText50), 9, letters(50, u'a'), std::nullopt, 0});
  us.messages.push_back({static_cast<std::uint32_t>(kText200), 10, letters(200, u'A'), std::nullopt, 0});
  us.messages.push_back({static_cast<std::uint32_t>(kSecond64), 11, u"a long cause follows", letters(64, u'a'), 12});
  us.messages.push_back({65535, 0xFFFF, u"the last number", u"its cause", 0xFFFE});
  return us;
}

// A file of a language other than the base: every number of "us" up to 1200 but
// the multiples of 40, head giving each text its start and secondHead each
// secondary text's; the multiples of 60 have no secondary text.
FileSpec languageSpec(const char *code, const char *charset, const std::u16string &head,
                      const std::u16string &secondHead) {
  FileSpec spec{kProduct, kFacility, code, charset, {}};
  for (std::uint32_t n = 10; n <= 1200; n += 10) {
    // These gaps are what sends a lookup to "us". Number 120 is such a gap and also a multiple of
    // 30, so there both the text and its secondary text come from the fallback.
    if (n % 40 == 0) continue;
    Text t{n, static_cast<std::uint16_t>(n * 5), padded(head + number16(n) + u" ", n), std::nullopt, 0};
    // Leaves 30, 90, 150 and so on, none of them a multiple of 40. For 60 this file has the
    // message alone while "us" has a secondary text too, which must not be mixed in.
    if (n % 30 == 0 && n % 60 != 0) {
      t.second = padded(secondHead + number16(n) + u" ", n + 5);
      t.secondAttribute = static_cast<std::uint16_t>(n + 2);
    }
    spec.messages.push_back(t);
  }
  return spec;
}

std::vector<FileSpec> makeFixtures() {
  std::vector<FileSpec> specs;
  specs.push_back(baseSpec());
  specs.push_back(languageSpec("de", "ISO-8859-1", u"de Nachricht \u00E4\u00F6\u00FC\u00DF ",
                               u"de Ursache \u00C4\u00D6\u00DC "));
  // The heads mix characters of two, three and four bytes in UTF-8; the four-byte ones take two
  // UTF-16 units.
  FileSpec fr = languageSpec("fr", "UTF-8", u"fr message \u00E9\u20AC\U0001D11E ", u"fr cause \u00E7\U0001F600 ");
  // 200 units that take 400 bytes in UTF-8, next to 200 units in 200 bytes below: a size reckoned
  // from bytes would differ between the two, one reckoned from units would not.
  fr.messages.push_back({static_cast<std::uint32_t>(kUtf8Wide200), 13, std::u16string(200, u'\u00E9'), std::nullopt, 0});
  fr.messages.push_back({static_cast<std::uint32_t>(kUtf8Narrow200), 14, std::u16string(200, u'b'), std::nullopt, 0});
  specs.push_back(fr);
  specs.push_back(languageSpec("ja", "SHIFT_JIS", u"\u65E5\u672C\u8A9E \uFF71\uFF72\uFF73 ", u"\u539F\u56E0 "));
  FileSpec zh = languageSpec("zh-hans", "UTF-16", u"\u4E2D\u6587\u6D88\u606F \U0001D11E ", u"\u539F\u56E0 \U0001D11E ");
  // One unit per text makes the byte order plain: u"A" is 0x0041, and would read 0x4100 if left
  // swapped.
  zh.messages.push_back({static_cast<std::uint32_t>(kUtf16Letter), 15, u"A", u"B", 16});
  specs.push_back(zh);
  // Has 10 and 30 but not 20, a number the other product's "us" file does have, so a lookup for
  // ABC must miss between two existing messages.
  specs.push_back({"ABC", "XYZ", "us", "US7ASCII", {{10, 1, u"ten", std::nullopt, 0}, {30, 3, u"thirty", std::nullopt, 0}}});
  return specs;
}

} // namespace

// Message 30 of "de" becomes a line starting 30 150, followed by an indented one starting second
// 32. That line carries no message number, so it has to come directly after its message.
std::string sourceText(const FileSpec &spec) {
  std::string out = "# generated by the message tests\n";
  out += "product " + spec.product + "\nfacility " + spec.facility + "\nlanguage " + spec.language +
         "\ncharset " + spec.charset + "\n";
  for (const Text &t : spec.messages) {
    out += std::to_string(t.number) + " " + std::to_string(t.attribute) + " \"";
    appendEscaped(out, t.text);
    out += "\"\n";
    if (t.second) {
      out += "  second " + std::to_string(t.secondAttribute) + " \"";
      appendEscaped(out, *t.second);
      out += "\"\n";
    }
  }
  return out;
}

// Returns an empty image on failure. The failure is recorded without stopping the test, so callers
// still run on.
std::vector<unsigned char> buildImage(const FileSpec &spec) {
  msgc::Source source;
  std::string error;
  std::vector<unsigned char> image;
  if (!msgc::parseSource(sourceText(spec), source, error)) {
    ADD_FAILURE() << "the source of " << spec.product << "-" << spec.facility << "-" << spec.language
                  << " does not parse: " << error;
    return image;
  }
  if (!msgc::buildFile(source, image, error)) {
    ADD_FAILURE() << "the file " << msgc::fileName(source) << " cannot be built: " << error;
    // Drops whatever a failed build may have left, so that a partial image is never handed on.
    image.clear();
  }
  return image;
}

TempDir::TempDir() {
  const char *base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lxu-messages-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy of the
  // pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) std::abort();
  path_ = name.data();
}

TempDir::~TempDir() {
  // With an error code, a directory that cannot be removed does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const FileSpec &spec) const {
  const std::vector<unsigned char> image = buildImage(spec);
  const std::string name = path_ + "/" + spec.product + "-" + spec.facility + "-" + spec.language + ".nlm";
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
  if (!out) ADD_FAILURE() << "cannot write " << name;
}

// Built once and kept to the end of the program, so references to specs and pointers from find
// stay usable across tests.
const std::vector<FileSpec> &fixtureSpecs() {
  static const std::vector<FileSpec> specs = makeFixtures();
  return specs;
}

const FileSpec &fixtureSpec(const std::string &product, const std::string &language) {
  for (const FileSpec &spec : fixtureSpecs())
    if (spec.product == product && spec.language == language) return spec;
  std::abort();
}

// The first call writes every fixture file; later calls only return the path. directory must be
// initialised before written, whose initialiser writes into it, and its destructor removes the
// files at program exit.
const std::string &fixtureDirectory() {
  static const TempDir directory;
  static const bool written = [] {
    for (const FileSpec &spec : fixtureSpecs()) directory.write(spec);
    return true;
  }();
  (void)written;
  return directory.path();
}

const char *languageFor(const std::string &code) {
  static const std::pair<const char *, const char *> names[] = {
      {"us", "AMERICAN_AMERICA.US7ASCII"},   {"de", "GERMAN_GERMANY.ISO-8859-1"},
      {"fr", "FRENCH_FRANCE"},               {"ja", "JAPANESE_JAPAN.SHIFT_JIS"},
      {"zh-hans", "SIMPLIFIED-CHINESE_CHINA"}, {"zh-hant", "TRADITIONAL-CHINESE_TAIWAN"},
      {"es", "SPANISH_SPAIN"}};
  for (const auto &[c, name] : names)
    if (code == c) return name;
  return nullptr;
}

// A failure leaves ctx_ null and the test running, so tests check get() before they use the
// context.
Language::Language(const char *name) : ctx_(lxuGetCtx(nullptr, nullptr, name)) {
  if (ctx_ == nullptr) ADD_FAILURE() << "lxuGetCtx failed for " << name;
}

Language::~Language() {
  if (ctx_ != nullptr) (void)lxuFreCtx(nullptr, ctx_);
}

std::vector<lxuCodeUnit> zeroTerminated(std::u16string_view text) {
  std::vector<lxuCodeUnit> units(text.begin(), text.end());
  units.push_back(0);
  return units;
}

// Widens char by char, so it is right for ASCII only; a byte of 0x80 or more would not become the
// character it stands for.
std::u16string ascii16(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::string printable(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
      out += escape;
    }
  }
  return out;
}

std::ostream &operator<<(std::ostream &out, const Result &r) {
  out << "{status " << r.status << ", attribute " << r.attribute << ", \"" << printable(r.text) << "\"";
  if (r.second) out << ", second " << r.secondAttribute << " \"" << printable(*r.second) << "\"";
  return out << "}";
}

// The block lies between two guard areas in storage rounded up to whole 8-byte words. Everything
// starts as 0xA5, so lxumsicmt gets a block full of garbage, not a zeroed one. The strings passed
// to it are members and live as long as the handle.
Handle::Handle(lxuContext *language, const Options &options)
    : product_(zeroTerminated(ascii16(options.product))), facility_(zeroTerminated(ascii16(options.facility))),
      storage_((2 * kGuardBytes + LXU_MSG_HANDLE_BYTES + 7) / 8, 0xA5A5A5A5A5A5A5A5u) {
  if (options.directory != nullptr) directory_ = zeroTerminated(ascii16(*options.directory));
  if (options.openArg2 != nullptr) openArg2_ = zeroTerminated(ascii16(options.openArg2));
  lxuMsgHandle *result =
      lxumsicmt(get(), options.directory != nullptr ? directory_.data() : nullptr, product_.data(), facility_.data(),
                language, &textCacheSize, &secondCacheSize, options.openArg2 != nullptr ? openArg2_.data() : nullptr,
                options.threadSafe ? 1 : 0, &threadFailed);
  EXPECT_EQ(result, get());
}

Handle::~Handle() {
  (void)nlsMsgClose(core());
  // Checked after the close, so that stray writes made by closing are caught as well.
  EXPECT_TRUE(guardsIntact()) << "bytes around the handle block were written";
}

bool Handle::guardsIntact() const {
  const auto *bytes = reinterpret_cast<const unsigned char *>(storage_.data());
  const std::size_t total = storage_.size() * 8;
  for (std::size_t i = 0; i < kGuardBytes; ++i)
    if (bytes[i] != 0xA5) return false;
  // Runs to the end of the storage, so the bytes added by rounding up count as guard too.
  for (std::size_t i = kGuardBytes + LXU_MSG_HANDLE_BYTES; i < total; ++i)
    if (bytes[i] != 0xA5) return false;
  return true;
}

// Zero bytes asks for the two sizes lxumsicmt reported, added together. A second call reuses
// cache_, so memory attached earlier is overwritten or released.
bool Handle::attachCache(std::uint32_t flags, std::uint32_t bytes) {
  if (bytes == 0) bytes = textCacheSize + secondCacheSize;
  // The extra element keeps data() usable even when the size is zero.
  cache_.assign(bytes / 8 + 1, 0);
  return nlsMsgCacheAttach(core(), cache_.data(), bytes, flags) == 1;
}

// A size of zero passes a null pointer for that buffer. The result words start as 0xEE patterns,
// so one the call leaves unset shows up in the comparison with the model.
Result Handle::retrieve(std::int32_t number, std::uint32_t textBytes, std::uint32_t secondBytes) {
  constexpr lxuCodeUnit kUnwritten = 0xFFFF;
  std::vector<lxuCodeUnit> textBuf(textBytes / 2 + 1, kUnwritten);
  std::vector<lxuCodeUnit> secondBuf(secondBytes / 2 + 1, kUnwritten);
  std::uint16_t secondAttr = 0xEEEE;
  std::uint32_t attribute = 0xEEEEEEEE, status = 0xEEEEEEEE;
  const lxuCodeUnit *text =
      lxumsgbcmt(get(), number, textBytes != 0 ? textBuf.data() : nullptr, textBytes, &secondAttr,
                 secondBytes != 0 ? secondBuf.data() : nullptr, secondBytes, &attribute, &status);
  Result r;
  if (text == nullptr) {
    ADD_FAILURE() << "lxumsgbcmt returned null for " << number;
    return r;
  }
  EXPECT_EQ(text, textBytes != 0 ? textBuf.data() : core()->textBuffer);
  for (const lxuCodeUnit *p = text; *p != 0; ++p) r.text += static_cast<char16_t>(*p);
  r.status = status;
  r.attribute = attribute;
  if (secondBytes != 0) {
    r.secondAttribute = secondAttr;
    // Tells an untouched buffer from an empty secondary text, which still writes its zero unit. An
    // untouched buffer holds no zero, so the copy below would run past its end.
    bool written = false;
    for (lxuCodeUnit unit : secondBuf) written = written || unit != kUnwritten;
    if (written) {
      r.second.emplace();
      for (const lxuCodeUnit *p = secondBuf.data(); *p != 0; ++p) *r.second += static_cast<char16_t>(*p);
    }
  }
  return r;
}

// The model the library is checked against. For "de", 20 is in the primary file and gives
// LXU_MSG_FOUND with attribute 100; 40 is only in "us" and gives LXU_MSG_FALLBACK with 120.
Result expected(const FileSpec *primary, const FileSpec *fallback, std::int32_t number, const std::string &product,
                const std::string &facility) {
  Result r;
  const std::u16string n = ascii16(std::to_string(number));
  // Without a primary file the fallback is not consulted, and this text, unlike the other
  // not-found text, has no line feed at its end.
  if (primary == nullptr) {
    r.text = u"Message " + n + u" not found; No message file for product=" + ascii16(product) + u", facility=" +
             ascii16(facility);
    r.status = LXU_MSG_NOT_FOUND;
    return r;
  }
  const Text *t = primary->find(number);
  r.status = LXU_MSG_FOUND;
  if (t == nullptr && fallback != nullptr) {
    t = fallback->find(number);
    // Provisional: if the fallback lacks the number too, the branch below replaces it with
    // LXU_MSG_NOT_FOUND.
    r.status = LXU_MSG_FALLBACK;
  }
  if (t == nullptr) {
    r.text = u"Message " + n + u" not found;  product=" + ascii16(product) + u"; facility=" + ascii16(facility) + u"\n";
    r.status = LXU_MSG_NOT_FOUND;
    return r;
  }
  r.text = t->text;
  r.attribute = t->attribute;
  // Taken from the same entry as the text, so a primary message without a secondary text never
  // borrows the fallback's.
  if (t->second) {
    r.second = *t->second;
    r.secondAttribute = t->secondAttribute;
  }
  return r;
}

} // namespace lxutest::msgtest
