// tests/nlscore/nlsMsgFixture.h: what the NLS core's message tests share: message
// files built by the message compiler from sources made in the test, written into
// a temporary directory of their own; a message handle closed again at the end;
// the setting NLSCORE_MESSAGE_DIR changed for one test only; and the bytes a text
// has in the sets the tests use, computed here independently of the core.
#ifndef LXU_TESTS_NLSCORE_MSG_FIXTURE_H
#define LXU_TESTS_NLSCORE_MSG_FIXTURE_H

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "layout/messageFileReader.h"
#include "msgc.h"
#include "nls.h"
#include "nlsTest.h"

namespace nlsmsgtest {

namespace lm = layout::message;
using Image = std::vector<unsigned char>;

inline constexpr std::uint16_t kAsciiId = 3;
inline constexpr std::uint16_t kLatin1Id = 4;
inline constexpr std::uint16_t kUtf16Id = 2000;

// The bytes of text in the set id: US7ASCII and ISO-8859-1 one byte a unit (the
// tests' texts hold only units those sets have), UTF-16 most significant byte first.
inline Image encoded(const std::u16string &text, std::uint16_t id) {
  Image bytes;
  for (const char16_t unit : text) {
    if (id == kUtf16Id) bytes.push_back(static_cast<unsigned char>(unit >> 8));
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
  }
  return bytes;
}

// A source of product/facility/language in charset with messages.
inline msgc::Source makeSource(const std::string &product, const std::string &facility, const std::string &language,
                               const std::string &charset, std::vector<msgc::Message> messages) {
  msgc::Source source;
  source.product = product;
  source.facility = facility;
  source.language = language;
  source.charset = charset;
  source.messages = std::move(messages);
  return source;
}

inline msgc::Message message(std::uint32_t number, std::uint16_t attribute, std::u16string text) {
  msgc::Message m;
  m.number = number;
  m.attribute = attribute;
  m.text = std::move(text);
  return m;
}

inline msgc::Message messageWithSecond(std::uint32_t number, std::uint16_t attribute, std::u16string text,
                                       std::uint16_t secondAttribute, std::u16string second) {
  msgc::Message m = message(number, attribute, std::move(text));
  m.hasSecond = true;
  m.secondAttribute = secondAttribute;
  m.second = std::move(second);
  return m;
}

// The file image of source; an empty image (and a test failure) when it cannot be built.
inline Image build(const msgc::Source &source) {
  std::uint32_t status = 0;
  EXPECT_NE(nlsInitGlobal(nullptr, 1, &status), nullptr);
  Image image;
  std::string error;
  EXPECT_TRUE(msgc::buildFile(source, image, error)) << error;
  return image;
}

// A temporary directory, removed with what it holds at the end.
class TempDir {
public:
  TempDir() {
    char pattern[] = "/tmp/nlscore-messages-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
    EXPECT_FALSE(path_.empty());
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  [[nodiscard]] const char *path() const { return path_.c_str(); }
  [[nodiscard]] std::string file(const std::string &name) const { return path_ + "/" + name; }

  void write(const std::string &name, const Image &bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << file(name);
  }
  // Writes the image of source under its own file name; returns the image.
  Image writeSource(const msgc::Source &source) const {
    Image image = build(source);
    write(msgc::fileName(source), image);
    return image;
  }

private:
  std::string path_;
};

// A zeroed message handle as lxumsicmt leaves it before its first open (fallbackFile
// -1), closed at the end. Placed at offset within storage aligned to 16 bytes, so a
// test can move the lock fields to other alignments.
class Handle {
public:
  explicit Handle(std::size_t offset = 0) : handle_(reinterpret_cast<nlsMsgHandle *>(storage_ + offset)) {
    std::memset(storage_, 0, sizeof storage_);
    handle_->fallbackFile = -1;
  }
  ~Handle() { (void)nlsMsgClose(handle_); }
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;

  nlsMsgHandle *operator->() { return handle_; }
  nlsMsgHandle *get() { return handle_; }
  // The handle's bytes, to show that a refused call changed nothing.
  [[nodiscard]] std::vector<unsigned char> bytes() const {
    const auto *at = reinterpret_cast<const unsigned char *>(handle_);
    return {at, at + sizeof(nlsMsgHandle)};
  }

private:
  alignas(16) unsigned char storage_[sizeof(nlsMsgHandle) + 16];
  nlsMsgHandle *handle_;
};

// Sets NLS_MESSAGE_DIR_VARIABLE (or unsets it for null) for the life of the object.
class MessageDirSetting {
public:
  explicit MessageDirSetting(const char *value) {
    if (const char *old = std::getenv(NLS_MESSAGE_DIR_VARIABLE)) old_ = old;
    if (value != nullptr)
      setenv(NLS_MESSAGE_DIR_VARIABLE, value, 1);
    else
      unsetenv(NLS_MESSAGE_DIR_VARIABLE);
  }
  ~MessageDirSetting() {
    if (old_)
      setenv(NLS_MESSAGE_DIR_VARIABLE, old_->c_str(), 1);
    else
      unsetenv(NLS_MESSAGE_DIR_VARIABLE);
  }
  MessageDirSetting(const MessageDirSetting &) = delete;
  MessageDirSetting &operator=(const MessageDirSetting &) = delete;

private:
  std::optional<std::string> old_;
};

// Test controls on for one test, off again afterwards.
class Controls {
public:
  Controls() { nlsTestReset(); }
  ~Controls() { nlsTestOff(); }
  Controls(const Controls &) = delete;
  Controls &operator=(const Controls &) = delete;
};

// A field of the packed handle or descriptor by value: gtest's checks bind their
// arguments to references, which a pointer field the packing misaligns (on a
// 64-bit build) cannot take.
template <class T>
[[nodiscard]] T value(T field) {
  return field;
}

// A 16-bit host-order word of a block as nlsMsgReadBlock gives it.
inline std::uint16_t word(const unsigned char *block, std::uint32_t offset) {
  std::uint16_t value;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

// The text bytes of index entry i of a block in host order.
inline Image textOf(const unsigned char *block, std::uint32_t i) {
  const std::uint32_t from = word(block, 2 + i * lm::kEntryBytes + 4);
  const std::uint32_t to = word(block, 2 + (i + 1) * lm::kEntryBytes + 4);
  return Image(block + from, block + to);
}

} // namespace nlsmsgtest

#endif // LXU_TESTS_NLSCORE_MSG_FIXTURE_H
