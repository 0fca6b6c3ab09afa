#include "model/state_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "model/floats.h"
#include "model/limits.h"
#include "model/links.h"
#include "model/records.h"
#include "model/regular_file.h"
#include "model/sentence.h"
#include "model/sqlite_handles.h"
#include "model/utf8.h"

#ifndef VORN_VERSION
// Lets the file compile when the build passes no version. The text is stored under vorn_version
// and handed back to the caller; no check depends on it.
#define VORN_VERSION ""
#endif

namespace vorn {

namespace {

// The file's tables, format version 1. Each float feature is a REAL, which holds every float
// exactly; SQLite keeps no NaN, so a NaN is stored as NULL and a NULL read back as NaN. Links
// are numbered in making order from 0; units by their set's slot and their index in the set.
constexpr const char state_schema[] = R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value);
CREATE TABLE sets(slot INTEGER PRIMARY KEY, name TEXT, rows INTEGER, columns INTEGER,
                  square_size INTEGER);
CREATE TABLE units(set_slot INTEGER, idx INTEGER, name TEXT, output REAL, netinput REAL,
                   free1 REAL, free2 REAL, free3 REAL, PRIMARY KEY (set_slot, idx));
CREATE TABLE links(seq INTEGER PRIMARY KEY, from_slot INTEGER, from_idx INTEGER,
                   to_slot INTEGER, to_idx INTEGER, weight REAL, free1 REAL, free2 REAL,
                   free3 REAL);
CREATE TABLE parameters(name TEXT PRIMARY KEY, value REAL);
)";

// A table added within version 1, written only for a state that has pattern labels: label idx is
// pattern idx's, numbered 0, 1, 2, ... A reader of version 1 needs only the tables above and
// passes it by; this one takes it when it is there, checked as the rest is.
constexpr const char pattern_labels_schema[] =
    "CREATE TABLE pattern_labels(idx INTEGER PRIMARY KEY, label TEXT);";
// The schema above and the queries that fill and read the table spell this name out again, so a
// change here must be made there too.
constexpr const char pattern_labels_table[] = "pattern_labels";

// The tables a reader needs, each as a plain table.
constexpr const char* state_tables[] = {"meta", "sets", "units", "links", "parameters"};

// "VORN" in the header's application id, so that tools such as file(1) can tell the file.
constexpr int application_id = 0x564F524E;

// No text in a state file is longer than this: names are a few dozen characters. SQLite refuses
// any longer value outright, so a file cannot make us take much memory for one.
constexpr int longest_value = 64 * 1024;
// In bytes, not characters. It is far below longest_value, so a name of 2000 bytes still reaches
// Name and gets a sentence of ours, while one above 64 KiB already fails inside SQLite.
constexpr std::size_t longest_name = 1000;

// A fixed description for the checks below.
auto Says(const char* text) {
  // The lambda keeps only the pointer, so the text must outlive it, as a string literal does. The
  // string is built when the lambda is called, that is, when a value is refused.
  return [text] { return std::string(text); };
}

// What went wrong in SQLite, in the words a user can act on: the system's reason when the system
// gave one (no space, no permission), otherwise SQLite's.
std::string Reason(sqlite3* db, int code) {
  // db may be null, because an open can fail before there is a handle; only the code is left to go
  // by then.
  const int system = db != nullptr ? sqlite3_system_errno(db) : 0;
  // The low byte is the primary code and the bits above it hold the extended detail: 267 (a
  // corrupt virtual table) & 0xff is 11, SQLITE_CORRUPT. These three tests come before the
  // system's errno so that their sentences win whatever errno SQLite still holds.
  if ((code & 0xff) == SQLITE_FULL) return std::strerror(ENOSPC);
  if ((code & 0xff) == SQLITE_NOTADB) return "It is not a VORN state file (not an SQLite database)";
  if ((code & 0xff) == SQLITE_CORRUPT) return "The file is damaged (its database is malformed)";
  if (system != 0) return std::strerror(system);
  return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
}

// ---------------------------------------------------------------------------------------------
// Writing.

