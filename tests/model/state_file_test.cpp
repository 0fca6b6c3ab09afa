// State files: what is saved comes back bit for bit; an independent reader (Python's sqlite3)
// finds the documented tables; a file from elsewhere that is wrong in any way is refused with a
// sentence and changes nothing; and a save that fails leaves the earlier file as it was.
#include "model/state_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "state_test.h"

namespace vorn {
namespace {

// The bits a saved state comes back with: SQLite keeps a whole-numbered REAL as an integer, so
// -0 comes back as 0 (the one value a file does not keep to the bit).
std::vector<uint32_t> AsSaved(std::vector<uint32_t> bits) {
  for (uint32_t& b : bits) {
    if (b == 0x80000000u) b = 0;
  }
  return bits;
}

// A directory of its own for each test, removed with everything in it.
class StateFileTest : public StateFixture {
 protected:
  void SetUp() override {
    StateFixture::SetUp();
    char pattern[] = "/tmp/vorn-state-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
    std::system(("chmod -R u+w '" + dir_ + "' 2>/dev/null; rm -rf '" + dir_ + "'").c_str());
    StateFixture::TearDown();
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs SQL on a file (read-write, no defences: this is the test making a bad file).
  static void Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(code, SQLITE_OK) << (error != nullptr ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
  }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // The small network saved with odd values, its state as bits.
  std::vector<uint32_t> SaveSmallNetwork(const std::string& path) {
    BuildSmallNetwork();
    PutOddValues();
    network_snapshot taken;
    CaptureState({12, 345}, taken);
    std::string why;
    EXPECT_TRUE(SaveStateFile(path, taken, "Test bench", &why)) << why;
    return AsSaved(Bits(taken));
  }

  // Only files left in the directory (no temporary file of a save).
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    FILE* ls = ::popen(("ls -A '" + dir_ + "'").c_str(), "r");
    char line[512];
    while (std::fgets(line, sizeof line, ls) != nullptr) names.emplace_back(line);
    ::pclose(ls);
    return names;
  }

