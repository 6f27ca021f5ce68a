// tests/nlscore/langItemData.h: the language items as data/ defines them, read
// straight from data/languages.txt, territories.txt, charsets.txt and the byte
// mapping files, so that the item tests check the core against the definitions
// rather than against the catalogue the data compiler generated from them.
#ifndef LXU_TESTS_NLSCORE_LANG_ITEM_DATA_H
#define LXU_TESTS_NLSCORE_LANG_ITEM_DATA_H

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nls.h"

namespace itemdata {

struct Charset {
  std::uint16_t id = 0;
  std::string name;
  bool utf16 = false;
  std::map<std::uint8_t, std::uint16_t> toUnit; // single-byte sets: byte -> unit
  std::map<std::uint16_t, std::uint8_t> toByte; // single-byte sets: unit -> byte

  [[nodiscard]] bool holds(std::uint32_t cp) const { return utf16 || (cp <= 0xFFFF && toByte.count(cp) != 0); }
};

struct Territory {
  std::string name;
  std::uint16_t id = 0;
  std::string code;
};

struct Language {
  std::string name;
  std::uint16_t id = 0;
  std::string territory;
  std::string charset;
  std::vector<std::uint32_t> decimal, group; // alternatives in order of preference
  std::uint8_t groupSize = 0;
  std::string messageCode;
  std::string languageCode;
};

// The non-comment lines of a file of data/, split into words.
inline std::vector<std::vector<std::string>> rows(const std::string &file) {
  std::ifstream in(std::string(LXU_TEST_DATA_DIR) + "/" + file);
  std::vector<std::vector<std::string>> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    if (!row.empty()) out.push_back(row);
  }
  return out;
}

inline std::vector<std::uint32_t> alternatives(const std::string &text) {
  std::vector<std::uint32_t> out;
  std::istringstream parts(text);
  for (std::string part; std::getline(parts, part, '/');) out.push_back(std::stoul(part.substr(2), nullptr, 16));
  return out;
}

inline const std::vector<Charset> &charsets() {
  static const std::vector<Charset> sets = [] {
    std::vector<Charset> out;
    for (const auto &r : rows("charsets.txt")) {
      // The model reads the sets whose bytes a plain map file lists, and UTF-16;
      // the sets built from character maps are checked against those maps by the
      // converter tests.
      bool plainMap = r[2] == "unicode";
      for (std::size_t i = 3; i < r.size(); ++i) plainMap = plainMap || r[i].rfind("map=", 0) == 0;
      if (!plainMap) continue;
      Charset c;
      c.id = static_cast<std::uint16_t>(std::stoul(r[0]));
      c.name = r[1];
      c.utf16 = r[2] == "unicode";
      for (std::size_t i = 3; i < r.size(); ++i) {
        if (r[i].rfind("map=", 0) != 0) continue;
        for (const auto &m : rows(r[i].substr(4))) {
          const auto dots = m[0].find("..");
          const unsigned first = std::stoul(m[0].substr(0, dots), nullptr, 16);
          const unsigned last = dots == std::string::npos ? first : std::stoul(m[0].substr(dots + 2), nullptr, 16);
          const unsigned unit = std::stoul(m[1].substr(2), nullptr, 16);
          for (unsigned b = first; b <= last; ++b) {
            c.toUnit[static_cast<std::uint8_t>(b)] = static_cast<std::uint16_t>(unit + b - first);
            c.toByte.emplace(static_cast<std::uint16_t>(unit + b - first), static_cast<std::uint8_t>(b));
          }
        }
      }
      out.push_back(c);
    }
    return out;
  }();
  return sets;
}

inline const std::vector<Territory> &territories() {
  static const std::vector<Territory> list = [] {
    std::vector<Territory> out;
    for (const auto &r : rows("territories.txt")) out.push_back({r[0], static_cast<std::uint16_t>(std::stoul(r[1])), r[2]});
    return out;
  }();
  return list;
}