std::string IsoTimeNow() {
  // Taken as UTC, which is what the Z at the end claims. A four-digit year gives 20 characters and
  // a NUL, well within the 32.
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Binds a float feature: NULL for NaN, the float's exact double otherwise.
void BindFeature(sqlite3_stmt* stmt, int column, float value) {
  // Feature does the reverse on reading, so the two must change together. The double needs no
  // rounding: 0.1f is stored as about 0.10000000149 and narrows back to the same float.
  if (std::isnan(value)) {
    sqlite3_bind_null(stmt, column);
  } else {
    sqlite3_bind_double(stmt, column, static_cast<double>(value));
  }
}

// Overwrites into.Stmt without finalising it, so each statement object is prepared once. On false
// the caller takes the reason from sqlite3_errcode before it makes another call on db.
bool Prepare(sqlite3* db, const char* sql, statement& into) {
  return sqlite3_prepare_v2(db, sql, -1, &into.Stmt, nullptr) == SQLITE_OK;
}

// Runs a bound statement once and readies it for the next row.
int StepAndReset(sqlite3_stmt* stmt) {
  // The code is saved before the reset. The reset keeps the bindings, so callers bind every
  // parameter again for each row; one left out would repeat the value of the row before.
  const int code = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

// The slot and index a link's end is written as; false for a unit outside the registered sets.
bool EndOf(const unit* u, int* slot, int* index) {
  // *slot and *index are written only on success.
  if (u == nullptr || u->Set == nullptr) return false;
  const set* s = u->Set;
  // The range is tested first so that SetArray is never indexed outside the registered slots. The
  // last test catches a set that carries a valid slot number while the slot holds another set.
  if (s->Index < 0 || s->Index >= currentset || SetArray[s->Index] != s) return false;
  *slot = s->Index;
  *index = u->Index;
  return true;
}

// The meta table's keys that the format itself defines.
constexpr std::string_view format_keys[] = {
    "format",       "version", "experiment", "cycles",       "all_cycles",
    "random_state", "seed",    "saved_at",   "vorn_version", "checksums"};

// The meta key that keeps a digest of every other table's contents: a damaged file (a weight
// changed on the way) is refused, naming the table, instead of loaded with changed values.
// A file without it (an older one) is read as it is.
constexpr char checksums_key[] = "checksums";

// FNV-1a over the rows of `table` as SQLite holds them (each value's type and bytes), in the
// order of its first two columns. False when the table cannot be read.
bool TableDigest(sqlite3* db, const char* table, uint64_t* digest) {
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = std::string("SELECT * FROM \"") + table + "\" ORDER BY 1, 2";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return false;
  uint64_t h = 1469598103934665603ull;
  auto add = [&h](const void* data, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  int code;
  while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      const auto type = static_cast<unsigned char>(sqlite3_column_type(stmt, c));
      add(&type, 1);
      if (type == SQLITE_INTEGER) {
        const int64_t v = sqlite3_column_int64(stmt, c);
        add(&v, sizeof v);
      } else if (type == SQLITE_FLOAT) {
        const double v = sqlite3_column_double(stmt, c);
        add(&v, sizeof v);
      } else if (type != SQLITE_NULL) {
        const void* v = sqlite3_column_blob(stmt, c);
        const int n = sqlite3_column_bytes(stmt, c);
        add(&n, sizeof n);
        if (v != nullptr) add(v, static_cast<std::size_t>(n));
      }
    }
  }
  sqlite3_finalize(stmt);
  *digest = h;
  return code == SQLITE_DONE;
}

// The tables a digest is kept of, pattern_labels only when the file has it.
constexpr const char* digested_tables[] = {"sets", "units", "links", "parameters",
                                           "pattern_labels"};

// "sets=HEX units=HEX ...": every digested table's digest; "" when one cannot be read.
std::string TablesDigest(sqlite3* db, bool with_labels) {
  std::string text;
  for (const char* table : digested_tables) {
    if (!with_labels && std::string_view(table) == "pattern_labels") continue;
    uint64_t digest = 0;
    if (!TableDigest(db, table, &digest)) return {};
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
    text += (text.empty() ? "" : " ") + std::string(table) + "=" + hex;
  }
  return text;
}

// Used on both sides: WriteTables refuses an extra entry with such a key, and ReadMeta hands a key
// that is not one of these to the caller in Extra.
bool IsFormatKey(std::string_view key) {
  for (std::string_view k : format_keys)
    if (k == key) return true;
  return false;
}

// The value of a decimal whole number in its plain spelling ("0", "-12", never "012" or "+1"),
// within 64 bits; none for any other text.
std::optional<int64_t> WholeNumber(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || std::to_string(value) != text) return {};
  return value;
}

// Writes the tables into the open, empty database, one writer per table as the reader reads
// them (state_reader below): the schema, meta, sets, units, links, parameters, pattern labels.
// Each writer is false after a failure, whose SQLite code Code() gives; *why is set for anything
// that is not SQLite's.
class state_writer {
 public:
  state_writer(sqlite3* db, const network_snapshot& state, std::string_view experiment,
               const std::vector<meta_entry>& extra, std::string* why)
      : db_(db), state_(state), experiment_(experiment), extra_(extra), why_(why) {}

  int Write() {
    const bool written = WriteSchema() && WriteMeta() && WriteSets() && WriteUnits() &&
                         WriteLinks() && WriteParameters() && WritePatternLabels() &&
                         WriteChecksums();
    return written ? SQLITE_OK : code_;
  }

 private:
  // Notes a code; true when it is SQLITE_OK.
  bool Done(int code) {
    code_ = code;
    return code == SQLITE_OK;
  }
  bool Misuse(std::string text) {
    *why_ = std::move(text);
    return Done(SQLITE_MISUSE);
  }
  bool Prepare(const char* sql, statement& into) {
    return vorn::Prepare(db_, sql, into) || Done(sqlite3_errcode(db_));
  }

  bool WriteSchema() { return Done(sqlite3_exec(db_, state_schema, nullptr, nullptr, nullptr)); }

