#include "kestu_cipher/cli/byte_source.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace kestu_cipher::cli {

namespace {

constexpr std::size_t kReadAllBlock = 64 * 1024;

}  // namespace

ByteSource::Read DescriptorSource::ReadSome(char* into, std::size_t size) {
  for (;;) {
#ifdef _WIN32
    const int count = _read(descriptor_, into, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
#else
    const ssize_t count = ::read(descriptor_, into, size < SSIZE_MAX ? size : SSIZE_MAX);
#endif
    if (count >= 0) return {static_cast<std::size_t>(count), 0};
    if (errno != EINTR) return {0, errno};
  }
}

bool DescriptorSource::Ready() {
#ifdef _WIN32
  // A pipe says how much it holds; a file is always ready, and a console
  // is taken as waiting so a typed line is answered at once.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
      DWORD waiting = 0;
      // A pipe whose writer has gone is ready: the read gives its end.
      return !PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0;
    }
    case FILE_TYPE_DISK:
      return true;
    default:
      return false;
  }
#else
  pollfd entry{descriptor_, POLLIN, 0};
  int found;
  while ((found = ::poll(&entry, 1, 0)) < 0 && errno == EINTR) {
  }
  // An error or a hang-up is ready too: the read reports it.
  return found != 0;
#endif
}

std::optional<std::size_t> DescriptorSource::Remaining() {
  struct stat status;
  if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
#ifdef _WIN32
  const long long at = _lseeki64(descriptor_, 0, SEEK_CUR);
#else
  const off_t at = ::lseek(descriptor_, 0, SEEK_CUR);
#endif
  if (at < 0 || at > status.st_size) return std::nullopt;
  return static_cast<std::size_t>(status.st_size - at);
}

ReadAllEnd ReadAll(ByteSource& source, ByteBuffer& into, std::size_t limit) {
  // A file of known size is read into room of that size, not grown to it.
  if (std::optional<std::size_t> remaining = source.Remaining())
    into.Reserve(into.size() + (*remaining < limit ? *remaining : limit) + 1);
  for (;;) {
    if (into.size() == into.capacity()) into.ReserveMore(kReadAllBlock);
    const ByteSource::Read read = source.ReadSome(into.data() + into.size(), into.capacity() - into.size());
    if (read.error != 0) return {ReadAllEnd::kFailed, read.error};
    if (read.count == 0) return {};
    into.Resize(into.size() + read.count);
    if (into.size() > limit) return {ReadAllEnd::kTooLong, 0};
  }
}

}  // namespace kestu_cipher::cli
