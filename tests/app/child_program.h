#pragma once
// The real program started as a child process by the program tests: how it ended, and its
// start.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
