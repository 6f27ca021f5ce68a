// bench/messageBench.cpp: message retrieval (lxumsgbcmt) beside ICU's resource-
// bundle lookup (ures_getStringByKey) of the same texts: the demo messages of
// product lxu, facility cli, in the base language "us", German, Japanese and
// Simplified Chinese, and the messages German lacks, which lxu takes from the "us"
// file and ICU from the root bundle (its "us" texts). One iteration retrieves each
// message of its input once into a 512-byte caller buffer; the ICU side copies
// each string it finds into such a buffer too.
//
// The pairs, by operation:
//   msgfile      a handle without a cache, which reads the message's block from the
//                file at every retrieval, beside a lookup in an open bundle
//   msgcache     a handle whose cache (nlsMsgCacheAttach, of the sizes lxumsicmt
//                reports) is warm, beside the same lookup: ICU keeps every bundle
//                it has opened, so this is the pair of like work, and it has goals
//   msgopen      lxumsicmt, one retrieval and nlsMsgClose for each message, beside
//                ures_open, one lookup and ures_close
//   msgfile-mt,  as msgfile and msgcache with 8 threads on one thread-safe handle,
//   msgcache-mt  each thread with its own buffer, beside 8 threads on one open
//                bundle; their time is the wall time of an iteration of all threads
//                together (the time of the run over the iterations of every thread)
#include <unicode/ures.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchRegistry.h"
#include "msgc.h"
#include "nls.h"

