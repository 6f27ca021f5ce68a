// cli/cliSession.cpp: the services every command of the lxu tool uses: the parsed
// command line, error lines, output whose failures are kept until the run ends,
// decoding of text arguments, and the context of the session's language.
// Every write to stdout is checked; the first failure is the one reported.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  std::fprintf(stderr, "lxu: cannot write standard output: %s\n", std::strerror(gOutputError));
  return false;
}

bool decodeArgument(const Session& session, std::string_view what, std::string_view bytes, Units& out) {
  DecodeError err;
  if (decodeText(bytes, session.escapes, out, err)) return true;
  printError(std::string(err.inEscape ? "bad escape in " : "invalid UTF-8 in ") + std::string(what) + " at byte " +
             std::to_string(err.byteOffset) + ": " + err.reason);
  return false;
}

lxuContext* openContext(const Session& session) {
  const char* languageName = session.languageSpec.empty() ? nullptr : session.languageSpec.c_str();
  std::string which;
  if (languageName != nullptr) {
    which = "the language \"" + session.languageSpec + "\"";
  } else {
    const char* fromEnv = std::getenv(NLS_LANGUAGE_VARIABLE);
    which = (fromEnv != nullptr && fromEnv[0] != '\0')
                ? "the language \"" + std::string(fromEnv) + "\" (from " NLS_LANGUAGE_VARIABLE ")"
                : std::string("the default language");
  }
  lxuContext* ctx = lxuGetCtx(nullptr, nullptr, languageName);
  if (ctx == nullptr) {
    // The NLS core words a language name it cannot resolve as "unknown language
    // '...'", "unknown territory '...'" or "unknown character set '...'"; any
    // other reason is about an object (a file's path or an embedded object's
    // name) or the core's own set-up.
    const std::string_view reason = nlsLastError() != nullptr ? nlsLastError() : "";
    if (reason.empty()) {
      printError("cannot set up " + which + ": the NLS core gave no reason");
    } else if (reason.starts_with("unknown ")) {
      printError("cannot set up " + which + ": " + std::string(reason));
    } else {
      printError("cannot load the data of " + which + ": " + std::string(reason));
    }
    return nullptr;
  }
  const nlsEnv* env = ctx->environment;
  const std::uint32_t index = ctx->unicodeIndex;
  const bool bound = env != nullptr && env->objectDirectory != nullptr && index != 0 &&
                     index < env->objectDirectory->objectCount &&
                     env->objectDirectory->objectTable[index] != nullptr;
  if (!bound) {
    printError(which + " has no character data: the context names object index " + std::to_string(index) +
               ", which is not loaded");
    (void)lxuFreCtx(nullptr, ctx);
    return nullptr;
  }
  return ctx;
}

} // namespace lxucli
