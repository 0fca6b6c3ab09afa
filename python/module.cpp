// The Python module `vorn`: VORN's live network, experiments, state files and recordings.
#include "bindings.h"

PYBIND11_MODULE(vorn, m) {
  using namespace vorn::python;
  m.doc() = R"(VORN from Python: the live network (the one process-wide model of the C++ library),
experiments with build and run written in Python, the batch run of `vorn run`, the workbench on the
display, and state files and recordings read without a network. Features and weights are float32
NumPy arrays; sets, a set's weights and a state's map show as pictures in a notebook.)";
  AddNetwork(m);
  AddCalls(m);
  AddExperiments(m);
  AddFiles(m);
  AddPictures(m);
}