namespace lxubench {

namespace {

constexpr lxuCodeUnit kProduct[] = {'l', 'x', 'u', 0};
constexpr lxuCodeUnit kFacility[] = {'c', 'l', 'i', 0};
constexpr int kThreads = 8;
constexpr std::uint32_t kBufferUnits = 256; // the caller buffer: 512 bytes
constexpr const char *kIcuDirectory = LXU_BENCH_ICU_MESSAGE_DIR;

// One input: the messages of a language's own file, or those only the "us" file
// holds, retrieved through a handle of that language.
struct MessageCase {
  const char *input;     // the input's name in the pair keys
  const char *language;  // the language of the handle (lxuGetCtx)
  const char *code;      // its message code: the file, and the bundle's source
  const char *icuLocale; // the bundle ICU opens
  bool usOnly;           // the messages of "us" that the language's file lacks
};

constexpr MessageCase kCases[] = {
    {"us", "AMERICAN_AMERICA", "us", "root", false},
    {"de", "GERMAN_GERMANY", "de", "de", false},
    {"de-us", "GERMAN_GERMANY", "de", "de", true},
    {"ja", "JAPANESE_JAPAN", "ja", "ja", false},
    {"zh-hans", "SIMPLIFIED-CHINESE_CHINA", "zh-hans", "zh_Hans", false},
};

// One message retrieved: its number, the text both sides must give, ICU's key and
// the status lxu must report.
struct Message {
  std::int32_t number;
  std::u16string text;
  std::string key;
  std::uint32_t status;
};

// The parsed demo source of a message code, or false when there is none.
bool readSource(const std::string &code, msgc::Source &source) {
  const std::string path = std::string(LXU_BENCH_MESSAGE_SOURCE_DIR) + "/lxu-cli-" + code + ".txt";
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  if (!msgc::parseSource(text.str(), source, error)) {
    std::fprintf(stderr, "messageBench: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// The messages of a case, from the sources of its language and of "us".
std::vector<Message> messagesOf(const MessageCase &c, const msgc::Source &own, const msgc::Source &us) {
  std::vector<Message> out;
  if (!c.usOnly) {
    for (const msgc::Message &m : own.messages)
      out.push_back({static_cast<std::int32_t>(m.number), m.text, "m" + std::to_string(m.number), LXU_MSG_FOUND});
    return out;
  }
  for (const msgc::Message &m : us.messages) {
    const bool inOwn = std::any_of(own.messages.begin(), own.messages.end(),
                                   [&m](const msgc::Message &o) { return o.number == m.number; });
    if (!inOwn)
      out.push_back({static_cast<std::int32_t>(m.number), m.text, "m" + std::to_string(m.number), LXU_MSG_FALLBACK});
  }
  return out;
}

nlsMsgHandle *core(lxuMsgHandle *handle) { return reinterpret_cast<nlsMsgHandle *>(handle); }

// A message handle kept for the whole run, with its cache memory when it has one.
struct Handle {
  lxuMsgHandle handle{};
  std::unique_ptr<void *[]> cache;
};

// A handle of the language of ctx for lxu/cli, thread-safe or not, with a cache of
// the sizes lxumsicmt reports (every block of both kinds) or none; null when it
// could not be set up so.
std::shared_ptr<Handle> openHandle(lxuContext *ctx, bool threadSafe, bool cached) {
  auto h = std::make_shared<Handle>();
  std::uint32_t textBytes = 0;
  std::uint32_t secondBytes = 0;
  std::uint8_t threadFailed = 0;
  (void)lxumsicmt(&h->handle, nullptr, kProduct, kFacility, ctx, &textBytes, &secondBytes, nullptr,
                  threadSafe ? 1 : 0, &threadFailed);
  if (threadFailed != 0 || core(&h->handle)->textState != NLS_MSG_STATE_OPEN) return nullptr;
  if (cached) {
    const std::uint32_t bytes = textBytes + secondBytes;
    h->cache.reset(new void *[bytes / sizeof(void *) + 1]);
    if (nlsMsgCacheAttach(core(&h->handle), h->cache.get(), bytes,
                          NLS_MSG_CACHE_TEXT_BLOCKS | NLS_MSG_CACHE_SECOND_BLOCKS) == 0)
      return nullptr;
  }
  return h;
}

// ---- One iteration of each side ------------------------------------------------------

// Retrieves every message into a buffer of the caller's; the sum of the statuses.
std::uint32_t retrieveAll(lxuMsgHandle *handle, const std::vector<Message> &messages) {
  lxuCodeUnit buffer[kBufferUnits];
  std::uint32_t sum = 0;
  for (const Message &m : messages) {
    std::uint32_t status = 0;
    benchmark::DoNotOptimize(
        lxumsgbcmt(handle, m.number, buffer, sizeof buffer, nullptr, nullptr, 0, nullptr, &status));
    sum += status;
  }
  return sum;
}

// Opens a handle for every message, retrieves it and closes the handle.
std::uint32_t openRetrieveAll(lxuContext *ctx, const std::vector<Message> &messages) {
  lxuCodeUnit buffer[kBufferUnits];
  std::uint32_t sum = 0;
  for (const Message &m : messages) {
    lxuMsgHandle handle;
    std::uint32_t textBytes = 0;
    (void)lxumsicmt(&handle, nullptr, kProduct, kFacility, ctx, &textBytes, nullptr, nullptr, 0, nullptr);
    std::uint32_t status = 0;
    benchmark::DoNotOptimize(
        lxumsgbcmt(&handle, m.number, buffer, sizeof buffer, nullptr, nullptr, 0, nullptr, &status));
    (void)nlsMsgClose(core(&handle));
    sum += status;
  }
  return sum;
}

// Copies what ures_getStringByKey finds for key into buffer, cut as lxu cuts it
// (one unit left for the zero unit); the units copied.
std::int32_t lookUp(const UResourceBundle *bundle, const std::string &key, UChar (&buffer)[kBufferUnits]) {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = 0;
  const UChar *text = ures_getStringByKey(bundle, key.c_str(), &length, &status);
  if (U_FAILURE(status) || text == nullptr) length = 0;
  length = std::min<std::int32_t>(length, kBufferUnits - 1);
  if (length > 0) std::memcpy(buffer, text, static_cast<std::size_t>(length) * sizeof(UChar));
  buffer[length] = 0;
  return length;
}

std::uint32_t lookUpAll(const UResourceBundle *bundle, const std::vector<Message> &messages) {
  UChar buffer[kBufferUnits];
  std::uint32_t sum = 0;
  for (const Message &m : messages) {
    sum += static_cast<std::uint32_t>(lookUp(bundle, m.key, buffer));
    benchmark::DoNotOptimize(buffer);
  }
  return sum;
}

UResourceBundle *openBundle(const char *locale) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle *bundle = ures_open(kIcuDirectory, locale, &status);
  if (U_FAILURE(status)) {
    ures_close(bundle);
    return nullptr;
  }
  return bundle;
}

std::uint32_t openLookUpAll(const char *locale, const std::vector<Message> &messages) {
  UChar buffer[kBufferUnits];
  std::uint32_t sum = 0;
  for (const Message &m : messages) {
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle *bundle = ures_open(kIcuDirectory, locale, &status);
    sum += static_cast<std::uint32_t>(lookUp(bundle, m.key, buffer));
    benchmark::DoNotOptimize(buffer);
    ures_close(bundle);
  }
  return sum;
}

// ---- Checks ----------------------------------------------------------------------------

std::size_t unitsBeforeZero(const lxuCodeUnit (&buffer)[kBufferUnits]) {
  std::size_t n = 0;
  while (n < kBufferUnits && buffer[n] != 0) ++n;
  return n;
}

// Both sides must give the texts of the sources (cut to the buffer), lxu with the
// status of the case, and a cached handle the same again from its cache. A
// warning here means a figure compares unlike work.
void checkSides(const MessageCase &c, lxuMsgHandle *plain, lxuMsgHandle *cached, const UResourceBundle *bundle,
                const std::vector<Message> &messages) {
  for (const Message &m : messages) {
    const std::u16string expected = m.text.substr(0, kBufferUnits - 1);
    for (int pass = 0; pass < 3; ++pass) {
      lxuMsgHandle *handle = pass == 0 ? plain : cached;
      lxuCodeUnit buffer[kBufferUnits];
      std::uint32_t status = 99;
      (void)lxumsgbcmt(handle, m.number, buffer, sizeof buffer, nullptr, nullptr, 0, nullptr, &status);
      const std::u16string got(buffer, buffer + unitsBeforeZero(buffer));
      if (got != expected || status != m.status)
        std::fprintf(stderr, "warning: message check failed: %s message %d (%s handle): status %u, %s text\n",
                     c.input, m.number, pass == 0 ? "plain" : "cached", status,
                     got == expected ? "the expected" : "another");
    }
    if (bundle != nullptr) {
      UChar buffer[kBufferUnits];
      const std::int32_t length = lookUp(bundle, m.key, buffer);
      if (std::u16string(buffer, buffer + length) != expected)
        std::fprintf(stderr, "warning: message check failed: %s message %d: ICU's bundle has another text\n",
                     c.input, m.number);
    }
  }
}

} // namespace

void registerMessageBenchmarks() {
  const bool withIcu = kIcuDirectory[0] != '\0';
  if (!withIcu)
    std::printf("messageBench: genrb was not found when lxu was configured (or there is no \"us\" message "
                "source): the message benchmarks run lxu alone\n");
  msgc::Source us;
  if (!readSource("us", us)) {
    std::fprintf(stderr, "messageBench: no demo message source for \"us\"; the message benchmarks are left out\n");
    return;
  }
  std::map<std::string, lxuContext *> contexts;
  for (const MessageCase &c : kCases) {
    msgc::Source own;
    if (!readSource(c.code, own)) {
      std::fprintf(stderr, "messageBench: no demo message source for \"%s\"; input %s is left out\n", c.code,
                   c.input);
      continue;
    }
    auto messages = std::make_shared<const std::vector<Message>>(messagesOf(c, own, us));
    if (messages->empty()) continue;
    lxuContext *&ctx = contexts[c.language];
    if (ctx == nullptr) ctx = lxuGetCtx(nullptr, nullptr, c.language);
    std::shared_ptr<Handle> plain = openHandle(ctx, false, false);
    std::shared_ptr<Handle> cached = openHandle(ctx, false, true);
    std::shared_ptr<Handle> shared = openHandle(ctx, true, false);
    std::shared_ptr<Handle> sharedCached = openHandle(ctx, true, true);
    if (ctx == nullptr || !plain || !cached || !shared || !sharedCached) {
      std::fprintf(stderr, "messageBench: no message handle of %s for lxu/cli; input %s is left out\n",
                   c.language, c.input);
      continue;
    }
    std::shared_ptr<UResourceBundle> bundle;
    if (withIcu) {
      bundle.reset(openBundle(c.icuLocale), ures_close);
      if (!bundle)
        std::fprintf(stderr, "messageBench: ICU cannot open bundle %s in %s\n", c.icuLocale, kIcuDirectory);
    }
    // Warm both caches (the checks retrieve every message again).
    (void)retrieveAll(&cached->handle, *messages);
    (void)retrieveAll(&sharedCached->handle, *messages);
    checkSides(c, &plain->handle, &cached->handle, bundle.get(), *messages);

    const auto items = static_cast<std::int64_t>(messages->size());
    const std::string count = std::to_string(messages->size()) + " msgs, ";
    const std::string input = c.input;
    const char *locale = c.icuLocale;

    auto single = [&](const std::string &operation, std::shared_ptr<Handle> h) {
      const std::string key = operation + "/" + input;
      add(key, "lxu", items, [h, messages] { benchmark::DoNotOptimize(retrieveAll(&h->handle, *messages)); });
      if (!bundle) return key;
      add(key, "icu", items,
          [bundle, messages] { benchmark::DoNotOptimize(lookUpAll(bundle.get(), *messages)); });
      row(key, "icu", count + "ures_getStringByKey, open bundle");
      return key;
    };
    (void)single("msgfile", plain);
    const std::string cacheKey = single("msgcache", cached);
    if (bundle) goal(cacheKey, "icu", 1.0);

    const std::string openKey = "msgopen/" + input;
    add(openKey, "lxu", items, [ctx, messages] { benchmark::DoNotOptimize(openRetrieveAll(ctx, *messages)); });
    if (bundle) {
      add(openKey, "icu", items,
          [locale, messages] { benchmark::DoNotOptimize(openLookUpAll(locale, *messages)); });
      row(openKey, "icu", count + "ures_open, lookup, ures_close");
    }

    auto threaded = [&](const std::string &operation, std::shared_ptr<Handle> h) {
      const std::string key = operation + "/" + input;
      auto run = [](const std::string &name, std::int64_t perIteration, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(),
                                     [fn, perIteration](benchmark::State &state) {
                                       for (auto _ : state) fn();
                                       state.SetItemsProcessed(state.iterations() * perIteration);
                                     })
            ->Threads(kThreads)
            ->UseRealTime()
            ->Unit(benchmark::kNanosecond);
      };
      run(key + "/lxu", items, [h, messages] { benchmark::DoNotOptimize(retrieveAll(&h->handle, *messages)); });
      if (!bundle) return;
      run(key + "/icu", items, [bundle, messages] { benchmark::DoNotOptimize(lookUpAll(bundle.get(), *messages)); });
      row(key, "icu", count + "8 threads, one bundle");
    };
    threaded("msgfile-mt", shared);
    threaded("msgcache-mt", sharedCached);
  }
}

} // namespace lxubench
