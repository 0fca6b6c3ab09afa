#pragma once
// The Files window and the per-cycle reading and writing of value files. Until files can be
// opened there is nothing bound, so both passes do nothing.

namespace vorn {

// Feeds every file bound for reading into its units' features; called before each cycle.
void ReadFiles();
// Appends one line of values to every file bound for writing; called after each cycle.
void WriteFiles();

}  // namespace vorn
