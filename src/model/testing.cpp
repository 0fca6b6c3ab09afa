// Returning the model's globals to their start values, for tests.
#include "model/testing.h"

#include "model/link_walks.h"
#include "model/links.h"
#include "model/map_grid.h"
#include "model/random.h"
#include "model/readings.h"
#include "model/records.h"
#include "model/registry.h"

namespace vorn {

void ResetModel() {
  for (set*& slot : SetArray) slot = nullptr;
  currentset = 0;
  Squaresize = 15;
  nr_all_units = 0;
  nr_all_links = 0;
  unit_error = 0;
  error = 0;

  // The loops clear whole tables, not just the entries below the index counters, so no old address
  // or name stays behind once up_index and uc_index are 0 again. The references matter: copies of
  // the slots would leave the tables as they were.
  for (float*& slot : up) slot = nullptr;
  for (const char*& slot : up_names) slot = nullptr;
  for (int16_t& flag : up_installed) flag = 0;
  for (int16_t& flag : up_read_only) flag = 0;
  up_index = 0;
  for (command_proc& slot : uc) slot = nullptr;
  for (const char*& slot : uc_names) slot = nullptr;
  uc_index = 0;

  srand(1);
  SetSeedClock(nullptr);
  SetSeed(std::nullopt);
  ForgetLinkOrder();
  FailAllocationsAfter(-1);
  ForgetIncomingLinks();
  ForgetReadings();
  ForgetMapGrids();
}

}  // namespace vorn
