// Noting a terminating signal and ending the program with every record written.
#include "batch/shutdown.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <semaphore.h>

#include "batch/file_table.h"

namespace vorn {

namespace {

// Lock-free, so the handler may store into it.
std::atomic<int> noted_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Set by whoever ends the program, the run or the watcher, so only one of them does.
std::atomic<bool> end_taken{false};

// Posted when a signal is noted, so that the watcher sleeps until then instead of looking again
// and again; posting it is safe inside a signal handler.
sem_t signal_noted;
std::atomic<bool> watcher_started{false};

extern "C" void NoteSignal(int signal_number) { RequestShutdown(signal_number); }

constexpr auto poll_interval = std::chrono::milliseconds(100);

void Watch(std::chrono::milliseconds grace) {
  while (noted_signal.load() == 0) {
    if (sem_wait(&signal_noted) != 0 && errno != EINTR) return;
  }
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (std::chrono::steady_clock::now() < deadline) {
    if (end_taken.load()) return;
    std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(poll_interval, grace));
  }
  if (end_taken.exchange(true)) return;
  // The program waits for input: the message loop cannot be reached from here, so what has been
  // written goes to the system before the signal ends the program as it would have without us.
  FlushAllFiles();
  const int signal_number = noted_signal.load();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

void InstallShutdownHandlers() {
  struct sigaction action = {};
  action.sa_handler = &NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // SIGHUP too: the terminal the program was started from may close. A signal the program was
  // started with ignored (nohup) stays ignored.
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction before = {};
    if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

void StartShutdownWatcher(std::chrono::milliseconds grace) {
  static bool started = false;  // started from the main thread only
  if (started || sem_init(&signal_noted, 0, 0) != 0) return;
  started = true;
  // Only a semaphore ready to be posted is posted by the handler.
  watcher_started.store(true);
  std::thread(&Watch, grace).detach();
}

void RequestShutdown(int signal_number) {
  noted_signal.store(signal_number);
  if (watcher_started.load()) sem_post(&signal_noted);
}

int ShutdownSignal() { return noted_signal.load(); }

bool ShutdownAsked(bool* first) {
  *first = false;
  if (noted_signal.load() == 0) return false;
  *first = !end_taken.exchange(true);
  return true;
}

void ResetShutdown() {
  noted_signal.store(0);
  end_taken.store(false);
}

}  // namespace vorn
