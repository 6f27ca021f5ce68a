// fuzz/fuzzCheckObject.cpp: the NLS core's load-time check on any bytes given as
// the character data object. The check either refuses them with a message, or
// accepts them, and then lxu's in-place readers walk every table they can reach
// from any code point without a read outside the image (the image is a heap block
// of exactly its size, so AddressSanitizer reports any read past it).
// Input: the object image. Its object-size and checksum fields are set to match
// the bytes before the check, so that mutations reach the structural checks
// instead of all failing on the checksum.
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "fuzzSupport.h"
#include "layout/charDataReader.h"
#include "nlsTest.h"

namespace {

namespace cd = layout::chardata;

// Transitions the walk of the composition trie may try: far more than a real
// trie has, few enough that one input stays quick.
inline constexpr std::uint32_t kMaxTrieSteps = 1u << 22;

// The object index of the character data object, found once.
std::uint32_t characterDataIndex() {
  static const std::uint32_t index = [] {
    const std::uint32_t found = nlsCharsetIdToIndex(NLS_CHARSET_UTF16, nullptr, NLS_KIND_CHARSET, nullptr, 0);
    if (found == 0) fuzz::fail("the NLS core has no character data object");
    return found;
  }();
  return index;
}

// The units of a decomposition sequence, each read; lxu copies at most
// kMaxSequenceUnits of them into buffers of that size.
std::uint32_t readSequence(const cd::Sequence &sequence, std::uint32_t cp) {
  if (sequence.units > cd::kMaxSequenceUnits)
    fuzz::fail("U+%04X: accepted decomposition of %u units, more than %u", cp, sequence.units, cd::kMaxSequenceUnits);
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < sequence.units; ++i) sum += sequence.unit(i);
  return sum;
}

// The composition trie breadth-first from the root: every byte from every state
// reached, inner states and continuation states followed, every final record's
// composite read.
std::uint32_t walkCompositionTrie(const cd::CompositionTrie &trie) {
  std::vector<bool> seen(1u << 16, false);
  std::deque<std::uint32_t> states{0};
  seen[0] = true;
  std::uint32_t sum = 0;
  std::uint32_t steps = 0;
  auto reach = [&](std::uint32_t state) {
    if (!seen[state]) {
      seen[state] = true;
      states.push_back(state);
    }
  };
  while (!states.empty() && steps < kMaxTrieSteps) {
    const std::uint32_t state = states.front();
    states.pop_front();
    for (std::uint32_t byte = 0; byte < 256; ++byte, ++steps) {
      const cd::CompositionTrie::Step step = trie.step(state, static_cast<std::uint8_t>(byte));
      if (step.kind == cd::CompositionTrie::StepKind::Inner) reach(step.target);
      if (step.kind != cd::CompositionTrie::StepKind::Final) continue;
      const cd::CompositionTrie::Composite composite = trie.composite(step.target);
      sum += composite.first + composite.low;
      if (composite.continuation != 0) reach(composite.continuation);
    }
  }
  return sum;
}

// Every table lxu reads, for every code point, the way its character services do.
std::uint32_t walkWithLxuReaders(const unsigned char *object) {
  const cd::PairTable pairs[] = {cd::pairTable(object, cd::kUpperPairs), cd::pairTable(object, cd::kLowerPairs),
                                 cd::pairTable(object, cd::kTitlePairs), cd::pairTable(object, cd::kCombiningPairs),
                                 cd::pairTable(object, cd::kNumericPairs)};
  const cd::DecompositionArea area(object);
  std::uint32_t sum = 0;
  for (std::uint32_t cp = 0; cp < layout::kCodePoints; ++cp) {
    const std::uint32_t key = layout::packedKey(cp);
    sum += cd::propertyValue(object, key) + cd::caseFlags(object, key);
    for (const cd::PairTable &table : pairs) {
      std::uint32_t value = 0;
      if (table.find(key, value)) sum += value;
    }
    // lxu never asks the decomposition area about a lone surrogate.
    if (layout::isSurrogate(cp)) continue;
    const cd::Entry entry = area.lookup(key);
    sum += readSequence(entry.compatibility, cp) + readSequence(entry.canonical, cp);
  }
  return sum + walkCompositionTrie(area.compositionTrie());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size > UINT32_MAX) return 0;
  const auto imageBytes = static_cast<std::uint32_t>(size);
  const std::unique_ptr<unsigned char[]> image(new unsigned char[size]);
  if (size != 0) std::memcpy(image.get(), data, size);
  if (imageBytes >= layout::kChecksum.end()) {
    std::memcpy(image.get() + layout::kObjectBytes.at, &imageBytes, sizeof imageBytes);
    const std::uint32_t sum = layout::checksum(image.get(), imageBytes);
    std::memcpy(image.get() + layout::kChecksum.at, &sum, sizeof sum);
  }

  char message[512];
  message[0] = '\0';
  if (nlsTestCheckObject(characterDataIndex(), image.get(), imageBytes, message, sizeof message) == 0) {
    if (message[0] == '\0') fuzz::fail("an image of %u bytes was refused without a message", imageBytes);
    return 0;
  }
  // Keep the sum alive so that no read is optimised away.
  volatile std::uint32_t sink = walkWithLxuReaders(image.get());
  (void)sink;
  return 0;
}
