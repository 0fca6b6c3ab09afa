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
// Names are opened as typed: a relative name is taken from the working directory; the same file
// under two names ("data.txt", "./data.txt") gets two streams. Names are held in Latin-1 and the
// file system spells them in UTF-8, so a name is converted when it is opened. Only regular files
// are opened, without ever waiting on a pipe or device. The line end written is "\n".

#include <cstdint>
#include <cstdio>
#include <string>

#include "model/limits.h"
#include "model/records.h"

namespace vorn {

// The longest name the table holds; a longer one is refused, never cut to a different path.
inline constexpr int max_file_name = 99;

// The file table: slot f of each array belongs to the file in slot f. An empty name marks a free
// slot. Value slots and feature slots fill from 0 and are emptied all together by EmptySlot.
extern char file_name_array[max_files][max_file_name + 1];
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
// max_file_name, one holding a NUL, a name that FindFile finds open already, or a full table.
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
// Opens a regular file only: a directory, device or pipe is refused without waiting for it.
// Null when the file cannot be opened or is no regular file; errno then tells why (ENODEV: not
// a regular file).
std::FILE* OpenRegularFile(const char* name, open_mode mode);
// Puts an opened stream into the free slot f under name (reading: 1 for a reading stream).
void TakeSlot(int f, std::FILE* stream, int16_t reading, const std::string& name);

// Closing. What became of a file's records: all kept, a write that failed, or a file that lost
// its name on disk while open.
enum class file_loss { none, write_failed, removed };
const char* LossText(file_loss loss);  // "" for none
// Closes slot f and empties it with all its bindings; returns what became of its records.
file_loss EmptySlot(int f);
// Whether the sink has told already that the file in slot f loses records.
bool WriteErrorTold(int f);

// Binding. Each binds nothing and returns false when the file is not in the table, the slot it
// needs is full, or what is bound is null.
// A single value, written every cycle by a file open for writing.
bool BindValueToFile(const char* filename, float* value);
// A feature (0..4) of every unit of s: read every cycle from a reading file into that feature
// (replacing its previous binding), or written every cycle to a writing file. The file then
// holds s for all its set features.
bool BindSetFeatureToFile(const char* filename, set* s, int16_t feature);
// One pattern line of s's Outputs, written at the stream's position. A file open for reading is
// not written.
bool WritePatternToFile(const char* filename, set* s);
// One pattern read into s's Outputs, then the end-of-record step. A unit whose number cannot be
// read takes the number read last in this pattern; units before the first number read keep
// their Output. A file not open for reading is neither read nor moved.
bool ReadPatternFromFile(const char* filename, set* s);

// The per-cycle passes: every file bound for reading feeds its set's units (before the cycle);
// a unit whose number cannot be read (the file ended, or the text is no number) keeps its
// feature. Every file bound for writing gets one record (after the cycle); a record without
// values is not written. A file's lost records are told once, through the sink. Neither
// allocates.
void ReadFiles();
void WriteFiles();

// Flushes and closes every open file, telling of lost records on the standard error. Run when
// the program ends, by any path it can survive.
void CloseAllFiles();
// Hands everything written so far to the system. Safe to call from another thread (the end of
// the program on a signal): the table is changed only under a lock.
void FlushAllFiles();

// Start values, for tests: every file closed and every slot empty (the sink stays).
void ResetFileTable();

}  // namespace vorn
