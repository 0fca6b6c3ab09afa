#pragma once
// The labels the shell shows for an experiment's declared patterns. They start as the
// declaration's own labels and the Patterns window renames them; they are a plain table of
// texts, one per pattern, so that they can be stored and read back with the rest of a session.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/patterns.h"

namespace vorn {

// The label of pattern p; "" when there is no such pattern.
std::string_view PatternLabel(int16_t p);
// Renames pattern p; false (and nothing changed) when there is no such pattern.
bool SetPatternLabel(int16_t p, std::string_view label);
// Every label, pattern by pattern.
const std::vector<std::string>& PatternLabels();
// Replaces the whole table (the number of patterns included).
void SetPatternLabels(std::vector<std::string> labels);
// Takes the table's labels when the shell holds none for as many patterns as it has; labels the
// shell holds already for that many patterns are kept.
void TakePatternLabels(const pattern_table& t);
// Puts back the table's own labels, one for each of its patterns, whatever the shell held.
void PutDeclaredPatternLabels(const pattern_table& t);
// The labels of the patterns a cell wins (ascending pattern numbers), joined by single spaces in
// the order they first come; a label that more than one of them has is written once with its
// count ("setosa \xC3\x9712 versicolor"), so a cell of many rows of a table stays readable.
std::string JoinedLabels(const std::vector<int16_t>& patterns);

// No labels, for tests.
void ResetPatternLabels();

}  // namespace vorn