  bool PutText(const char* key, std::string_view value) {
    sqlite3_bind_text(meta_.Stmt, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_text(meta_.Stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    return Done(StepAndReset(meta_.Stmt));
  }
  bool PutInteger(const char* key, std::optional<int64_t> value) {
    sqlite3_bind_text(meta_.Stmt, 1, key, -1, SQLITE_STATIC);
    if (value) {
      sqlite3_bind_int64(meta_.Stmt, 2, *value);
    } else {
      sqlite3_bind_null(meta_.Stmt, 2);
    }
    return Done(StepAndReset(meta_.Stmt));
  }

  bool WriteMeta() {
    if (!Prepare("INSERT INTO meta(key, value) VALUES(?1, ?2)", meta_)) return false;
    std::optional<int64_t> seed;
    if (state_.Seed) seed = *state_.Seed;
    const bool format =
        PutText("format", state_format) && PutInteger("version", state_format_version) &&
        PutText("experiment", experiment_) && PutInteger("cycles", state_.Counters.Cycles) &&
        PutInteger("all_cycles", state_.Counters.AllCycles) &&
        PutInteger("random_state", state_.RandomState) && PutInteger("seed", seed) &&
        PutText("saved_at", IsoTimeNow()) && PutText("vorn_version", VORN_VERSION);
    if (!format) return false;
    for (const meta_entry& e : extra_) {
      if (IsFormatKey(e.Key) || e.Key.empty() || e.Key.size() > longest_name ||
          e.Value.size() > longest_name)
        return Misuse("The meta entry \"" + e.Key.substr(0, 40) +
                      "\" is not one a program may add");
      // A whole number is stored as one (INTEGER), as the format's own counts are.
      const std::optional<int64_t> number = WholeNumber(e.Value);
      if (!(number ? PutInteger(e.Key.c_str(), number) : PutText(e.Key.c_str(), e.Value)))
        return false;
    }
    return true;
  }

  bool WriteSets() {
    statement sets;
    if (!Prepare("INSERT INTO sets VALUES(?1, ?2, ?3, ?4, ?5)", sets)) return false;
    for (const set_state& s : state_.Sets) {
      sqlite3_bind_int(sets.Stmt, 1, s.Slot);
      sqlite3_bind_text(sets.Stmt, 2, s.Name.data(), static_cast<int>(s.Name.size()),
                        SQLITE_STATIC);
      sqlite3_bind_int(sets.Stmt, 3, s.Rows);
      sqlite3_bind_int(sets.Stmt, 4, s.Columns);
      sqlite3_bind_int(sets.Stmt, 5, s.SquareSize);
      if (!Done(StepAndReset(sets.Stmt))) return false;
    }
    return true;
  }

  bool WriteUnits() {
    statement units;
    if (!Prepare("INSERT INTO units VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", units)) return false;
    std::size_t u = 0;
    for (const set_state& s : state_.Sets) {
      const int32_t length = int32_t{s.Rows} * s.Columns;
      for (int32_t i = 0; i < length && u < state_.Units.size(); ++i, ++u) {
        const unit_state& kept = state_.Units[u];
        const std::string& name = state_.UnitNames[u];
        sqlite3_bind_int(units.Stmt, 1, s.Slot);
        sqlite3_bind_int(units.Stmt, 2, i);
        sqlite3_bind_text(units.Stmt, 3, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        BindFeature(units.Stmt, 4, kept.Output);
        BindFeature(units.Stmt, 5, kept.Netinput);
        BindFeature(units.Stmt, 6, kept.Free1);
        BindFeature(units.Stmt, 7, kept.Free2);
        BindFeature(units.Stmt, 8, kept.Free3);
        if (!Done(StepAndReset(units.Stmt))) return false;
      }
    }
    return true;
  }

  bool WriteLinks() {
    statement links;
    if (!Prepare("INSERT INTO links VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)", links))
      return false;
    int64_t seq = 0;
    for (const link_state& l : state_.Links) {
      int from_slot = 0, from_index = 0, to_slot = 0, to_index = 0;
      if (!EndOf(l.From, &from_slot, &from_index) || !EndOf(l.To, &to_slot, &to_index))
        return Misuse(Sentence("Link %lld joins a unit outside the registered sets",
                               static_cast<long long>(seq)));
      sqlite3_bind_int64(links.Stmt, 1, seq++);
      sqlite3_bind_int(links.Stmt, 2, from_slot);
      sqlite3_bind_int(links.Stmt, 3, from_index);
      sqlite3_bind_int(links.Stmt, 4, to_slot);
      sqlite3_bind_int(links.Stmt, 5, to_index);
      BindFeature(links.Stmt, 6, l.Weight);
      BindFeature(links.Stmt, 7, l.Free1);
      BindFeature(links.Stmt, 8, l.Free2);
      BindFeature(links.Stmt, 9, l.Free3);
      if (!Done(StepAndReset(links.Stmt))) return false;
    }
    return true;
  }

  // Two parameters of one name (which no experiment should install) keep the first one's value.
  bool WriteParameters() {
    statement parameters;
    if (!Prepare("INSERT OR IGNORE INTO parameters VALUES(?1, ?2)", parameters)) return false;
    for (const parameter_state& p : state_.Parameters) {
      sqlite3_bind_text(parameters.Stmt, 1, p.Name.data(), static_cast<int>(p.Name.size()),
                        SQLITE_STATIC);
      BindFeature(parameters.Stmt, 2, p.Value);
      if (!Done(StepAndReset(parameters.Stmt))) return false;
    }
    return true;
  }

  // The optional table, written only for a state that has labels.
  bool WriteChecksums() {
    const std::string digest = TablesDigest(db_, state_.PatternLabels.has_value());
    if (digest.empty()) return Done(sqlite3_errcode(db_));
    return PutText(checksums_key, digest);
  }

  bool WritePatternLabels() {
    if (!state_.PatternLabels) return true;
    if (!Done(sqlite3_exec(db_, pattern_labels_schema, nullptr, nullptr, nullptr))) return false;
    statement labels;
    if (!Prepare("INSERT INTO pattern_labels VALUES(?1, ?2)", labels)) return false;
    const std::vector<std::string>& kept = *state_.PatternLabels;
    for (std::size_t p = 0; p < kept.size() && p < max_pattern_labels; ++p) {
      // Up to a NUL, as the shell shows a label, and cut to the bound a reader holds it to.
      const std::string_view label = FirstBytes(
          std::string_view(kept[p]).substr(0, kept[p].find('\0')), max_pattern_label_bytes);
      sqlite3_bind_int64(labels.Stmt, 1, static_cast<int64_t>(p));
      sqlite3_bind_text(labels.Stmt, 2, label.data(), static_cast<int>(label.size()),
                        SQLITE_STATIC);
      if (!Done(StepAndReset(labels.Stmt))) return false;
    }
    return true;
  }

  sqlite3* db_;
  const network_snapshot& state_;
  std::string_view experiment_;
  const std::vector<meta_entry>& extra_;
  std::string* why_;
  statement meta_;  // the meta table's insert, for every key
  int code_ = SQLITE_OK;
};

// The directory part of `path` ("." for none) and the rest.
void SplitPath(const std::string& path, std::string* directory, std::string* name) {
  // Cuts at the last slash: "runs/a.state" gives "runs" and "a.state", and "/a.state" gives "/"
  // and "a.state". "runs/" gives an empty name, which SaveStateFile refuses.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *directory = ".";
    *name = path;
  } else {
    *directory = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

// Flushes a file or directory by name to the disk.
bool SyncPath(const std::string& path, int flags) {
  // fsync needs no write access, so callers open read-only. For a directory they add O_DIRECTORY,
  // which makes the open fail on anything else.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// ---------------------------------------------------------------------------------------------
// Reading.

// Makes an opened database safe for a file from elsewhere: nothing in it may run code of ours
// or reach beyond it, and no value may be huge.
bool Defend(sqlite3* db) {
  // sqlite3_db_config reports the resulting setting here; only its return code matters to us.
  int unused = 0;
  // Must run before the first query on the database. The tests stop at the first refusal and
  // ReadOpened then reads nothing. sqlite3_limit returns the former limit, negative for a kind it
  // does not know, hence the >= 0. With mmap_size 0 pages are read, not mapped, so a file cut
  // short while we read gives an error code instead of a signal.
  return sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &unused) == SQLITE_OK &&
         sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &unused) == SQLITE_OK &&
         sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &unused) == SQLITE_OK &&
         sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &unused) == SQLITE_OK &&
         sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &unused) == SQLITE_OK &&
         sqlite3_limit(db, SQLITE_LIMIT_LENGTH, longest_value) >= 0 &&
         sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0) >= 0 &&
         sqlite3_exec(db, "PRAGMA cell_size_check=ON; PRAGMA mmap_size=0;", nullptr, nullptr,
                      nullptr) == SQLITE_OK;
}

