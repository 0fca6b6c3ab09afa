// X servers for tests: a display number nobody serves, and an Xvfb of one's own.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace vorn {

// Whether something takes a TCP connection on the loopback port.
inline bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return accepted;
}

// A display number on which no X server listens, neither locally nor by TCP; 150 to 399, so
// that it never meets a test's own listeners (400 and up).
inline int FreeDisplay() {
  for (int n = 150; n < 400; ++n) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !Accepts(6000 + n)) {
      return n;
    }
  }
  return -1;
}

// An Xvfb of one small screen on a display of its own choosing, when Xvfb is installed. It does
// not reset when its last client leaves, so a client that comes right after another is never
// turned away by a server in the midst of its reset.
class virtual_x {
 public:
  // With an authority file, only clients that show one of its cookies are let in.
  explicit virtual_x(const std::string& authority = "") {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(pipe_fds[0]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(pipe_fds[1]);
      if (authority.empty()) {
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "64x64x24", "-nolisten",
                 "tcp", "-noreset", static_cast<char*>(nullptr));
      } else {
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "64x64x24", "-nolisten",
                 "tcp", "-noreset", "-auth", authority.c_str(), static_cast<char*>(nullptr));
      }
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    std::string number;
    char c;
    while (pid_ > 0 && ::read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipe_fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~virtual_x() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::string& Display() const { return display_; }  // "" when none started

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// An authority file of one cookie for any display, as a server reads it with -auth; removed
// at the end.
class authority_file {
 public:
  authority_file()
      : path_((std::filesystem::temp_directory_path() /
               ("vorn-authority-" + std::to_string(::getpid())))
                  .string()) {
    std::string entry = "\xff\xff";  // any address
    auto field = [&entry](const std::string& bytes) {
      entry += static_cast<char>(bytes.size() >> 8);
      entry += static_cast<char>(bytes.size() & 0xff);
      entry += bytes;
    };
    field("");
    field("0");
    field("MIT-MAGIC-COOKIE-1");
    field("0123456789abcdef");
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    written_ = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    ::close(fd);
  }
  ~authority_file() { ::unlink(path_.c_str()); }
  authority_file(const authority_file&) = delete;
  authority_file& operator=(const authority_file&) = delete;

  const std::string& Path() const { return path_; }
  bool Written() const { return written_; }

 private:
  std::string path_;
  bool written_ = false;
};

}  // namespace vorn
