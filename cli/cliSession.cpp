// cli/cliSession.cpp: the services every command of the lxu tool uses: the parsed
// command line, error lines, output whose failures are kept until the run ends,
// decoding of text arguments, and the context of the session's language.
// Every write to stdout is checked; the first failure is the one reported.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/cliCommand.h"
#include "nls.h"

namespace lxucli {

namespace {

// The errno of the first failed write to stdout; 0 while every write succeeded.
int gOutputError = 0;

// Remembers the first write failure; errno 0 (a stream error without a reason)
// is kept as EIO so that it still counts as a failure.
void noteOutputError(int error) noexcept {
  if (gOutputError == 0) gOutputError = error != 0 ? error : EIO;
}

} // namespace

bool CommandLine::has(std::string_view flag) const {
  for (const std::string& f : flags)
    if (f == flag) return true;
  return false;
}

const std::string* CommandLine::value(std::string_view option) const {
  const std::string* found = nullptr;
  for (const auto& [name, v] : values)
    if (name == option) found = &v;
  return found;
}

void printError(std::string_view message) noexcept {
  std::fprintf(stderr, "lxu: %.*s\n", static_cast<int>(message.size()), message.data());
}

void printOut(std::string_view text) {
  if (gOutputError != 0 || text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) noteOutputError(errno);
}

bool flushOut() {
  if (gOutputError != 0) return false;
  errno = 0;
  if (std::fflush(stdout) != 0) noteOutputError(errno);
  return gOutputError == 0;
}

bool finishOutput() noexcept {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) noteOutputError(errno);
  errno = 0;
  if (std::fclose(stdout) != 0) noteOutputError(errno);
  if (gOutputError == 0) return true;
  printMessage(Msg::kCannotWriteOutput, {std::strerror(gOutputError)});
  return false;
}

std::string reasonText(const DecodeError& err) {
  const std::vector<std::string_view> args(err.reasonArgs.begin(), err.reasonArgs.end());
  return messageText(err.reasonMessage, args);
}

bool decodeArgument(const Session& session, std::string_view what, std::string_view bytes, Units& out) {
  DecodeError err;
  if (decodeText(bytes, session.escapes, out, err)) return true;
  printMessage(err.inEscape ? Msg::kArgumentEscape : Msg::kArgumentUtf8,
               {what, std::to_string(err.byteOffset), reasonText(err)});
  return false;
}

lxuContext* openContext(const Session& session) {
  // Which language was asked for: by --lang, by the environment, or none (the
  // default); the messages name it in each of the three ways.
  enum class Source { kOption, kEnvironment, kDefault };
  const char* languageName = session.languageSpec.empty() ? nullptr : session.languageSpec.c_str();
  const char* fromEnv = std::getenv(NLS_LANGUAGE_VARIABLE);
  Source source = Source::kDefault;
  std::string name;
  if (languageName != nullptr) {
    source = Source::kOption;
    name = session.languageSpec;
  } else if (fromEnv != nullptr && fromEnv[0] != '\0') {
    source = Source::kEnvironment;
    name = fromEnv;
  }
  // The message of each problem for each source, in the order of Source.
  const auto pick = [source](Msg option, Msg environment, Msg byDefault) {
    return source == Source::kOption ? option : source == Source::kEnvironment ? environment : byDefault;
  };
  // The placeholders: the language's name first, unless it is the default.
  const auto say = [&](Msg id, std::string_view detail) {
    if (source == Source::kDefault) {
      printMessage(id, {detail});
    } else {
      printMessage(id, {name, detail});
    }
  };

  lxuContext* ctx = lxuGetCtx(nullptr, nullptr, languageName);
  if (ctx == nullptr) {
    // The NLS core words a language name it cannot resolve as "unknown language
    // '...'", "unknown territory '...'" or "unknown character set '...'"; any
    // other reason is about an object (a file's path or an embedded object's
    // name) or the core's own set-up.
    const std::string reason = nlsLastError() != nullptr ? nlsLastError() : "";
    if (reason.empty()) {
      const Msg id = pick(Msg::kLanguageNoReason, Msg::kEnvLanguageNoReason, Msg::kDefaultLanguageNoReason);
      if (source == Source::kDefault) {
        printMessage(id);
      } else {
        printMessage(id, {name});
      }
    } else if (reason.starts_with("unknown ")) {
      say(pick(Msg::kLanguageUnknown, Msg::kEnvLanguageUnknown, Msg::kDefaultLanguageUnknown), reason);
    } else {
      say(pick(Msg::kLanguageData, Msg::kEnvLanguageData, Msg::kDefaultLanguageData), reason);
    }
    return nullptr;
  }
  const nlsEnv* env = ctx->environment;
  const std::uint32_t index = ctx->unicodeIndex;
  const bool bound = env != nullptr && env->objectDirectory != nullptr && index != 0 &&
                     index < env->objectDirectory->objectCount &&
                     env->objectDirectory->objectTable[index] != nullptr;
  if (!bound) {
    say(pick(Msg::kLanguageNoCharData, Msg::kEnvLanguageNoCharData, Msg::kDefaultLanguageNoCharData),
        std::to_string(index));
    (void)lxuFreCtx(nullptr, ctx);
    return nullptr;
  }
  return ctx;
}

} // namespace lxucli
