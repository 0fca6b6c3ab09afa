#pragma once
// How a window finds the experiment it drives (the `experiment` itself is batch/cycle.h's). The
// shell carries no experiment of its own; the program that makes the application chooses one.

#include "batch/cycle.h"
#include "platform/platform.h"

namespace vorn {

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
