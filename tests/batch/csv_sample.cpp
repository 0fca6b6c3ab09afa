// Records the values a checker asks for. Reads, from the file named first: the number of columns,
// each column's name as hex of its bytes (one a line), then rows of floats as hex bit patterns;
// writes them through csv_recorder to the file named second.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "batch/csv.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vorn_csv_sample INPUT OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::size_t columns = 0;
  in >> columns;
  std::vector<std::string> names(columns);
  for (std::string& name : names) {
    std::string hex;
    in >> hex;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      name += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
  }
  vorn::csv_recorder recorder;
  if (std::string e = recorder.Create(argv[2], names); !e.empty()) {
    std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  std::vector<float> row(columns);
  std::string word;
  std::size_t filled = 0;
  while (in >> word) {
    row[filled++] = std::bit_cast<float>(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
    if (filled == columns) {
      recorder.Record(row.data());
      filled = 0;
    }
  }
  if (std::string e = recorder.Close(); !e.empty()) {
    std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  return 0;
}