inline const std::vector<Language> &languages() {
  static const std::vector<Language> list = [] {
    std::vector<Language> out;
    for (const auto &r : rows("languages.txt")) {
      Language l;
      l.name = r[0];
      l.id = static_cast<std::uint16_t>(std::stoul(r[1]));
      l.territory = r[2];
      l.charset = r[3];
      l.decimal = alternatives(r[6]);
      l.group = alternatives(r[7]);
      l.groupSize = static_cast<std::uint8_t>(std::stoul(r[8]));
      l.messageCode = r[9];
      l.languageCode = r[10];
      out.push_back(l);
    }
    return out;
  }();
  return list;
}

inline const Territory &territory(const std::string &name) {
  for (const Territory &t : territories())
    if (t.name == name) return t;
  static const Territory none;
  return none;
}

// The UTF-16 of code point cp.
inline std::u16string utf16(std::uint32_t cp) {
  if (cp <= 0xFFFF) return std::u16string(1, static_cast<char16_t>(cp));
  return {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)), static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
}

inline std::u16string utf16(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The value a handle of language in set starts with for a one-character item:
// the first alternative the set holds.
inline std::u16string startingCharacter(const std::vector<std::uint32_t> &choices, const Charset &set) {
  for (std::uint32_t cp : choices)
    if (set.holds(cp)) return utf16(cp);
  return {};
}

// text as bytes of set: UTF-16 most significant byte first, or one byte a unit
// (0x3F for a unit the set does not map, which a test chooses on purpose).
inline std::string encode(const std::u16string &text, const Charset &set) {
  std::string out;
  for (char16_t u : text) {
    if (set.utf16) {
      out += static_cast<char>(u >> 8);
      out += static_cast<char>(u & 0xFF);
    } else {
      const auto it = set.toByte.find(u);
      out += static_cast<char>(it != set.toByte.end() ? it->second : 0x3F);
    }
  }
  return out;
}

// bytes of set as UTF-16 (0xFFFD for a byte the set leaves unmapped or an odd byte).
inline std::u16string decode(const std::string &bytes, const Charset &set) {
  std::u16string out;
  if (set.utf16) {
    for (std::size_t i = 0; i < bytes.size(); i += 2)
      out += i + 1 < bytes.size()
                 ? static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]))
                 : u'\uFFFD';
    return out;
  }
  for (char b : bytes) {
    const auto it = set.toUnit.find(static_cast<std::uint8_t>(b));
    out += it != set.toUnit.end() ? static_cast<char16_t>(it->second) : u'\uFFFD';
  }
  return out;
}

// What every text item of a handle of language in set (with its default
// territory) reads as, by item code; the group size is left out (binary).
inline std::map<std::uint32_t, std::u16string> expectedItems(const Language &language, const Charset &set) {
  const Territory &t = territory(language.territory);
  return {
      {NLS_ITEM_LANGUAGE, utf16(language.name)},
      {NLS_ITEM_TERRITORY, utf16(t.name)},
      {NLS_ITEM_CHARSET, utf16(set.name)},
      {NLS_ITEM_LANGUAGE_CODE, utf16(language.languageCode)},
      {NLS_ITEM_TERRITORY_CODE, utf16(t.code)},
      {NLS_ITEM_SORT, u"BINARY"},
      {NLS_ITEM_DECIMAL, startingCharacter(language.decimal, set)},
      {NLS_ITEM_GROUP_SEPARATOR, startingCharacter(language.group, set)},
      {NLS_ITEM_MESSAGE_LANGUAGE, utf16(language.messageCode)},
  };
}

// The language name that builds language with set and its default territory.
inline std::string fullName(const Language &language, const Charset &set) {
  return language.name + "_" + language.territory + "." + set.name;
}

} // namespace itemdata

#endif // LXU_TESTS_NLSCORE_LANG_ITEM_DATA_H
