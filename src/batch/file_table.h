#pragma once
// The file table and its per-cycle work: the streams of value files, what is bound to each, the
// reading before a cycle and the record written after it.
//
// Needs no window, no application and no display: only the model's records and the file system.
// What it has to tell the user while files are written (a file that stops taking its records) it
// hands to the sink set by SetFileMessageSink; without one, such a loss is told when the file is
// closed (by EmptySlot's answer, or on the standard error by CloseAllFiles).
//
// Value files are plain text: one record per line, each number written "%7.5f " (the last one
// too), then a line end; they are read as a stream of numbers in any layout. A file is addressed
// by the name it was opened under, or any beginning of it (FindFile).
//
// Names are opened as typed: a relative name is taken from the working directory. A file is open
// once at most: under another name ("data.txt", "./data.txt", a link) it is refused as open. Names
// are UTF-8, as the user types them and the file system spells them: a name opens exactly the
// file of that name. Only regular files are opened, without ever waiting on a pipe or device. The
// line end written is "\n".
//
// CSV recordings: a file opened for writing or appending whose name ends in ".csv" is written as
// CSV instead (model/csv_text.h): its first record begins with a header row naming each bound
// value (the name given with its binding, quoted when it must be), and every record is one row of
// numbers separated by commas, each the shortest text that reads back as the same float. A CSV
// file records every value bound to it, in the order bound: single values, unit features and the
// features of whole sets (one column per unit, "SET:INDEX:FEATURE": "InputSet:0:Output"), each
// set feature of the set it was bound with. The first record fixes the columns: a binding made
// after it is refused (ColumnsFixed, ColumnsFixedText). A file appended to that holds something
// already gets no header. Patterns are not written to a CSV file (WritePatternToFile refuses).
// Every other name is written in the value-file format above, byte for byte.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "model/limits.h"
#include "model/records.h"

