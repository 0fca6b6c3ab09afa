#pragma once
// The network model: records and sets, links and patterns, features and traversal,
// statistics, the parameter and command registry, storing doubles into floats, declared
// patterns with the measures of how a map answers them, values named by text, and the
// network's state in memory and in files.

#include "model/features.h"
#include "model/floats.h"
#include "model/limits.h"
#include "model/link_walks.h"
#include "model/links.h"
#include "model/map_grid.h"
#include "model/map_kernels.h"
#include "model/map_measures.h"
#include "model/patterns.h"
#include "model/random.h"
#include "model/readings.h"
#include "model/records.h"
#include "model/registry.h"
#include "model/state.h"
#include "model/state_file.h"
#include "model/statistics.h"
#include "model/value_names.h"