  std::string dir_;
  std::string mounted_;
};

TEST_F(StateFileTest, WhatIsSavedIsLoadedBitForBit) {
  const std::string path = Path("net.vorn");
  SetSeed(77u);
  const std::vector<uint32_t> saved = SaveSmallNetwork(path);
  ScrambleEverything();

  network_snapshot read;
  state_file_meta meta;
  std::string why;
  ASSERT_TRUE(ReadStateFile(path, read, &meta, &why)) << why;
  EXPECT_EQ(Bits(read), saved);
  EXPECT_EQ(read.Counters.Cycles, 12);
  EXPECT_EQ(read.Counters.AllCycles, 345);
  EXPECT_EQ(read.Seed, 77u);
  EXPECT_EQ(meta.Experiment, "Test bench");
  EXPECT_EQ(meta.SavedAt.size(), 20u);  // 2025-01-31T09:30:00Z
  EXPECT_EQ(meta.SavedAt.back(), 'Z');

  session_counters counters;
  std::vector<std::string> notes;
  ASSERT_TRUE(LoadStateFile(path, &counters, &notes, &why)) << why;
  EXPECT_EQ(Bits(Captured()), saved);
  EXPECT_EQ(counters.AllCycles, 345);
  EXPECT_TRUE(notes.empty());
}

// A program's own meta entries come back as written, in key order; one that would stand for a
// format key is refused and leaves no file.
TEST_F(StateFileTest, FurtherMetaEntriesComeBackAndFormatKeysAreRefused) {
  BuildSmallNetwork();
  network_snapshot taken;
  CaptureState({1, 2}, taken);
  const std::string path = Path("meta.vorn");
  std::string why;
  ASSERT_TRUE(SaveStateFile(path, taken, "Test bench", &why,
                            {{"run.recording.1.rows", "120"}, {"run.cycles", "4000"}}))
      << why;
  // Whole numbers are stored as INTEGER and come back as their text; entries that are neither
  // text nor whole numbers are skipped by the reader, as is everything it does not know.
  Sql(path, "INSERT INTO meta VALUES('run.number', 7.5)");
  network_snapshot read;
  state_file_meta meta;
  ASSERT_TRUE(ReadStateFile(path, read, &meta, &why)) << why;
  ASSERT_EQ(meta.Extra.size(), 2u);
  EXPECT_EQ(meta.Extra[0].Key, "run.cycles");
  EXPECT_EQ(meta.Extra[1].Value, "120");
  ASSERT_NE(meta.Find("run.recording.1.rows"), nullptr);
  EXPECT_EQ(*meta.Find("run.recording.1.rows"), "120");
  EXPECT_EQ(meta.Find("run.number"), nullptr);
  EXPECT_EQ(read.Counters.AllCycles, 2);

  for (const char* key : {"all_cycles", "seed", ""}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(SaveStateFile(Path("refused.vorn"), taken, "Test bench", &why, {{key, "9"}}));
    EXPECT_NE(why.find("meta entry"), std::string::npos) << why;
  }
  EXPECT_EQ(Listing().size(), 1u);
}

TEST_F(StateFileTest, PythonsSqliteReadsTheDocumentedTables) {
  const std::string path = Path("net.vorn");
  SaveSmallNetwork(path);
  // The reader prints what it finds; the values are those PutOddValues puts in the first places.
  const std::string script = std::string(VORN_SOURCE_DIR) + "/tests/model/read_state.py";
  FILE* python = ::popen(("python3 '" + script + "' '" + path + "'").c_str(), "r");
  ASSERT_NE(python, nullptr);
  std::string out;
  char line[512];
  while (std::fgets(line, sizeof line, python) != nullptr) out += line;
  ASSERT_EQ(::pclose(python), 0) << out;
  EXPECT_EQ(out,
            "format vorn-state version 1 cycles 12 all_cycles 345 seed None\n"
            "sets [(0, 'Input', 1, 4, 15), (1, 'Hidden', 2, 3, 9)]\n"
            "unit 0 0 alpha None inf -inf 0.0 1.401298464324817e-45\n"
            "unit 0 1 beta 3.4028234663852886e+38 0.10000000149011612 0.3333333432674408 None "
            "inf\n"
            "links 24 first (0, 0, 0, 1, 0) last (23, 0, 3, 1, 5)\n"
            "parameters [('rate', None), ('width', 2.5)]\n");
}

// Pattern labels are a table of their own, which a file may lack: a label comes back as saved, one
// with a NUL up to it, one too long cut to a whole character; Python's sqlite3 finds the table.
TEST_F(StateFileTest, PatternLabelsAreATableOfTheirOwn) {
  const std::string path = Path("labelled.vorn");
  BuildSmallNetwork();
  network_snapshot taken;
  CaptureState({}, taken);
  std::string long_label = "xx";  // then 150 'é', which byte 255 would cut in half
  for (int i = 0; i < 150; ++i) long_label += "\xC3\xA9";
  taken.PatternLabels = std::vector<std::string>{"north", "", std::string("a\0b", 3),
                                                 "\xC3\xA9t\xC3\xA9", long_label};
  std::string why;
  ASSERT_TRUE(SaveStateFile(path, taken, "Labels", &why)) << why;

  network_snapshot read;
  ASSERT_TRUE(ReadStateFile(path, read, nullptr, &why)) << why;
  ASSERT_TRUE(read.PatternLabels.has_value());
  const std::vector<std::string> expected = {"north", "", "a", "\xC3\xA9t\xC3\xA9",
                                             long_label.substr(0, 254)};
  EXPECT_EQ(*read.PatternLabels, expected);

  const std::string script = std::string(VORN_SOURCE_DIR) + "/tests/model/read_state.py";
  FILE* python = ::popen(("python3 '" + script + "' '" + path + "' labels").c_str(), "r");
  ASSERT_NE(python, nullptr);
  std::string out;
  char line[1024];
  while (std::fgets(line, sizeof line, python) != nullptr) out += line;
  ASSERT_EQ(::pclose(python), 0) << out;
  EXPECT_EQ(out,
            "labels 5 [(0, 'north'), (1, ''), (2, 'a'), (3, '\xC3\xA9t\xC3\xA9')] longest 254\n");

  // Without the table (a file of an earlier VORN, which kept no checksums either, or of an
  // experiment without patterns) the state loads and has no labels; a state without labels is
  // saved without the table.
  Sql(path, "DROP TABLE pattern_labels; DELETE FROM meta WHERE key = 'checksums'");
  ASSERT_TRUE(ReadStateFile(path, read, nullptr, &why)) << why;
  EXPECT_FALSE(read.PatternLabels.has_value());
  ASSERT_TRUE(SaveStateFile(path, read, "Labels", &why)) << why;
  ASSERT_TRUE(ReadStateFile(path, read, nullptr, &why)) << why;
  EXPECT_FALSE(read.PatternLabels.has_value());
}

// A saved file spoilt by SQL, or replaced by bytes, and the start of what loading it must say.
struct bad_file {
  const char* Name;
  const char* Sql;    // run on a good file; null: Bytes replace the file
  const char* Bytes;  // the whole file when Sql is null; "<half>": the good file's first half
  const char* Why;
};

const bad_file bad_files[] = {
    {"text", nullptr, "mouth beak hair\n", "It is not a VORN state file (not an SQLite database)"},
    {"empty", nullptr, "", "It is empty, not a VORN state file"},
    {"truncated", nullptr, "<half>", "The file is damaged"},
    {"another database", "DROP TABLE links", nullptr,
     "It is not a VORN state file: it has no table links"},
    {"wrong format", "UPDATE meta SET value = 'csv' WHERE key = 'format'", nullptr,
     "It is not a VORN state file (its format is not vorn-state)"},
    {"newer version", "UPDATE meta SET value = 2 WHERE key = 'version'", nullptr,
     "It is a state of format version 2; this VORN reads version 1 (it was saved by a newer VORN)"},
    {"a view for a table", "ALTER TABLE units RENAME TO u; CREATE VIEW units AS SELECT * FROM u",
     nullptr, "It is not a VORN state file: its units is a view, not a table"},
    {"generator state too large", "UPDATE meta SET value = 4294967296 WHERE key = 'random_state'",
     nullptr, "Its generator state is 4294967296, outside 0 to 4294967295"},
    {"negative count", "UPDATE meta SET value = -1 WHERE key = 'all_cycles'", nullptr,
     "Its count of all cycles is -1, outside"},
    {"a set of another shape", "UPDATE sets SET columns = 4 WHERE slot = 1", nullptr,
     "The state's set 1 is Hidden 2 \u00d7 4; this experiment's is Hidden 2 \u00d7 3"},
    {"a set too few", "DELETE FROM sets WHERE slot = 1", nullptr,
     "The state has 1 sets; this experiment has 2"},
    {"a set slot far off", "UPDATE sets SET slot = 1000000 WHERE slot = 1", nullptr,
     "A set's slot is 1000000, outside 0 to 29"},
    {"a unit missing", "DELETE FROM units WHERE set_slot = 1 AND idx = 5", nullptr,
     "It has no unit 5 of set 1"},
    {"a unit past its set", "UPDATE units SET idx = 6 WHERE set_slot = 1 AND idx = 5", nullptr,
     "A unit's index in set 1 is 6, outside 0 to 5"},
    {"a feature that is text", "UPDATE units SET netinput = 'x' WHERE idx = 2", nullptr,
     "Unit 2 of set 0's netinput is not a number"},
    {"a link to a unit that does not exist", "UPDATE links SET to_idx = 99 WHERE seq = 7", nullptr,
     "Link 7's to unit in set 1 is 99, outside 0 to 5"},
    {"a link numbered twice", "UPDATE links SET seq = 100 WHERE seq = 3", nullptr,
     "Its links are not numbered 0, 1, 2, ...: link 3 is missing"},
    {"links in another order", "UPDATE links SET from_idx = 3 - from_idx WHERE seq < 4", nullptr,
     "The state's link 0 goes from Input 3 to Hidden 0; this experiment's goes from Input 0 to "
     "Hidden 0"},
    {"a link too few", "DELETE FROM links WHERE seq = 23", nullptr,
     "The state has 23 links; this experiment has 24 already"},
    {"a parameter twice",
     "CREATE TABLE p2(name TEXT, value REAL); INSERT INTO p2 SELECT * FROM parameters; "
     "INSERT INTO p2 VALUES('rate', 1); DROP TABLE parameters; ALTER TABLE p2 RENAME TO parameters",
     nullptr, "It has parameter rate twice"},
    {"a name with a NUL", "UPDATE units SET name = CAST(x'610062' AS TEXT) WHERE idx = 0", nullptr,
     "Unit 0 of set 0's name is not a name"},
    {"a huge name", "UPDATE units SET name = printf('%.100000c', 'a') WHERE idx = 0", nullptr,
     "Cannot read it: string or blob too big"},
    {"a million units",
     "CREATE TABLE u2 AS SELECT * FROM units; DROP TABLE units; ALTER TABLE u2 RENAME TO units; "
     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
     "INSERT INTO units SELECT 1, i, '', 0, 0, 0, 0, 0 FROM n",
     nullptr, "It has unit 0 of set 1 twice"},
    {"a pattern label with a NUL",
     "CREATE TABLE pattern_labels(idx INTEGER PRIMARY KEY, label TEXT); "
     "INSERT INTO pattern_labels VALUES(0, 'a'), (1, CAST(x'610062' AS TEXT))",
     nullptr, "Pattern 1's label is not a name (too long, or with a NUL in it)"},
    {"a long pattern label",
     "CREATE TABLE pattern_labels(idx INTEGER PRIMARY KEY, label TEXT); "
     "INSERT INTO pattern_labels VALUES(0, printf('%.256c', 'a'))",
     nullptr, "Pattern 0's label is not a name"},
    {"a huge pattern label",
     "CREATE TABLE pattern_labels(idx INTEGER PRIMARY KEY, label TEXT); "
     "INSERT INTO pattern_labels VALUES(0, printf('%.100000c', 'a'))",
     nullptr, "Cannot read it: string or blob too big"},
    {"a pattern label that is bytes",
     "CREATE TABLE pattern_labels(idx INTEGER PRIMARY KEY, label TEXT); "
     "INSERT INTO pattern_labels VALUES(0, x'61')",
     nullptr, "Pattern 0's label is not a text"},
    {"pattern labels with a gap",
     "CREATE TABLE pattern_labels(idx INTEGER PRIMARY KEY, label TEXT); "
     "INSERT INTO pattern_labels VALUES(0, 'a'), (2, 'c')",
     nullptr, "Its pattern labels are not numbered 0, 1, 2, ...: label 1 is missing"},
    {"too many pattern labels",
     "CREATE TABLE pattern_labels(idx INTEGER PRIMARY KEY, label TEXT); "
     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
     "INSERT INTO pattern_labels SELECT i, '' FROM n",
     nullptr, "It has more than 32767 pattern labels"},
    {"pattern labels as a view", "CREATE VIEW pattern_labels AS SELECT 0 AS idx, 'a' AS label",
     nullptr, "It is not a VORN state file: its pattern_labels is a view, not a table"},
};

TEST_F(StateFileTest, ABadFileIsRefusedWithAReasonAndChangesNothing) {
  const std::string good = Path("good.vorn");
  SaveSmallNetwork(good);
  const std::string good_bytes = Contents(good);
  ScrambleEverything();
  const std::vector<uint32_t> now = Bits(Captured());
  for (const bad_file& bad : bad_files) {
    SCOPED_TRACE(bad.Name);
    const std::string path = Path("bad.vorn");
    if (bad.Sql != nullptr) {
      Write(path, good_bytes);
      Sql(path, bad.Sql);
    } else if (std::string(bad.Bytes) == "<half>") {
      Write(path, good_bytes.substr(0, good_bytes.size() / 2));
    } else {
      Write(path, bad.Bytes);
    }
    std::string why;
    EXPECT_FALSE(LoadStateFile(path, nullptr, nullptr, &why));
    EXPECT_EQ(why.substr(0, std::string(bad.Why).size()), bad.Why) << why;
    EXPECT_EQ(Bits(Captured()), now);
    // The same bytes through memory, as the fuzz target reads them.
    const std::string bytes = Contents(path);
    network_snapshot read;
    EXPECT_FALSE(ReadStateBytes(bytes.data(), bytes.size(), read, nullptr, &why));
  }
}

TEST_F(StateFileTest, WhatIsNoPlainFileIsRefusedWithoutWaiting) {
  BuildSmallNetwork();
  const std::string fifo = Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string why;
  EXPECT_FALSE(LoadStateFile(fifo, nullptr, nullptr, &why));
  EXPECT_EQ(why, "It is not a plain file");
  EXPECT_FALSE(LoadStateFile(dir_, nullptr, nullptr, &why));
  EXPECT_EQ(why, "It is not a plain file");
  EXPECT_FALSE(LoadStateFile(Path("none.vorn"), nullptr, nullptr, &why));
  EXPECT_EQ(why, "No such file or directory");
}

TEST_F(StateFileTest, AFileFromAnotherProgramWithMoreLinksMakesThem) {
  // A program whose run grew a link: the file holds it, and a fresh start makes it again.
  const std::string path = Path("grown.vorn");
  BuildSmallNetwork();
  CreateLink(0.125f, 0.125f, SetArray[0]->Members[2], SetArray[1]->Members[4], 0.0f);
  network_snapshot taken;
  CaptureState({}, taken);
  std::string why;
  ASSERT_TRUE(SaveStateFile(path, taken, "Grown", &why)) << why;
  const std::vector<uint32_t> saved = AsSaved(Bits(taken));

  ResetModel();
  BuildSmallNetwork();
  ASSERT_TRUE(LoadStateFile(path, nullptr, nullptr, &why)) << why;
  EXPECT_EQ(Bits(Captured()), saved);
  const link* grown = SetArray[0]->Members[2]->Links;
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->From, SetArray[1]->Members[4]);
  EXPECT_EQ(grown->Weight, 0.125f);
}

// Failing saves: each leaves the earlier file byte for byte and no temporary file behind.
TEST_F(StateFileTest, AFailedSaveLeavesTheEarlierFile) {
  const std::string path = Path("kept.vorn");
  SaveSmallNetwork(path);
  const std::string earlier = Contents(path);
  network_snapshot taken;
  CaptureState({}, taken);
  std::string why;

  EXPECT_FALSE(SaveStateFile(Path("no/such/dir/x.vorn"), taken, "", &why));
  EXPECT_EQ(why, "Cannot write in " + Path("no/such/dir") + ": No such file or directory");
  EXPECT_FALSE(SaveStateFile(Path(""), taken, "", &why));
  EXPECT_EQ(why, Path("") + " names a directory, not a file");
  ASSERT_EQ(::mkdir(Path("adir").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(Path("adir/inside").c_str(), 0700), 0);
  EXPECT_FALSE(SaveStateFile(Path("adir"), taken, "", &why));
  EXPECT_EQ(why.rfind("Cannot replace " + Path("adir") + ": ", 0), 0u) << why;
  EXPECT_EQ(Contents(path), earlier);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"adir\n", "kept.vorn\n"}));

  // A pipe, and links to one and to nothing, are never replaced by a plain file.
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("pipe", Path("to_pipe").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", Path("to_nothing").c_str()), 0);
  for (const char* name : {"pipe", "to_pipe", "to_nothing"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SaveStateFile(Path(name), taken, "", &why));
    EXPECT_EQ(why, "Cannot replace " + Path(name) + ": it is no regular file");
  }
  struct stat st {};
  ASSERT_EQ(::lstat(Path("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::lstat(Path("to_pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A save to a link to a state file replaces the file it leads to; the link stays a link.
TEST_F(StateFileTest, ASaveThroughALinkKeepsTheLink) {
  const std::string path = Path("kept.vorn");
  SaveSmallNetwork(path);
  ASSERT_EQ(::symlink("kept.vorn", Path("link.vorn").c_str()), 0);
  network_snapshot taken;
  CaptureState({}, taken);
  taken.Counters.AllCycles = 77;
  std::string why;
  ASSERT_TRUE(SaveStateFile(Path("link.vorn"), taken, "", &why)) << why;
  struct stat st {};
  ASSERT_EQ(::lstat(Path("link.vorn").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  network_snapshot read;
  ASSERT_TRUE(ReadStateFile(path, read, nullptr, &why)) << why;
  EXPECT_EQ(read.Counters.AllCycles, 77);
}

// A state file from elsewhere is read as it is on disk: one in WAL mode with a WAL file beside
// it is read without the WAL (no value comes from it, no -shm file is made); one that another
// program is writing is waited for briefly, then refused as busy.
TEST_F(StateFileTest, AFileFromElsewhereIsReadAsItIsOnDiskAndABusyOneIsRefused) {
  const std::string path = Path("wal.vorn");
  const std::vector<uint32_t> saved = SaveSmallNetwork(path);
  // A weight changed in the WAL only: a writer that was killed before its checkpoint.
  ASSERT_EQ(std::system(("python3 -c \"import shutil, sqlite3\n"
                         "db = sqlite3.connect('" +
                         path +
                         "')\n"
                         "db.execute('PRAGMA journal_mode=WAL')\n"
                         "db.execute('PRAGMA wal_autocheckpoint=0')\n"
                         "db.execute('UPDATE links SET weight = 99')\n"
                         "db.commit()\n"
                         "for end in ('', '-wal'): shutil.copy('" +
                         path + "' + end, '" + Path("copy.vorn") + "' + end)\n\"")
                            .c_str()),
            0);
  ::unlink((path + "-wal").c_str());
  ::unlink((path + "-shm").c_str());
  const std::string wal = Contents(Path("copy.vorn-wal"));
  ASSERT_FALSE(wal.empty());
  network_snapshot read;
  std::string why;
  ASSERT_TRUE(ReadStateFile(Path("copy.vorn"), read, nullptr, &why)) << why;
  for (const link_state& l : read.Links) EXPECT_NE(l.Weight, 99.0f);
  EXPECT_EQ(Contents(Path("copy.vorn-wal")), wal);
  EXPECT_FALSE(std::filesystem::exists(Path("copy.vorn-shm")));

  // A writer holding its lock for three seconds: the load gives up after two.
  const std::string busy = Path("busy.vorn");
  SaveSmallNetwork(busy);
  FILE* writer = ::popen(("python3 -c \"import sqlite3, time\n"
                          "db = sqlite3.connect('" +
                          busy +
                          "', isolation_level=None)\n"
                          "db.execute('BEGIN EXCLUSIVE')\n"
                          "print('locked', flush=True)\n"
                          "time.sleep(3)\n\"")
                             .c_str(),
                         "r");
  ASSERT_NE(writer, nullptr);
  char line[16] = {};
  ASSERT_NE(std::fgets(line, sizeof line, writer), nullptr);
  EXPECT_FALSE(ReadStateFile(busy, read, nullptr, &why));
  EXPECT_EQ(why, "It is busy: another program is writing it");
  ::pclose(writer);
  EXPECT_TRUE(ReadStateFile(busy, read, nullptr, &why)) << why;
}

// A save removes what killed saves of the same file left beside it, and only that: not a save
// still going (its file locked), not another file's.
TEST_F(StateFileTest, ASaveRemovesTheLeftOversOfKilledSavesOfItsFile) {
  const std::string path = Path("kept.vorn");
  SaveSmallNetwork(path);
  for (const char* left : {".kept.vorn.saving-AbC123", ".kept.vorn.saving-LiVe12",
                           ".other.vorn.saving-XyZ789", ".kept.vorn.saving-toolong1"})
    Write(Path(left), "half a save");
  const int live = ::open(Path(".kept.vorn.saving-LiVe12").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  SaveSmallNetwork(path);
  ::close(live);
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{".kept.vorn.saving-LiVe12\n", ".kept.vorn.saving-toolong1\n",
                                      ".other.vorn.saving-XyZ789\n", "kept.vorn\n"}));
}

// A square size beyond what a window zooms to is refused: its window would take gigabytes.
TEST_F(StateFileTest, AHugeSquareSizeIsRefused) {
  const std::string path = Path("square.vorn");
  SaveSmallNetwork(path);
  Sql(path, "UPDATE sets SET square_size = 32767");
  network_snapshot read;
  std::string why;
  EXPECT_FALSE(ReadStateFile(path, read, nullptr, &why));
  EXPECT_NE(why.find("square size"), std::string::npos) << why;
  Sql(path, "UPDATE sets SET square_size = 64; DELETE FROM meta WHERE key = 'checksums'");
  EXPECT_TRUE(ReadStateFile(path, read, nullptr, &why)) << why;
}

// A file whose values changed after it was saved (damaged on the way, yet still a valid state)
// is refused, naming the table that does not match the checksums kept with it. A file without
// checksums (an earlier VORN's) is read as it is.
TEST_F(StateFileTest, AFileThatNoLongerMatchesItsChecksumsIsRefused) {
  const std::string path = Path("sum.vorn");
  const struct {
    const char* Sql;
    const char* Table;
  } cases[] = {
      {"UPDATE links SET weight = 0.375", "links"},
      {"UPDATE units SET output = 0.125 WHERE idx = 1", "units"},
      {"UPDATE parameters SET value = 7", "parameters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Table);
    SaveSmallNetwork(path);
    Sql(path, c.Sql);
    network_snapshot read;
    std::string why;
    EXPECT_FALSE(ReadStateFile(path, read, nullptr, &why));
    EXPECT_EQ(why, std::string("Its table ") + c.Table +
                       " does not match its checksum: the file is damaged");
  }
  Sql(path, "DELETE FROM meta WHERE key = 'checksums'");
  network_snapshot read;
  std::string why;
  EXPECT_TRUE(ReadStateFile(path, read, nullptr, &why)) << why;
}

TEST_F(StateFileTest, ASaveIntoAReadOnlyDirectoryFails) {
  const std::string ro = Path("ro");
  ASSERT_EQ(::mkdir(ro.c_str(), 0700), 0);
  BuildSmallNetwork();
  network_snapshot taken;
  CaptureState({}, taken);
  std::string why;
  ASSERT_TRUE(SaveStateFile(ro + "/kept.vorn", taken, "", &why)) << why;
  const std::string earlier = Contents(ro + "/kept.vorn");
  // The superuser writes into any directory whatever its mode, so there a read-only mount stands
  // in.
  if (::geteuid() == 0) {
    if (::mount(ro.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      GTEST_SKIP() << "no read-only mount can be made here";
    mounted_ = ro;
  } else {
    ASSERT_EQ(::chmod(ro.c_str(), 0500), 0);
  }
  EXPECT_FALSE(SaveStateFile(ro + "/kept.vorn", taken, "", &why));
  const std::string reason = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
  EXPECT_EQ(why, "Cannot write in " + ro + ": " + reason);
  EXPECT_EQ(Contents(ro + "/kept.vorn"), earlier);
}

TEST_F(StateFileTest, ASaveOntoAFullDiskFailsAndSaysSo) {
  // A file system of 64 KiB holds the small network's file but not one of a few thousand links.
  const std::string tiny = Path("tiny");
  ASSERT_EQ(::mkdir(tiny.c_str(), 0700), 0);
  if (::mount("tmpfs", tiny.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  mounted_ = tiny;
  BuildSmallNetwork();
  network_snapshot taken;
  CaptureState({}, taken);
  std::string why;
  ASSERT_TRUE(SaveStateFile(tiny + "/net.vorn", taken, "", &why)) << why;
  const std::string earlier = Contents(tiny + "/net.vorn");
  set* big = MakeSet("Big", 50, 50);
  ConnectSets(SetArray[0], big, 1.0f, -1.0f);
  CaptureState({}, taken);
  EXPECT_FALSE(SaveStateFile(tiny + "/net.vorn", taken, "", &why));
  EXPECT_EQ(why, "Cannot write " + tiny + "/net.vorn: No space left on device");
  EXPECT_EQ(Contents(tiny + "/net.vorn"), earlier);
  EXPECT_EQ(std::system(("test $(ls -A '" + tiny + "' | wc -l) = 1").c_str()), 0);
}

TEST_F(StateFileTest, AProgramKilledWhileSavingLeavesAWholeFile) {
  // A child saves a network of 200,000 links over and over and is killed at some moment; the file
  // is then always a whole state, never a part of one.
  const std::string path = Path("net.vorn");
  BuildSmallNetwork();
  set* big = MakeSet("Big", 100, 100);
  ConnectSets(SetArray[1], big, 1.0f, -1.0f);
  for (int i = 0; i < 3; ++i) ConnectSets(SetArray[0], big, 1.0f, -1.0f);
  network_snapshot taken;
  CaptureState({}, taken);
  std::string why;
  ASSERT_TRUE(SaveStateFile(path, taken, "", &why)) << why;
  for (int round = 0; round < 4; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) SaveStateFile(path, taken, "", nullptr);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + 70 * round));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    network_snapshot read;
    EXPECT_TRUE(ReadStateFile(path, read, nullptr, &why)) << why;
    EXPECT_EQ(read.Links.size(), taken.Links.size());
  }
}

}  // namespace
}  // namespace vorn
