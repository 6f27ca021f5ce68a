// nlscore/src/nlsObjects.cpp: the object directory and the loading of NLS data
// objects. Each object is loaded at most once per process, from its embedded
// image or, when NLSCORE_OBJECT_DIR names a directory, from its file there, and
// is checked completely before any reader can reach it; a failed load is
// remembered with its reason, so every later attempt fails the same way.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "nlsInternal.h"

namespace nls {
namespace {

// What a file that is not a regular file is, for the message that refuses it.
const char *fileKind(mode_t mode) noexcept {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a file of another kind";
}

} // namespace

// The file is opened without blocking and must then prove to be a regular file: a
// FIFO would block an ordinary open until some writer came, and so may a terminal
// or other device. Once it has, it is read in blocking mode, as any regular file.
unsigned char *readWholeFile(const char *path, std::uint64_t maxBytes, const char *what, std::uint32_t *imageBytes,
                             char *reason) noexcept {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    formatText(reason, kErrorBytes, "%s: cannot be opened (%s)", path, std::strerror(errno));
    return nullptr;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    formatText(reason, kErrorBytes, "%s: cannot be examined (%s)", path, std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    formatText(reason, kErrorBytes, "%s: %s, not a regular file", path, fileKind(info.st_mode));
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    formatText(reason, kErrorBytes, "%s: cannot be read in blocking mode (%s)", path, std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  const auto fileBytes = static_cast<std::uint64_t>(info.st_size);
  if (fileBytes > maxBytes) {
    formatText(reason, kErrorBytes, "%s: %llu bytes, more than %s may have", path,
               static_cast<unsigned long long>(fileBytes), what);
    ::close(fd);
    return nullptr;
  }
  auto *image = static_cast<unsigned char *>(std::malloc(fileBytes == 0 ? 1 : fileBytes));
  if (image == nullptr) {
    formatText(reason, kErrorBytes, "%s: no memory for %llu bytes", path, static_cast<unsigned long long>(fileBytes));
    ::close(fd);
    return nullptr;
  }
  std::uint64_t done = 0;
  while (done < fileBytes) {
    const ssize_t got = ::read(fd, image + done, fileBytes - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::uint64_t>(got);
  }
  ::close(fd);
  if (done != fileBytes) {
    formatText(reason, kErrorBytes, "%s: read %llu of %llu bytes", path, static_cast<unsigned long long>(done),
               static_cast<unsigned long long>(fileBytes));
    std::free(image);
    return nullptr;
  }
  *imageBytes = static_cast<std::uint32_t>(fileBytes);
  return image;
}

namespace {

// Object files larger than this are refused before anything is allocated.
inline constexpr std::uint64_t kMaxObjectFileBytes = 256u << 20;

// The load state of one catalogue object.
struct Slot {
  std::atomic<const unsigned char *> image{nullptr}; // set once, after the check passed
  bool failed = false;                               // a load was tried and failed
  char reason[kErrorBytes] = {};                     // why it failed
};

struct Directory {
  nlsObjectDirectory record;
  const unsigned char **table; // catalogue objects + 1 elements, element 0 null
  const void **indexes;        // indexed like table: derived lookup indexes
  Slot *slots;                 // indexed like table; slot 0 unused
};

constinit Directory gDirectory = {{nullptr, 0, nullptr}, nullptr, nullptr, nullptr};
constinit bool gDirectoryReady = false;
// pthread_once rather than std::call_once, whose libstdc++ helper would be
// exported from the library as a weak symbol.
constinit pthread_once_t gDirectoryOnce = PTHREAD_ONCE_INIT;
std::mutex gLoadMutex; // serialises first loads; readers of loaded objects never take it

const unsigned char *const kNoObjects[1] = {nullptr};
constinit const nlsObjectDirectory kEmptyDirectory = {kNoObjects, 1, nullptr};

void createDirectory() noexcept {
  const std::uint32_t elements = catalogue::kObjectCount + 1;
  auto *table = static_cast<const unsigned char **>(std::calloc(elements, sizeof(const unsigned char *)));
  auto *indexes = static_cast<const void **>(std::calloc(elements, sizeof(const void *)));
  auto *slots = static_cast<Slot *>(std::malloc(elements * sizeof(Slot)));
  if (table == nullptr || indexes == nullptr || slots == nullptr) {
    std::free(table);
    std::free(indexes);
    std::free(slots);
    return;
  }
  for (std::uint32_t i = 0; i < elements; ++i) ::new (&slots[i]) Slot;
  gDirectory.table = table;
  gDirectory.indexes = indexes;
  gDirectory.slots = slots;
  gDirectory.record.objectTable = table;
  gDirectory.record.objectCount = elements;
  gDirectory.record.indexTable = indexes;
  gDirectoryReady = true;
}

// Loads and checks the object of slot index; called once, under gLoadMutex.
// Returns the image, or null with the slot's reason set.
const unsigned char *loadSlot(std::uint32_t index, Slot &slot) noexcept {
  const catalogue::EmbeddedObject &entry = catalogue::kObjects[index - 1];
  const char *directory = std::getenv(NLS_OBJECT_DIR_VARIABLE);
  char message[kErrorBytes];
  if (directory == nullptr || directory[0] == '\0') {
    if (checkObject(entry.bytes, entry.size, entry, message, sizeof message)) return entry.bytes;
    formatText(slot.reason, sizeof slot.reason, "embedded object %s (%s): %s", entry.fileName, entry.name, message);
    return nullptr;
  }
  char path[4096];
  if (std::snprintf(path, sizeof path, "%s/%s", directory, entry.fileName) >= static_cast<int>(sizeof path)) {
    formatText(slot.reason, sizeof slot.reason, "%s: the object directory's name is too long", NLS_OBJECT_DIR_VARIABLE);
    return nullptr;
  }
  std::uint32_t imageBytes = 0;
  unsigned char *image = readWholeFile(path, kMaxObjectFileBytes, "an object", &imageBytes, slot.reason);
  if (image == nullptr) return nullptr;
  if (checkObject(image, imageBytes, entry, message, sizeof message)) return image;
  formatText(slot.reason, sizeof slot.reason, "%s: %s", path, message);
  std::free(image);
  return nullptr;
}

} // namespace

nlsObjectDirectory *processDirectory() noexcept {
  (void)pthread_once(&gDirectoryOnce, createDirectory);
  return gDirectoryReady ? &gDirectory.record : nullptr;
}

const nlsObjectDirectory *emptyDirectory() noexcept { return &kEmptyDirectory; }

const catalogue::EmbeddedObject *objectEntry(std::uint32_t index) noexcept {
  if (index == 0 || index > catalogue::kObjectCount) return nullptr;
  return &catalogue::kObjects[index - 1];
}

std::uint32_t findObject(std::uint32_t kind, std::uint32_t id) noexcept {
  for (std::uint32_t i = 0; i < catalogue::kObjectCount; ++i)
    if (catalogue::kObjects[i].kind == kind && catalogue::kObjects[i].id == id) return i + 1;
  return 0;
}

const unsigned char *loadObject(std::uint32_t index, std::uint32_t kind) noexcept {
  const catalogue::EmbeddedObject *entry = objectEntry(index);
  if (entry == nullptr) {
    if (index == 0)
      setLastErrorText("object index 0 names no object");
    else
      setLastError("object index %u is not in the catalogue (%u objects)", index, catalogue::kObjectCount);
    return nullptr;
  }
  if (entry->kind != kind) {
    setLastError("object index %u (%s) is of kind %u, not %u", index, entry->fileName, entry->kind, kind);
    return nullptr;
  }
  if (processDirectory() == nullptr) {
    setLastErrorText("no memory for the object directory");
    return nullptr;
  }
  Slot &slot = gDirectory.slots[index];
  if (const unsigned char *image = slot.image.load(std::memory_order_acquire)) return image;

  const std::lock_guard<std::mutex> lock(gLoadMutex);
  if (const unsigned char *image = slot.image.load(std::memory_order_relaxed)) return image;
  if (!slot.failed) {
    const unsigned char *image = loadSlot(index, slot);
    if (image != nullptr) {
      // The index is in place before the object, so that a reader that sees the
      // object sees its index too.
      if (entry->kind == NLS_KIND_CHARSET && entry->id == NLS_CHARSET_UTF16)
        gDirectory.indexes[index] = buildCaseIndex(image);
      gDirectory.table[index] = image;
      slot.image.store(image, std::memory_order_release);
      return image;
    }
    slot.failed = true;
  }
  setLastErrorText(slot.reason);
  return nullptr;
}

} // namespace nls

using namespace nls;

extern "C" {

NLS_API uint32_t nlsCharsetIdToIndex(uint32_t nlsId, const unsigned char *const *, uint32_t kind, uint32_t *status,
                                     uint32_t) {
  if (failByTest(NLS_TEST_CHARSET_ID_TO_INDEX)) {
    if (status != nullptr) *status = 1;
    return 0;
  }
  const std::uint32_t index = nlsId <= 0xFFFF ? findObject(kind, nlsId) : 0;
  if (status != nullptr) *status = index == 0 ? 1 : 0;
  return index;
}

NLS_API int32_t nlsLoadObject(uint32_t index, uint32_t kind, nlsEnv *env) {
  if (failByTest(NLS_TEST_LOAD_OBJECT)) return 0;
  if (env == nullptr || env->initMark != NLS_ENV_MARK) {
    setLastErrorText("nlsLoadObject: the environment is not initialised");
    return 0;
  }
  return loadObject(index, kind) != nullptr ? 1 : 0;
}

} // extern "C"