// Reads one database's tables into a state. Every method gives false with *why set.
class state_reader {
 public:
  state_reader(sqlite3* db, const network_shape& shape, network_snapshot& into,
               state_file_meta* meta, std::string* why)
      : db_(db), shape_(shape), into_(into), meta_(meta), why_(why) {}

  bool Read() {
    // The digests last, so that a file refused for what it holds says what, and one that would
    // pass is refused for values changed since it was saved.
    return CheckTables() && ReadMeta() && ReadSets() && ReadUnits() && ReadLinks() &&
           ReadParameters() && ReadPatternLabels() && StateFits(into_, shape_, why_) &&
           CheckDigests();
  }

 private:
  // Returns false so that a check can end in `return Fail(...)`. The first failure stops the read,
  // so its sentence is the one the caller sees.
  bool Fail(std::string text) {
    if (why_ != nullptr) *why_ = std::move(text);
    return false;
  }

  bool FailSql(int code) {
    // For these two codes Reason already gives a full sentence about the file; other reasons need
    // the words in front, as in "Cannot read it: Permission denied".
    return Fail(Sentence("%s%s",
                         code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? "" : "Cannot read it: ",
                         Reason(db_, code).c_str()));
  }

  bool Prepare(const char* sql, statement& into) {
    const int code = sqlite3_prepare_v2(db_, sql, -1, &into.Stmt, nullptr);
    return code == SQLITE_OK || FailSql(sqlite3_errcode(db_));
  }

  // Steps to the next row: 1 a row, 0 the end, -1 an error (said).
  int Next(sqlite3_stmt* stmt) {
    // The row loops end on 0 and on -1 alike, so each of them has to test the last value
    // afterwards; otherwise a read error would pass for the end of the table.
    const int code = sqlite3_step(stmt);
    if (code == SQLITE_ROW) return 1;
    if (code == SQLITE_DONE) return 0;
    FailSql(sqlite3_errcode(db_));
    return -1;
  }

  // The tables' contents against the digest saved with them, when there is one.
  bool CheckDigests() {
    if (checksums_.empty()) return true;
    const std::string now = TablesDigest(db_, has_labels_);
    if (now == checksums_) return true;
    for (const char* table : digested_tables) {
      const std::string word = std::string(table) + "=";
      const std::size_t a = checksums_.find(word), b = now.find(word);
      const auto value = [&](const std::string& text, std::size_t at) {
        return at == std::string::npos ? std::string() : text.substr(at, word.size() + 16);
      };
      if (value(checksums_, a) != value(now, b))
        return Fail(
            Sentence("Its table %s does not match its checksum: the file is damaged", table));
    }
    return Fail("Its checksums are damaged");
  }

  bool CheckTables() {
    // The required tables are looked up in the order of state_tables, and the first one absent is
    // named.
    for (const char* table : state_tables) {
      bool present = false;
      if (!CheckTable(table, &present)) return false;
      if (!present) return Fail(Sentence("It is not a VORN state file: it has no table %s", table));
    }
    // The labels may be absent, which is only noted for ReadPatternLabels. Something else under
    // that name is still refused.
    return CheckTable(pattern_labels_table, &has_labels_);
  }

  // Whether `table` is in the file (*present), and false when it is there as anything but a
  // plain table.
  bool CheckTable(const char* table, bool* present) {
    statement find;
    if (!Prepare("SELECT type, sql FROM sqlite_schema WHERE name = ?1", find)) return false;
    sqlite3_bind_text(find.Stmt, 1, table, -1, SQLITE_STATIC);
    const int row = Next(find.Stmt);
    if (row < 0) return false;
    *present = row == 1;
    // Absence is not an error at this level: *present is false and the caller decides.
    if (row == 0) return true;
    // Both pointers belong to SQLite and last until `find` is stepped again or finalised, so they
    // are used within this call only.
    const char* type = reinterpret_cast<const char*>(sqlite3_column_text(find.Stmt, 0));
    const char* sql = reinterpret_cast<const char*>(sqlite3_column_text(find.Stmt, 1));
    if (type == nullptr || std::strcmp(type, "table") != 0)
      return Fail(Sentence("It is not a VORN state file: its %s is a %s, not a table", table,
                           type != nullptr ? type : "thing"));
    // A virtual table also has the type "table", but its text begins with CREATE VIRTUAL TABLE.
    // Comparing the first 12 characters keeps it out, so that reading rows does not run a table
    // module.
    if (sql == nullptr || sqlite3_strnicmp(sql, "CREATE TABLE", 12) != 0)
      return Fail(Sentence("It is not a VORN state file: its %s is not a plain table", table));
    return true;
  }

  // A whole number in [lo, hi] from column `c`, or false with a sentence about `what`.
  // `what` gives the value's description (a callable), built only when the value is refused: a
  // row that passes costs no text.
  template <typename Describe>
  bool Integer(sqlite3_stmt* stmt, int c, int64_t lo, int64_t hi, Describe what, int64_t* value) {
    // The type is tested before the value is fetched, because SQLite would convert silently: the
    // text "12abc" would come out as 12 and 3.7 as 3.
    if (sqlite3_column_type(stmt, c) != SQLITE_INTEGER)
      return Fail(Sentence("%s is not a whole number", std::string(what()).c_str()));
    *value = sqlite3_column_int64(stmt, c);
    // Both bounds are allowed values. An empty range such as 0 to -1 refuses every number, which
    // the callers count on for a network without sets and for a set without units.
    if (*value < lo || *value > hi)
      return Fail(Sentence("%s is %lld, outside %lld to %lld", std::string(what()).c_str(),
                           static_cast<long long>(*value), static_cast<long long>(lo),
                           static_cast<long long>(hi)));
    return true;
  }

