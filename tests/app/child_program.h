#pragma once
// The real program started as a child process by the program tests: how it ended, and its
// start.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vorn {

struct outcome {
  bool Exited = false;  // ended by itself, not by a signal
  int Status = -1;      // exit status, or the signal
  std::string Out;      // stdout, where it was kept
  std::string Errors;   // stderr
};

// Fills how a child ended from waitpid's status.
inline void TakeStatus(int status, outcome& into) {
  into.Exited = WIFEXITED(status);
  into.Status = into.Exited ? WEXITSTATUS(status) : WTERMSIG(status);
}

// True when text is exactly one line.
inline bool OneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

// What a shell command prints on stdout, and its exit status (-1 when it did not exit by itself).
inline std::string CommandOutput(const std::string& command, int* status = nullptr) {
  std::string text;
  FILE* p = ::popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
    text.append(buffer, got);
  const int s = ::pclose(p);
  if (status != nullptr) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return text;
}

// In the child: becomes `program` with `words` after its name and the environment `envp`
// (null-ended); exits 127 when it cannot. The stop signals are let through as from a terminal:
// a test binary started in the background by a shell (`&`) hands SIGINT on ignored, and the
// program rightly keeps a signal ignored that it was given so.
[[noreturn]] inline void BecomeProgram(const char* program, std::vector<std::string> words,
                                       char* const* envp) {
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(s, SIG_DFL);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ::execve(program, argv.data(), envp);
  ::_exit(127);
}

}  // namespace vorn
