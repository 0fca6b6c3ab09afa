#pragma once
// What the shell knows of an experiment: the two functions it is given. The shell carries no
// experiment of its own; the program that makes the application chooses one.

#include "model/patterns.h"
#include "platform/platform.h"

namespace vorn {

// An experiment as the shell drives it: Build makes the network once at start-up, Run performs
// one simulation cycle. Either may be null, which does nothing. Patterns, when given, declares
// the experiment's patterns (model/patterns.h) for the Patterns window and the map views; it
// must live for the application's whole life. Without it those windows are not offered.
struct experiment {
  void (*Build)();
  void (*Run)();
  const patterns_declaration* Patterns = nullptr;
};

// An application that carries an experiment (VORN is one), so that a window can find it.
class experiment_host {
 public:
  virtual const experiment& Experiment() const = 0;

 protected:
  ~experiment_host() = default;
};

// The experiment of the application that owns the window; none (nothing is built or run) when
// that application carries no experiment.
inline experiment ExperimentOf(const TWindow& window) {
  if (const auto* host = dynamic_cast<const experiment_host*>(window.GetApplication()))
    return host->Experiment();
  return experiment{nullptr, nullptr, nullptr};
}

}  // namespace vorn