  // A feature from column `c`: a number, or NULL for NaN.
  template <typename Describe>
  bool Feature(sqlite3_stmt* stmt, int c, Describe what, float* value) {
    // A whole number is accepted too, since CheckTables looks at the kind of table but not at the
    // types its columns were declared with.
    switch (sqlite3_column_type(stmt, c)) {
      case SQLITE_NULL: *value = std::numeric_limits<float>::quiet_NaN(); return true;
      case SQLITE_INTEGER:
      case SQLITE_FLOAT: *value = ToFloat(sqlite3_column_double(stmt, c)); return true;
      default: return Fail(Sentence("%s is not a number", std::string(what()).c_str()));
    }
  }

  // A text from column `c` of at most `most` bytes and no NUL.
  template <typename Describe>
  bool Name(sqlite3_stmt* stmt, int c, Describe what, std::string* value,
            std::size_t most = longest_name) {
    if (sqlite3_column_type(stmt, c) != SQLITE_TEXT)
      return Fail(Sentence("%s is not a text", std::string(what()).c_str()));
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
    // Asked for after sqlite3_column_text, so that it counts the bytes of the UTF-8 text just
    // fetched.
    const std::size_t bytes = static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
    // A value of type TEXT gives a null pointer only when SQLite failed, for instance for want of
    // memory. An empty text is not null and passes as an empty name.
    if (text == nullptr) return FailSql(sqlite3_errcode(db_));
    // The NUL is looked for over the counted bytes, since SQLite can store one inside a text, and
    // printing the name would then stop short.
    if (bytes > most || std::memchr(text, '\0', bytes) != nullptr)
      return Fail(Sentence("%s is not a name (too long, or with a NUL in it)",
                           std::string(what()).c_str()));
    value->assign(text, bytes);
    return true;
  }

