// fuzz/fuzzGetCtx.cpp: lxuGetCtx on any language name: it returns null or a
// context bound to the character data object, which lxuFreCtx then releases;
// nothing leaks either way (LeakSanitizer checks every input).
// Input: the language name's bytes (a zero byte ends it early).
#include <string>

#include "fuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string name(reinterpret_cast<const char *>(data), size);
  lxuContext *ctx = lxuGetCtx(nullptr, nullptr, name.c_str());
  if (ctx == nullptr) return 0;
  if (ctx->unicodeIndex == 0) fuzz::fail("lxuGetCtx(\"%s\") returned a context without character data", name.c_str());
  if ((lxu4Property(ctx, 'A') & 0x3F) == 0) fuzz::fail("the context of \"%s\" reads no property for A", name.c_str());
  if (lxuFreCtx(nullptr, ctx) != 1) fuzz::fail("lxuFreCtx refused the context of \"%s\"", name.c_str());
  return 0;
}
