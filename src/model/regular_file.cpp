// Opening regular files only, and where a save goes.
#include "model/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vorn {

int OpenRegular(const char* name, file_access access, file_acceptor accept, const void* context) {
  struct stat st {};
  if (::stat(name, &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      errno = ENODEV;
      return -1;
    }
    if (accept != nullptr && !accept(st, context)) {
      errno = EBUSY;
      return -1;
    }
  }
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (access) {
    case file_access::reading: flags |= O_RDONLY; break;
    case file_access::writing: flags |= O_WRONLY | O_CREAT; break;
    case file_access::appending: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
  }
  const int fd = ::open(name, flags, 0666);
  if (fd < 0) return -1;
  int refused = 0;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    refused = ENODEV;
  } else if (accept != nullptr && !accept(st, context)) {
    refused = EBUSY;
  } else if (access == file_access::writing && ::ftruncate(fd, 0) != 0) {
    refused = errno;
  }
  if (refused != 0) {
    ::close(fd);
    errno = refused;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string SaveTargetOf(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) return name;  // nothing there: a new file
  if (S_ISREG(st.st_mode)) return name;
  if (S_ISLNK(st.st_mode) && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) != nullptr) return resolved;
    return {};
  }
  // A link that leads nowhere would get a plain file in its place, as would a device or pipe.
  errno = ENODEV;
  return {};
}

}  // namespace vorn