  bool ReadMeta() {
    statement rows;
    if (!Prepare("SELECT key, value FROM meta ORDER BY key", rows)) return false;
    std::optional<int64_t> version, cycles, all_cycles, random_state;
    bool has_format = false, format_ok = false, has_seed = false;
    std::optional<int64_t> seed;
    if (meta_ != nullptr) *meta_ = {};
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    constexpr int64_t most32 = std::numeric_limits<uint32_t>::max();
    int row;
    int count = 0;
    while ((row = Next(rows.Stmt)) == 1) {
      if (++count > 1000) return Fail("Its meta table has more than 1000 entries");
      const char* key = reinterpret_cast<const char*>(sqlite3_column_text(rows.Stmt, 0));
      if (key == nullptr) continue;
      const std::string_view k = key;
      int64_t value = 0;
      std::string text;
      if (k == checksums_key) {
        if (sqlite3_column_type(rows.Stmt, 1) == SQLITE_TEXT)
          checksums_ = reinterpret_cast<const char*>(sqlite3_column_text(rows.Stmt, 1));
      } else if (k == "format") {
        has_format = true;
        format_ok = sqlite3_column_type(rows.Stmt, 1) == SQLITE_TEXT &&
                    std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(rows.Stmt, 1)),
                                state_format) == 0;
      } else if (k == "version") {
        if (!Integer(rows.Stmt, 1, 0, most, Says("Its format version"), &value)) return false;
        version = value;
      } else if (k == "cycles") {
        if (!Integer(rows.Stmt, 1, 0, most, Says("Its cycle count"), &value)) return false;
        cycles = value;
      } else if (k == "all_cycles") {
        if (!Integer(rows.Stmt, 1, 0, most, Says("Its count of all cycles"), &value)) return false;
        all_cycles = value;
      } else if (k == "random_state") {
        if (!Integer(rows.Stmt, 1, 0, most32, Says("Its generator state"), &value)) return false;
        random_state = value;
      } else if (k == "seed") {
        has_seed = true;
        if (sqlite3_column_type(rows.Stmt, 1) != SQLITE_NULL) {
          if (!Integer(rows.Stmt, 1, 0, most32, Says("Its seed"), &value)) return false;
          seed = value;
        }
      } else if (meta_ != nullptr && !IsFormatKey(k)) {
        // A further entry: kept when it is a text that is a name, or a whole number (as its
        // decimal text), skipped otherwise.
        const int type = sqlite3_column_type(rows.Stmt, 1);
        const char* value_text = reinterpret_cast<const char*>(sqlite3_column_text(rows.Stmt, 1));
        const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(rows.Stmt, 1));
        if ((type == SQLITE_TEXT || type == SQLITE_INTEGER) && value_text != nullptr &&
            k.size() <= longest_name && bytes <= longest_name &&
            std::memchr(value_text, '\0', bytes) == nullptr)
          meta_->Extra.push_back({std::string(k), std::string(value_text, bytes)});
      } else if (meta_ != nullptr &&
                 (k == "experiment" || k == "saved_at" || k == "vorn_version")) {
        if (sqlite3_column_type(rows.Stmt, 1) == SQLITE_TEXT &&
            Name(
                rows.Stmt, 1, [&] { return "Its " + std::string(k); }, &text)) {
          (k == "experiment" ? meta_->Experiment
           : k == "saved_at" ? meta_->SavedAt
                             : meta_->VornVersion) = text;
        }
      }
    }
    if (row < 0) return false;
    if (!has_format || !format_ok)
      return Fail("It is not a VORN state file (its format is not vorn-state)");
    if (!version) return Fail("It names no format version");
    if (*version != state_format_version)
      return Fail(
          Sentence("It is a state of format version %lld; this VORN reads version %d%s",
                   static_cast<long long>(*version), state_format_version,
                   *version > state_format_version ? " (it was saved by a newer VORN)" : ""));
    if (!cycles || !all_cycles) return Fail("It has no cycle counts");
    if (!random_state) return Fail("It has no generator state");
    (void)has_seed;
    into_.Counters = {*cycles, *all_cycles};
    into_.RandomState = static_cast<uint32_t>(*random_state);
    into_.Seed.reset();
    if (seed) into_.Seed = static_cast<uint32_t>(*seed);
    return true;
  }

  bool ReadSets() {
    statement rows;
    if (!Prepare("SELECT slot, name, rows, columns, square_size FROM sets", rows)) return false;
    into_.Sets.clear();
    bool seen[max_sets] = {};
    set_state read;
    std::vector<set_state> sets(max_sets);
    std::size_t count = 0;
    int row;
    while ((row = Next(rows.Stmt)) == 1) {
      int64_t slot = 0, rows_ = 0, columns = 0, square = 0;
      if (!Integer(rows.Stmt, 0, 0, max_sets - 1, Says("A set's slot"), &slot)) return false;
      auto which = [&](const char* what) {
        return [=] { return Sentence("Set %d's %s", static_cast<int>(slot), what); };
      };
      if (seen[slot]) return Fail(Sentence("It has set %d twice", static_cast<int>(slot)));
      seen[slot] = true;
      if (!Name(rows.Stmt, 1, which("name"), &read.Name) ||
          !Integer(rows.Stmt, 2, 0, max_set_length, which("row count"), &rows_) ||
          !Integer(rows.Stmt, 3, 0, max_set_length, which("column count"), &columns) ||
          // A huge square would make a huge window.
          !Integer(rows.Stmt, 4, min_square_size, max_square_size, which("square size"), &square))
        return false;
      if (rows_ * columns > max_set_length)
        return Fail(
            Sentence("Set %d has more than %d units", static_cast<int>(slot), max_set_length));
      read.Slot = static_cast<int16_t>(slot);
      read.Rows = static_cast<int16_t>(rows_);
      read.Columns = static_cast<int16_t>(columns);
      read.SquareSize = static_cast<int16_t>(square);
      sets[slot] = read;
      ++count;
    }
    if (row < 0) return false;
    for (std::size_t slot = 0; slot < count; ++slot) {
      if (!seen[slot]) return Fail(Sentence("It has no set %d", static_cast<int>(slot)));
    }
    sets.resize(count);
    into_.Sets = std::move(sets);
    return SetsFit(into_.Sets, shape_, why_);
  }

  bool ReadUnits() {
    // Where each set's units begin in Units; the sets are the network's (its shape's).
    first_.assign(into_.Sets.size() + 1, 0);
    for (std::size_t s = 0; s < into_.Sets.size(); ++s)
      first_[s + 1] = first_[s] + static_cast<int32_t>(shape_.Sets[s].Members.size());
    const std::size_t units = static_cast<std::size_t>(first_.back());
    into_.Units.resize(units);
    into_.UnitNames.resize(units);
    std::vector<bool> seen(units, false);

    statement rows;
    if (!Prepare("SELECT set_slot, idx, name, output, netinput, free1, free2, free3 FROM units",
                 rows))
      return false;
    int row;
    while ((row = Next(rows.Stmt)) == 1) {
      int64_t slot = 0, index = 0;
      if (!Integer(rows.Stmt, 0, 0, static_cast<int64_t>(into_.Sets.size()) - 1,
                   Says("A unit's set slot"), &slot))
        return false;
      const auto length = static_cast<int64_t>(shape_.Sets[slot].Members.size());
      if (!Integer(
              rows.Stmt, 1, 0, length - 1,
              [&] { return Sentence("A unit's index in set %d", int(slot)); }, &index))
        return false;
      const std::size_t u = static_cast<std::size_t>(first_[slot] + index);
      auto which = [&](const char* what) {
        return [=] { return Sentence("Unit %d of set %d's %s", int(index), int(slot), what); };
      };
      if (seen[u]) return Fail(Sentence("It has unit %d of set %d twice", int(index), int(slot)));
      seen[u] = true;
      unit_state& kept = into_.Units[u];
      if (!Name(rows.Stmt, 2, which("name"), &into_.UnitNames[u]) ||
          !Feature(rows.Stmt, 3, which("output"), &kept.Output) ||
          !Feature(rows.Stmt, 4, which("netinput"), &kept.Netinput) ||
          !Feature(rows.Stmt, 5, which("free1"), &kept.Free1) ||
          !Feature(rows.Stmt, 6, which("free2"), &kept.Free2) ||
          !Feature(rows.Stmt, 7, which("free3"), &kept.Free3))
        return false;
    }
    if (row < 0) return false;
    for (std::size_t s = 0; s < into_.Sets.size(); ++s) {
      for (int32_t i = first_[s]; i < first_[s + 1]; ++i) {
        if (!seen[static_cast<std::size_t>(i)])
          return Fail(Sentence("It has no unit %d of set %d", int(i - first_[s]), int(s)));
      }
    }
    return true;
  }

  // The running network's unit at (slot, index) from columns c and c + 1.
  bool End(sqlite3_stmt* stmt, int c, int64_t seq, const char* side, unit** u) {
    int64_t slot = 0, index = 0;
    auto which = [&] { return Sentence("Link %lld's %s", static_cast<long long>(seq), side); };
    if (!Integer(
            stmt, c, 0, static_cast<int64_t>(into_.Sets.size()) - 1,
            [&] { return which() + " set"; }, &slot))
      return false;
    if (!Integer(
            stmt, c + 1, 0, static_cast<int64_t>(shape_.Sets[slot].Members.size()) - 1,
            [&] { return which() + Sentence(" unit in set %d", int(slot)); }, &index))
      return false;
    *u = shape_.Sets[slot].Members[index];
    if (*u == nullptr) return Fail(which() + " unit was never made");
    return true;
  }

  bool ReadLinks() {
    const std::size_t most = shape_.Links.size() + max_grown_links;
    statement rows;
    if (!Prepare("SELECT seq, from_slot, from_idx, to_slot, to_idx, weight, free1, free2, free3 "
                 "FROM links ORDER BY seq",
                 rows))
      return false;
    into_.Links.clear();
    int row;
    link_state kept;
    while ((row = Next(rows.Stmt)) == 1) {
      const int64_t seq = static_cast<int64_t>(into_.Links.size());
      if (into_.Links.size() >= most)
        return Fail(Sentence("It has more than %zu links; this experiment has %zu", most - 1,
                             shape_.Links.size()));
      if (sqlite3_column_type(rows.Stmt, 0) != SQLITE_INTEGER ||
          sqlite3_column_int64(rows.Stmt, 0) != seq)
        return Fail(Sentence("Its links are not numbered 0, 1, 2, ...: link %lld is missing",
                             static_cast<long long>(seq)));
      auto which = [&](const char* what) {
        return [=] { return Sentence("Link %lld's %s", static_cast<long long>(seq), what); };
      };
      if (!End(rows.Stmt, 1, seq, "from", &kept.From) || !End(rows.Stmt, 3, seq, "to", &kept.To) ||
          !Feature(rows.Stmt, 5, which("weight"), &kept.Weight) ||
          !Feature(rows.Stmt, 6, which("free1"), &kept.Free1) ||
          !Feature(rows.Stmt, 7, which("free2"), &kept.Free2) ||
          !Feature(rows.Stmt, 8, which("free3"), &kept.Free3))
        return false;
      into_.Links.push_back(kept);
    }
    return row == 0;
  }

  bool ReadParameters() {
    statement rows;
    // The order of the rows is left open; parameters are matched to the network's by name, not by
    // place.
    if (!Prepare("SELECT name, value FROM parameters", rows)) return false;
    into_.Parameters.clear();
    int row;
    parameter_state kept;
    while ((row = Next(rows.Stmt)) == 1) {
      if (into_.Parameters.size() >= static_cast<std::size_t>(parameter_slots))
        return Fail(Sentence("It has more than %d parameters", parameter_slots));
      // The name is read first because the description of the value quotes it.
      if (!Name(rows.Stmt, 0, Says("A parameter's name"), &kept.Name) ||
          !Feature(
              rows.Stmt, 1, [&] { return "Parameter " + kept.Name + "'s value"; }, &kept.Value))
        return false;
      // Compared with all earlier ones. The limit above keeps this short, and two values for one
      // name would leave it open which to restore.
      for (const parameter_state& p : into_.Parameters) {
        if (p.Name == kept.Name) return Fail("It has parameter " + kept.Name + " twice");
      }
      into_.Parameters.push_back(kept);
    }
    return row == 0;
  }

  bool ReadPatternLabels() {
    // Removes labels left in `into` by an earlier read, so they are not taken for this file's.
    if (!has_labels_) {
      into_.PatternLabels.reset();
      return true;
    }
    statement rows;
    if (!Prepare("SELECT idx, label FROM pattern_labels ORDER BY idx", rows)) return false;
    // A list that is already there is emptied and reused instead of replaced, which keeps its
    // storage.
    if (!into_.PatternLabels) into_.PatternLabels.emplace();
    std::vector<std::string>& labels = *into_.PatternLabels;
    labels.clear();
    int row;
    while ((row = Next(rows.Stmt)) == 1) {
      const std::size_t p = labels.size();
      if (p >= max_pattern_labels)
        return Fail(Sentence("It has more than %zu pattern labels", max_pattern_labels));
      if (sqlite3_column_type(rows.Stmt, 0) != SQLITE_INTEGER ||
          sqlite3_column_int64(rows.Stmt, 0) != static_cast<int64_t>(p))
        return Fail(
            Sentence("Its pattern labels are not numbered 0, 1, 2, ...: label %zu is missing", p));
      // Added before it is filled, which also moves labels.size() on, so p was taken first and
      // stays this row's number.
      std::string& label = labels.emplace_back();
      if (!Name(
              rows.Stmt, 1, [&] { return Sentence("Pattern %zu's label", p); }, &label,
              max_pattern_label_bytes))
        return false;
    }
    return row == 0;
  }

  sqlite3* db_;
  const network_shape& shape_;
  network_snapshot& into_;
  state_file_meta* meta_;
  std::string* why_;
  std::vector<int32_t> first_;
  bool has_labels_ = false;
  std::string checksums_;  // the meta table's digest of the tables, "" for none
};

