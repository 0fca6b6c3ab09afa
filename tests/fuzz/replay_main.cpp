// A fuzz target's entry points driven by a plain main, built with the normal compiler: every file
// of the folders named on the command line (the seeds, and the finds kept beside them) is handed
// to LLVMFuzzerTestOneInput once, in the order of their names. A broken invariant aborts, as it
// does under libFuzzer; a folder with no file in it fails, so that a moved corpus is noticed.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  for (int a = 1; a < argc; ++a) {
    std::vector<std::filesystem::path> inputs;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(argv[a], ec))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    if (ec || inputs.empty()) {
      std::fprintf(stderr, "%s: no inputs in %s\n", argv[0], argv[a]);
      return 1;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const std::filesystem::path& path : inputs) {
      std::ifstream in(path, std::ios::binary);
      const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
      // A copy of its own, as libFuzzer hands each input: reading past it is seen under ASan.
      const std::vector<uint8_t> data(bytes.begin(), bytes.end());
      std::fprintf(stderr, "%s\n", path.filename().c_str());
      LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::fprintf(stderr, "%zu inputs of %s replayed\n", inputs.size(), argv[a]);
  }
  return 0;
}