namespace vorn {

// The longest name the table holds, in characters; a longer one is refused, never cut to a
// different path. Names are UTF-8, so a slot has room for max_file_name_bytes.
inline constexpr int max_file_name = 99;
inline constexpr int max_file_name_bytes = 4 * max_file_name;

// The file table: slot f of each array belongs to the file in slot f. An empty name marks a free
// slot. Value slots and feature slots fill from 0 and are emptied all together by EmptySlot.
extern char file_name_array[max_files][max_file_name_bytes + 1];
extern std::FILE* file_array[max_files];
extern int16_t read_file[max_files];        // 1: open for reading; 0: for writing or appending
extern int16_t read_file_param[max_files];  // reading files: the unit feature that receives values
extern set* file_set_array[max_files];      // the set bound to the file, or null
// [k][f]: value slot k of file f, the address of a float written every cycle, or null.
extern float* file_parameter_pointers_array[max_files][max_files];
// [k][f]: feature slot k of file f, unit feature number + 1 written every cycle; 0 = free.
extern int16_t write_file_array[max_files][max_files];

// Where the table tells the user of lost records: true when text was told, false when it cannot
// be told now (it is then told at the file's close). Null: nothing is told until then.
using file_message_sink = bool (*)(const char* text);
void SetFileMessageSink(file_message_sink sink);
// The counter whose value names the cycle of each record in what is told (the application's
// count of cycles); null: records are counted from 1 since the file was opened.
void SetFileCycleCounter(const int32_t* counter);

// Lookups; 10 means no slot qualifies.
int FindFile(const char* filename);  // first slot whose name begins with filename; "" gives 0
int FFirstEmptySlotFileName();
int FindFirstEmptySlot(const char* filename);           // first free value slot of that file
int FindFirstEmptySlotWriteFile(const char* filename);  // first free feature slot of that file
// A slot that holds a file; only such a slot takes bindings. FindFile("") gives slot 0 even
// when it is free, and a binding made there would belong to whichever file is opened next.
bool HoldsFile(int f);

// Opening.
enum class open_mode { reading, writing, appending };
// What refuses a name before anything on disk is touched: none, an empty name, one longer than
// max_file_name, one holding a NUL, a file open already (by a name that FindFile finds, or
// under any other name: see OpenSlotOf), or a full table.
enum class name_refusal { none, no_name, too_long, bad_path, open_already, table_full };
name_refusal CheckNewFile(const std::string& name);
// The "Error" text of a refusal; "" for none and open_already (whose text tells the direction).
const char* RefusalText(name_refusal refusal);
// The text of a file that is no regular file.
inline constexpr const char* not_a_file = "Not a file: a directory, device or pipe cannot be used!";
// What is on disk under a name: nothing, a regular file (or a link, even one leading nowhere),
// or something that is no file.
enum class on_disk { nothing, file, other };
on_disk WhatIs(const char* name);
// The slot that holds the file a name leads to, whatever the name it was opened under ("data.txt",
// "./data.txt", a link: one file, by device and inode); max_files when none does.
int SlotOfOpenFile(const char* name);
// The slot a new file of this name would clash with: FindFile's, else SlotOfOpenFile's.
int OpenSlotOf(const char* name);
// Opens a regular file only: a directory, device or pipe is refused without waiting for it, and
// so is a file in the table already; a file opened for writing is emptied only once it passed.
// Null when the file cannot be opened or is refused; errno then tells why (ENODEV: not a
// regular file; EBUSY: open in the table already, see SlotOfOpenFile).
std::FILE* OpenRegularFile(const char* name, open_mode mode);
// Puts an opened stream into the free slot f under name (reading: 1 for a reading stream).
void TakeSlot(int f, std::FILE* stream, int16_t reading, const std::string& name);

// Closing. What became of a file's records: all kept, a write that failed, or a file that lost
// its name on disk while open.
enum class file_loss { none, write_failed, removed };
const char* LossText(file_loss loss);  // "" for none
// Closes slot f and empties it with all its bindings; returns what became of its records. With
// untold, it also gives the text of what the sink has not told of them (every lost cycle and why),
// "" when there is nothing more to tell.
file_loss EmptySlot(int f, std::string* untold = nullptr);
// Whether the sink has told already everything that the file in slot f lost.
bool WriteErrorTold(int f);

// CSV files (see above). A name ends in ".csv" (exactly so: "x.CSV" is a value file).
bool IsCsvName(std::string_view name);
// Slot f holds a file that is written as CSV.
bool WritesCsv(int f);
// Slot f writes CSV and has formed its first record: it takes no more bindings.
bool ColumnsFixed(int f);
// The "Error" text of a binding refused by ColumnsFixed(f).
std::string ColumnsFixedText(int f);
// The header names of slot f's columns so far, in order (empty for a file that is no CSV).
const std::vector<std::string>& CsvColumnNames(int f);

// Binding. Each binds nothing and returns false when the file is not in the table, the slot it
// needs is full, what is bound is null, or the file writes CSV and its columns are fixed.
// A single value, written every cycle by a file open for writing; column is its header name in
// a CSV file ("lrate", "OutputSet:37:Output"), unused otherwise.
bool BindValueToFile(const char* filename, float* value, std::string_view column = {});
// A feature (0..4) of every unit of s: read every cycle from a reading file into that feature
// (replacing its previous binding), or written every cycle to a writing file. The file then
// holds s for all its set features (in a value file; a CSV file keeps each binding's own set).
// A CSV file names the columns "SET:INDEX:FEATURE", one a unit, as a batch run does.
bool BindSetFeatureToFile(const char* filename, set* s, int16_t feature);
// One pattern line of s's Outputs, written at the stream's position. A file open for reading or
// writing CSV is not written.
bool WritePatternToFile(const char* filename, set* s);
// One pattern read into s's Outputs, then the end-of-record step. A unit whose number cannot be
// read takes the number read last in this pattern; units before the first number read keep
// their Output. A file not open for reading is neither read nor moved.
bool ReadPatternFromFile(const char* filename, set* s);

// The per-cycle passes: every file bound for reading feeds its set's units (before the cycle);
// a unit whose number cannot be read (the file ended, or the text is no number) keeps its
// feature. A file that stops at text that is no number gives no more values; the sink is told so
// once (the file, the byte offset, what was found). Every file bound for writing gets one record
// (after the cycle); a record without values is not written. A record is written whole, in one
// write beside the stream's buffer, so it is in the file as soon as it is written, and a file holds
// whole records only, whatever happens to the disk or the program: a record the disk does not take
// is lost whole (a part that went through is cut off), and the next is tried anew. (Only a kill
// that lands inside a record's write can leave it cut where the system stopped copying it, at a
// page boundary; `vorn run` hands its records to a writer process for that.) The sink is told
// once when a file begins to lose records (from which cycle, and why) and once when it takes them
// again. Neither allocates once a file's first record has been formed.
void ReadFiles();
void WriteFiles();

// Closes every open file; returns, one text a file, what was not told yet of lost records.
std::vector<std::string> CloseFilesTellingLosses();
// Closes every open file, telling on the standard error what was not told yet of lost records.
// Run when the program ends, by any path it can survive.
void CloseAllFiles();
// Hands everything written so far to the system. Safe to call from another thread (the end of
// the program on a signal): the table is changed only under a lock.
void FlushAllFiles();

// Start values, for tests: every file closed and every slot empty (the sink stays).
void ResetFileTable();

}  // namespace vorn
