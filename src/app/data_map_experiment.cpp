// The data map's experiment and the reading of its options.
#include "app/data_map_experiment.h"

#include <filesystem>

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
  // The experiment's stable name in a run's files: the data file's own name (not where it was
  // found) and every option as the map resolved it. It lives as long as the map does.
  static std::string id;
  const std::string name = std::filesystem::path(path).filename().string();
  id = "vorn:data-map:" + name + " " + MapOptionsText(CurrentDataMap().Options);
  *into = data_map_experiment;
  into->Id = id.c_str();
  return 0;
}

}  // namespace vorn
