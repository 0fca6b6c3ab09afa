// The data map's experiment and the reading of its options.
#include "app/data_map_experiment.h"

namespace vorn {

int ReadMapOptions(const std::vector<std::pair<std::string, std::string>>& words,
                   data_map_options& options, std::string* why) {
  for (const auto& [name, value] : words) {
    std::string_view bare = name;
    if (bare.substr(0, 2) == "--") bare.remove_prefix(2);
    if (!SetMapOption(options, bare, value, why)) return options_refused;
  }
  return CheckMapOptions(options, why) ? 0 : options_refused;
}

int MakeDataMap(const std::string& path, const data_map_options& options, experiment* into,
                std::string* why) {
  if (const int status = LoadDataMap(path, options, why); status != 0) return status;
  *into = data_map_experiment;
  return 0;
}

}  // namespace vorn