bool ReadOpened(sqlite3* db, const network_shape& shape, network_snapshot& into,
                state_file_meta* meta, std::string* why) {
  if (!Defend(db)) {
    if (why != nullptr) *why = "SQLite refused the safe settings for a file from elsewhere";
    return false;
  }
  // One read transaction, so the tables are read as one consistent whole.
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (why != nullptr) *why = Reason(db, sqlite3_errcode(db));
    return false;
  }
  const bool read = state_reader(db, shape, into, meta, why).Read();
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return read;
}

}  // namespace

namespace {

// A save's own temporary file, held open and locked (flock) while the save goes on, so that a
// later save beside it can tell a live one from one a killed save left.
struct held_file {
  int Fd;
  ~held_file() { ::close(Fd); }
};

// Removes what killed saves of `name` left in `directory`: its temporary files
// (".NAME.saving-XXXXXX") that no save holds locked.
void RemoveStaleSaves(const std::string& directory, const std::string& name) {
  const std::string prefix = "." + name + ".saving-";
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view found = entry->d_name;
    if (found.size() != prefix.size() + 6 || !found.starts_with(prefix)) continue;
    const int fd = ::openat(::dirfd(dir), entry->d_name,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

bool SaveStateFile(const std::string& path, const network_snapshot& state,
                   std::string_view experiment, std::string* why,
                   const std::vector<meta_entry>& extra) {
  auto fail = [&](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  if (path.empty()) return fail("No file name was given");
  // A device, a pipe or a link that leads to neither is never replaced by a plain file; a link
  // to a file stays a link, and the file it leads to is replaced.
  std::string directory, name;
  SplitPath(path, &directory, &name);
  if (name.empty()) return fail(Sentence("%s names a directory, not a file", path.c_str()));
  const std::string target = SaveTargetOf(path);
  if (target.empty())
    return fail(Sentence("Cannot replace %s: it is no regular file", path.c_str()));
  SplitPath(target, &directory, &name);

  // The new file beside the target, so that the rename cannot cross file systems.
  RemoveStaleSaves(directory, name);
  std::string temporary = directory + "/." + name + ".saving-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0)
    return fail(Sentence("Cannot write in %s: %s", directory.c_str(), std::strerror(errno)));
  const held_file hold{fd};
  ::flock(fd, LOCK_EX);
  // The file gets the mode a new file gets, or the mode of the file it replaces.
  struct stat old {};
  mode_t mode = 0;
  if (::stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);

  auto give_up = [&](std::string text) {
    ::unlink(temporary.c_str());
    return fail(std::move(text));
  };

  std::string reason;
  {
    database db;
    int code = sqlite3_open_v2(temporary.c_str(), &db.Db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    // Written once and flushed by us below: no journal, no sync of SQLite's own.
    if (code == SQLITE_OK)
      code = sqlite3_exec(db.Db,
                          "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                          "PRAGMA cache_size=-65536; PRAGMA application_id=1448038990; BEGIN;",
                          nullptr, nullptr, nullptr);
    static_assert(application_id == 1448038990);
    if (code == SQLITE_OK) code = state_writer(db.Db, state, experiment, extra, &reason).Write();
    if (code == SQLITE_OK) code = sqlite3_exec(db.Db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
      if (reason.empty()) reason = Reason(db.Db, code);
      return give_up(Sentence("Cannot write %s: %s", path.c_str(), reason.c_str()));
    }
    code = sqlite3_close(db.Db);
    db.Db = nullptr;
    if (code != SQLITE_OK)
      return give_up(Sentence("Cannot write %s: %s", path.c_str(), sqlite3_errstr(code)));
  }
  if (!SyncPath(temporary, O_RDONLY))
    return give_up(Sentence("Cannot write %s: %s", path.c_str(), std::strerror(errno)));
  if (::rename(temporary.c_str(), target.c_str()) != 0)
    return give_up(Sentence("Cannot replace %s: %s", path.c_str(), std::strerror(errno)));
  // The rename itself reaches the disk with the directory.
  SyncPath(directory, O_RDONLY | O_DIRECTORY);
  return true;
}

namespace {

// Whether another program's SQLite is writing the file: a write lock on its lock bytes (from the
// pending byte on: reserved and shared), which a reader's read lock would conflict with.
bool WriterHoldsLock(int fd) {
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0x40000000;
  probe.l_len = 512;
  return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// How long a load waits for a writer to finish before it says the file is busy.
constexpr auto writer_wait = std::chrono::seconds(2);

}  // namespace

sqlite3* OpenStateFileForReading(const std::string& path, std::string* why) {
  auto fail = [&](std::string text) -> sqlite3* {
    if (why != nullptr) *why = std::move(text);
    return nullptr;
  };
  // Opened once, as a plain file only (a pipe or a device could keep the open waiting for ever);
  // SQLite then reads the very file opened, through the descriptor, whatever takes the name
  // meanwhile.
  const int fd = OpenRegular(path.c_str(), file_access::reading);
  if (fd < 0) return fail(errno == ENODEV ? "It is not a plain file" : std::strerror(errno));
  struct closer {
    int Fd;
    ~closer() { ::close(Fd); }
  } const close_at_end{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(std::strerror(errno));
  if (info.st_size == 0) return fail("It is empty, not a VORN state file");
  const auto deadline = std::chrono::steady_clock::now() + writer_wait;
  while (WriterHoldsLock(fd)) {
    if (std::chrono::steady_clock::now() > deadline)
      return fail("It is busy: another program is writing it");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Immutable and read-only: no journal or WAL file is read or made beside it, no lock taken.
  const std::string uri = "file:/proc/self/fd/" + std::to_string(fd) + "?immutable=1&mode=ro";
  database db;
  const int code =
      sqlite3_open_v2(uri.c_str(), &db.Db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (code != SQLITE_OK) return fail(Reason(db.Db, code));
  if (!Defend(db.Db)) return fail("SQLite refused the safe settings for a file from elsewhere");
  return std::exchange(db.Db, nullptr);
}

bool ReadStateFile(const std::string& path, const network_shape& shape, network_snapshot& into,
                   state_file_meta* meta, std::string* why) {
  database db;
  db.Db = OpenStateFileForReading(path, why);
  return db.Db != nullptr && ReadOpened(db.Db, shape, into, meta, why);
}

bool ReadStateFile(const std::string& path, network_snapshot& into, state_file_meta* meta,
                   std::string* why) {
  network_shape shape;
  CaptureShape(shape);
  return ReadStateFile(path, shape, into, meta, why);
}

bool ReadStateBytes(const void* data, std::size_t size, network_snapshot& into,
                    state_file_meta* meta, std::string* why) {
  auto fail = [&](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  if (size == 0) return fail("It is empty, not a VORN state file");
  database db;
  if (sqlite3_open_v2(":memory:", &db.Db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return fail("There is no memory to read it");
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(size));
  if (copy == nullptr) return fail("There is no memory to read it");
  std::memcpy(copy, data, size);
  const int code = sqlite3_deserialize(
      db.Db, "main", copy, static_cast<sqlite3_int64>(size), static_cast<sqlite3_int64>(size),
      SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
  if (code != SQLITE_OK) return fail(Reason(db.Db, code));
  network_shape shape;
  CaptureShape(shape);
  return ReadOpened(db.Db, shape, into, meta, why);
}

// The file is read into a state of its own, so a failed read changes nothing in the network.
// *counters is written only after a successful restore; notes, why and counters may each be null.
bool LoadStateFile(const std::string& path, session_counters* counters,
                   std::vector<std::string>* notes, std::string* why) {
  network_snapshot state;
  if (!ReadStateFile(path, state, nullptr, why)) return false;
  if (!RestoreState(state, notes, why)) return false;
  if (counters != nullptr) *counters = state.Counters;
  return true;
}

}  // namespace vorn
