// Sets and units: making them, naming them, and finding members and sets.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "model_test.h"

namespace vorn {
namespace {

using RecordsTest = ModelTest;

// 30 words in all. Each piece of the literal but the last ends in a space, because the compiler
// joins the pieces directly and would otherwise run two names together. Cases below count on the
// positions of words 1, 15 and 30.
constexpr const char animal_names[] =
    "mouth beak hair feathers givesmilk layseggs flies walks swims eatsmeat eatsplants claw "
    "hoof black white gray red yellw spot stripe amorph longneck mediumneck shortneck "
    "longlegs mediumlegs shortlegs big medium small";

TEST_F(RecordsTest, MakeSetFillsTheRecordAndRegistersIt) {
  const char* name = "OutputSet";
  set* s = MakeSet(name, 10, 10);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Length, 100);
  EXPECT_EQ(s->Columns, 10);
  EXPECT_EQ(s->Rows, 10);
  EXPECT_EQ(s->Index, 0);
  EXPECT_EQ(s->Name, name);  // the caller's text itself
  // 15 is the Squaresize a freshly reset model holds.
  EXPECT_EQ(s->SquareSize, 15);
  EXPECT_EQ(s->Type, 0);
  EXPECT_EQ(s->SetHD, 0);
  EXPECT_EQ(s->UnitNames, nullptr);
  // Columns, rows, then four zeros. In a square set the first two cannot be told apart, so the 3 x
  // 4 set in the next test checks their order.
  const int16_t screen[6] = {10, 10, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s->ScreenMtrx[i], screen[i]) << "entry " << i;
  EXPECT_EQ(SetArray[0], s);
  EXPECT_EQ(currentset, 1);
  EXPECT_EQ(nr_all_units, 100);

  // Index 37 in a set of 10 columns is row 37 / 10 = 3, column 37 % 10 = 7.
  unit* u = s->Members[37];
  EXPECT_EQ(u->Row, 3);
  EXPECT_EQ(u->Column, 7);
  // An unnamed unit has an empty name, not a null one, so names can be compared without a null
  // check.
  EXPECT_STREQ(u->Name, "");
  for (int16_t i = 0; i < s->Length; ++i) {
    const unit* m = s->Members[i];
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Index, i);
    EXPECT_EQ(m->Set, s);
    EXPECT_EQ(m->Links, nullptr);
    EXPECT_EQ(m->Output + m->Netinput + m->Free1 + m->Free2 + m->Free3, 0.0f);
  }
}

TEST_F(RecordsTest, UnitsAreNumberedRowByRow) {
  set* s = MakeSet("Wide", 3, 4);
  ASSERT_EQ(s->Length, 12);
  EXPECT_EQ(s->ScreenMtrx[0], 4);  // columns shown first
  EXPECT_EQ(s->ScreenMtrx[1], 3);
  for (int16_t i = 0; i < 12; ++i) {
    EXPECT_EQ(s->Members[i]->Row, i / 4) << i;
    EXPECT_EQ(s->Members[i]->Column, i % 4) << i;
  }
}

TEST_F(RecordsTest, SquaresizeIsCopiedWhenTheSetIsMade) {
  Squaresize = 25;
  set* s = MakeSet("Big", 1, 1);
  Squaresize = 9;
  EXPECT_EQ(s->SquareSize, 25);
  EXPECT_EQ(MakeSet("Small", 1, 1)->SquareSize, 9);
}

TEST_F(RecordsTest, ZeroRowsGiveAnEmptyRegisteredSet) {
  // A shape with no units is valid, unlike a negative one: it gives a set that takes a place in
  // the registry, and only the unit count stays as it was.
  set* s = MakeSet("Empty", 0, 5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Length, 0);
  EXPECT_EQ(SetArray[0], s);
  EXPECT_EQ(currentset, 1);
  EXPECT_EQ(nr_all_units, 0);
}

struct shape_case {
  int16_t rows;
  int16_t columns;
  bool made;
};

std::ostream& operator<<(std::ostream& os, const shape_case& c) {
  return os << c.rows << "x" << c.columns;
}

class SetShapeTest : public ModelTest, public ::testing::WithParamInterface<shape_case> {};

TEST_P(SetShapeTest, ShapesOutsideSixteenBitsAreRefused) {
  const shape_case c = GetParam();
  // Both ways of making a set must refuse the same shapes. The reset in each round brings the
  // counters back to 0, as the checks below expect.
  for (bool named : {false, true}) {
    ResetModel();
    set* s = named ? MakeNamedSet("Shape", "a b c", c.rows, c.columns)
                   : MakeSet("Shape", c.rows, c.columns);
    if (c.made) {
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->Length, c.rows * c.columns);
      EXPECT_EQ(currentset, 1);
    } else {
      EXPECT_EQ(s, nullptr);
      EXPECT_EQ(currentset, 0);
      EXPECT_EQ(SetArray[0], nullptr);
      EXPECT_EQ(nr_all_units, 0);
    }
  }
}

// The product must be worked out in more than 16 bits and be at most 32767: 181 x 181 = 32761
// fits, 2 x 16384 = 32768 does not. Each side is checked as well, since -3 x 0 has a harmless
// product of 0 and is still refused.
INSTANTIATE_TEST_SUITE_P(Shapes, SetShapeTest,
                         ::testing::Values(shape_case{-1, 5, false}, shape_case{5, -1, false},
                                           shape_case{-1, -1, false}, shape_case{-3, 0, false},
                                           shape_case{200, 200, false},  // 40000 wraps to -25536
                                           shape_case{256, 256, false},  // 65536 wraps to 0
                                           shape_case{2, 16384, false},  // one past the limit
                                           shape_case{1, 32767, true},   // the largest set
                                           shape_case{181, 181, true}));

TEST_F(RecordsTest, ASetMadeWithAFullRegistryIsReturnedButNotRegistered) {
  for (int i = 0; i < max_sets; ++i) ASSERT_NE(MakeSet("Full", 1, 1), nullptr);
  set* last_registered = SetArray[max_sets - 1];
  set* extra = MakeSet("Extra", 2, 2);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->Length, 4);
  EXPECT_NE(extra->Members[3], nullptr);
  // The count stops at max_sets and the last place keeps its set, so nothing is written past the
  // end of SetArray.
  EXPECT_EQ(currentset, max_sets);
  EXPECT_EQ(SetArray[max_sets - 1], last_registered);
  EXPECT_EQ(FindSet("Extra"), nullptr);
  // One unit for each registered set plus the 4 of the extra one: units are counted even when
  // their set could not be registered.
  EXPECT_EQ(nr_all_units, max_sets + 4);
}

TEST_F(RecordsTest, AUnitThatCannotBeAllocatedLeavesThePartMadeSetUnregistered) {
  // Three unit allocations succeed and the fourth fails. The set's own record does not use up one
  // of the three, since three units do get made.
  FailAllocationsAfter(3);
  set* s = MakeSet("Part", 2, 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(unit_error, 2);
  // Length keeps the size asked for, not the number of units made, so code that walks a part-made
  // set must expect null members.
  EXPECT_EQ(s->Length, 6);
  for (int i = 0; i < 3; ++i) EXPECT_NE(s->Members[i], nullptr) << i;
  for (int i = 3; i < 6; ++i) EXPECT_EQ(s->Members[i], nullptr) << i;
  EXPECT_EQ(nr_all_units, 3);
  EXPECT_EQ(currentset, 0);
  EXPECT_EQ(SetArray[0], nullptr);

  // The flag is never reset, not even by a later set that is made whole.
  FailAllocationsAfter(-1);
  EXPECT_NE(MakeSet("Whole", 1, 2), nullptr);
  EXPECT_EQ(currentset, 1);
  EXPECT_EQ(unit_error, 2);
}

TEST_F(RecordsTest, MakeNamedSetNamesUnitsByWordAndLeavesTheRestEmpty) {
  // A writable array, so that the text can be overwritten once the set is made. The double space
  // must not count as an empty word.
  char names[] = "alpha  beta gamma";
  set* s = MakeNamedSet("Named", names, 1, 5);
  std::memset(names, 'x', std::strlen(names));  // the names text is not kept
  EXPECT_STREQ(s->Members[0]->Name, "alpha");
  EXPECT_STREQ(s->Members[1]->Name, "beta");
  EXPECT_STREQ(s->Members[2]->Name, "gamma");
  EXPECT_STREQ(s->Members[3]->Name, "");
  EXPECT_STREQ(s->Members[4]->Name, "");
  EXPECT_EQ(SetArray[0], s);
}

struct names_case {
  const char* text;
  int16_t units;
  std::vector<std::string> names;  // unit by unit
};

std::ostream& operator<<(std::ostream& os, const names_case& c) {
  return os << c.units << " units named by \"" << std::string(c.text).substr(0, 20) << "\"";
}

class NamedSetTest : public ModelTest, public ::testing::WithParamInterface<names_case> {};

TEST_P(NamedSetTest, UnitIGetsWordIPlusOneAsGetwordFindsIt) {
  const names_case c = GetParam();
  set* s = MakeNamedSet("Named", c.text, 1, c.units);
  ASSERT_EQ(s->Length, c.units);
  for (int16_t i = 0; i < c.units; ++i) {
    EXPECT_EQ(s->Members[i]->Name, c.names[static_cast<std::size_t>(i)]) << "unit " << i;
    // getword counts words from 1 and units are numbered from 0, hence i + 1. It gives null where
    // no word is left, and the unit then has the empty name.
    const char* word = getword(c.text, static_cast<int16_t>(i + 1));
    EXPECT_EQ(s->Members[i]->Name, std::string(word != nullptr ? word : "")) << "unit " << i;
  }
}

const std::string long_word(60, 'w');
// A names_case holds only a pointer to its text, so this string must outlive the cases; a
// temporary would leave them with a dangling pointer. The 60-letter word is cut to 49 letters, and
// the next unit gets x, not the 11 letters cut off.
const std::string long_names = "  " + long_word + " x";

INSTANTIATE_TEST_SUITE_P(
    Texts, NamedSetTest,
    ::testing::Values(names_case{"alpha  beta gamma", 5, {"alpha", "beta", "gamma", "", ""}},
                      names_case{"   lead trail   ", 3, {"lead", "trail", ""}},
                      names_case{"a\tb c", 2, {"a\tb", "c"}},  // a tab is part of a word
                      names_case{long_names.c_str(), 3, {std::string(49, 'w'), "x", ""}},
                      names_case{"one two three four", 2, {"one", "two"}},  // more names than units
                      names_case{"", 2, {"", ""}}, names_case{"    ", 1, {""}},
                      names_case{animal_names,
                                 30,
                                 {"mouth",      "beak",      "hair",       "feathers",  "givesmilk",
                                  "layseggs",   "flies",     "walks",      "swims",     "eatsmeat",
                                  "eatsplants", "claw",      "hoof",       "black",     "white",
                                  "gray",       "red",       "yellw",      "spot",      "stripe",
                                  "amorph",     "longneck",  "mediumneck", "shortneck", "longlegs",
                                  "mediumlegs", "shortlegs", "big",        "medium",    "small"}}));

TEST_F(RecordsTest, EveryOneOfTheLargestNumberOfUnitsGetsItsName) {
  std::string names;
  // Each name starts with a space, which serves as the separator; the one before the first name
  // must be skipped.
  for (int i = 0; i < max_set_length; ++i) names += " n" + std::to_string(i);
  set* s = MakeNamedSet("Big", names.c_str(), 1, max_set_length);
  ASSERT_NE(s, nullptr);
  // A 16-bit index is enough: the loop ends when i equals Length, which is at most 32767, so i is
  // never raised past its largest value.
  for (int16_t i = 0; i < s->Length; ++i)
    ASSERT_EQ(s->Members[i]->Name, "n" + std::to_string(i)) << i;
}

TEST_F(RecordsTest, SetUnitNameKeepsAPrivateCopy) {
  set* s = MakeSet("S", 1, 2);
  char name[] = "first";
  SetUnitName(s->Members[0], name);
  // The new text has the same five letters' length as the old, so it fits the array. If the unit
  // had kept the pointer, its name would now read "other".
  std::strcpy(name, "other");
  EXPECT_STREQ(s->Members[0]->Name, "first");
  EXPECT_STREQ(s->Members[1]->Name, "");  // the shared empty name is not written
  // A null unit or a null name makes the call do nothing; the check after these two calls shows
  // the second unit still has its empty name.
  SetUnitName(nullptr, "nobody");
  SetUnitName(s->Members[1], nullptr);
  EXPECT_STREQ(s->Members[1]->Name, "");
}

TEST_F(RecordsTest, RenamingKeepsOldNamesReadableWithoutACopyPerRename) {
  set* s = MakeSet("S", 1, 2);
  unit* u = s->Members[0];
  SetUnitName(u, "first");
  const char* first = u->Name;
  SetUnitName(u, "second");
  EXPECT_STREQ(first, "first");  // still readable by whoever held it
  // Renaming back and forth among the same names reuses their copies.
  for (int i = 0; i < 1000; ++i) SetUnitName(u, i % 2 == 0 ? "second" : "first");
  // The last round, 999, is odd and sets "first". The pointer, not just the text, must equal the
  // one from the start, which proves that the old copy was used again.
  EXPECT_EQ(u->Name, first);
  SetUnitName(s->Members[1], "first");
  // Copies are shared between units too, so writing through one unit's Name would rename the
  // others. Names must be changed with SetUnitName.
  EXPECT_EQ(s->Members[1]->Name, first);
}

struct word_case {
  const char* text;
  // Counted from 1. Numbers below 1 ask for the first word, as the cases for 0 and -5 show.
  int16_t nr;
  const char* word;  // null: no such word
};

// Names the case by the word number and the text's start, tabs shown as \t.
std::ostream& operator<<(std::ostream& os, const word_case& c) {
  os << "word " << c.nr << " of ";
  if (c.text == nullptr) return os << "null";
  os << "'";
  for (std::size_t i = 0; c.text[i] != '\0'; ++i) {
    if (i == 12) return os << "...'";
    if (c.text[i] == '\t') {
      os << "\\t";
    } else {
      os << c.text[i];
    }
  }
  return os << "'";
}

// This does not use the model fixture, because getword works on its text alone and needs no reset
// model.
class GetwordTest : public ::testing::TestWithParam<word_case> {};

TEST_P(GetwordTest, FindsTheNthSpaceSeparatedWord) {
  const word_case c = GetParam();
  const char* w = getword(c.text, c.nr);
  if (c.word == nullptr) {
    EXPECT_EQ(w, nullptr);
  } else {
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w, c.word);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Words, GetwordTest,
    ::testing::Values(word_case{animal_names, 1, "mouth"}, word_case{animal_names, 0, "mouth"},
                      word_case{animal_names, -5, "mouth"}, word_case{animal_names, 15, "white"},
                      word_case{animal_names, 30, "small"}, word_case{animal_names, 31, nullptr},
                      word_case{"", 1, nullptr}, word_case{"", 0, nullptr},
                      word_case{"    ", 1, nullptr}, word_case{"  one   two  ", 2, "two"},
                      word_case{"  one   two  ", 3, nullptr}, word_case{"a\tb c", 1, "a\tb"},
                      word_case{"a\tb c", 2, "c"}, word_case{"x,y;z", 1, "x,y;z"},
                      word_case{nullptr, 1, nullptr}));

TEST(GetwordLimits, LongWordsAreCutAt49Characters) {
  const std::string longer(60, 'w');
  const std::string text = "first " + longer + " last";
  const char* w = getword(text.c_str(), 2);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::string(w), std::string(49, 'w'));
  // Cutting a long word does not disturb the count: the 11 letters left over are skipped, not
  // taken as word 3.
  EXPECT_STREQ(getword(text.c_str(), 3), "last");
  // Exactly 49 letters is the longest word that comes back whole.
  EXPECT_EQ(std::string(getword(std::string(49, 'q').c_str(), 1)), std::string(49, 'q'));
}

TEST(GetwordLimits, AWordStaysReadableUntilEveryBufferHasBeenTakenAgain) {
  const char* first = nullptr;
  {
    std::string text = "kept words here";
    // The text is overwritten and then destroyed at the end of this block, so the word can be read
    // later only if getword copied it into a buffer of its own.
    first = getword(text.c_str(), 1);
    text.assign("overwritten entirely");
  }
  // These getword_buffers - 1 calls take each of the other buffers once. The two calls after them
  // find no word and must take none, so that the buffer of `first` is the next in turn.
  for (int i = 1; i < getword_buffers; ++i) ASSERT_STREQ(getword("some other words", 2), "other");
  // No word, no buffer taken.
  EXPECT_EQ(getword("", 1), nullptr);
  EXPECT_EQ(getword("one", 2), nullptr);
  EXPECT_STREQ(first, "kept");
  EXPECT_STREQ(getword("next", 1), "next");
  EXPECT_STREQ(first, "next");  // its buffer was the next one taken
}

// Bytes malloc has handed out and not had back.
std::size_t HeldBytes() { return mallinfo2().uordblks; }

TEST(GetwordLimits, AMillionDistinctWordsCostNoMemory) {
  char text[32];
  std::snprintf(text, sizeof text, "first w%d", 0);
  // A first call before the measurement, so that anything getword allocates once does not count as
  // growth.
  getword(text, 2);
  const std::size_t before = HeldBytes();
  for (int i = 1; i <= 1000000; ++i) {
    std::snprintf(text, sizeof text, "first w%d", i);
    // "first " is six characters long, so text + 6 is where the second word starts.
    ASSERT_STREQ(getword(text, 2), text + 6);
  }
  // The shortest of these words, such as w1, takes 3 bytes with its end mark, so keeping a copy of
  // each would add at least 3 million bytes. The limit of 1 million leaves room for small
  // allocations made elsewhere.
  EXPECT_LT(HeldBytes(), before + 1000000) << "held " << before << " bytes before";
}

TEST_F(RecordsTest, SetMemberGivesNullOutsideTheSet) {
  set* s = MakeSet("S", 2, 3);
  EXPECT_EQ(SetMember(s, 0), s->Members[0]);
  EXPECT_EQ(SetMember(s, 5), s->Members[5]);
  EXPECT_EQ(SetMember(s, -1), nullptr);
  EXPECT_EQ(SetMember(s, 6), nullptr);
  EXPECT_EQ(SetMember(nullptr, 0), nullptr);
  EXPECT_EQ(SetLength(s), 6);
  EXPECT_EQ(SetLength(nullptr), 0);
}

struct matrix_case {
  int16_t row;
  int16_t col;
  int16_t index;  // -1: no unit
};

std::ostream& operator<<(std::ostream& os, const matrix_case& c) {
  return os << "row " << c.row << " col " << c.col;
}

class MatrixMemberTest : public ModelTest, public ::testing::WithParamInterface<matrix_case> {};

TEST_P(MatrixMemberTest, IndexesRowTimesColumnsPlusColumn) {
  set* s = MakeSet("Map", 10, 10);
  const matrix_case c = GetParam();
  // Only the resulting index is checked against the set, not row and column one by one: row -1,
  // column 15 gives -1 x 10 + 15 = 5, a valid unit, while row 9, column 10 gives 100, one past the
  // end.
  unit* u = MatrixMember(s, c.row, c.col);
  if (c.index < 0) {
    EXPECT_EQ(u, nullptr);
  } else {
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Index, c.index);
  }
}

INSTANTIATE_TEST_SUITE_P(Places, MatrixMemberTest,
                         ::testing::Values(matrix_case{3, 7, 37}, matrix_case{0, 0, 0},
                                           matrix_case{9, 9, 99},
                                           matrix_case{0, 12, 12},  // reaches into row 1
                                           matrix_case{-1, 15, 5},  // so does a negative row
                                           matrix_case{9, 10, -1}, matrix_case{0, -1, -1},
                                           matrix_case{10, 0, -1},
                                           matrix_case{6554, 0, -1}));  // 65540 must not wrap to 4

TEST_F(RecordsTest, MatrixMemberOfNoSetIsNull) { EXPECT_EQ(MatrixMember(nullptr, 0, 0), nullptr); }

TEST_F(RecordsTest, SetMemberByNameFindsTheFirstExactMatch) {
  set* s = MakeNamedSet("Animals", "cat dog cat Cow", 1, 4);
  EXPECT_EQ(SetMemberByName(s, "cat"), s->Members[0]);
  EXPECT_EQ(SetMemberByName(s, "dog"), s->Members[1]);
  EXPECT_EQ(SetMemberByName(s, "cow"), nullptr);
  EXPECT_EQ(SetMemberByName(s, "Cow"), s->Members[3]);
  EXPECT_EQ(SetMemberByName(nullptr, "cat"), nullptr);
}

// The first member of a name, found by walking the members: what SetMemberByName must give.
unit* FirstNamed(const set* s, const char* name) {
  for (int16_t i = 0; i < s->Length; ++i) {
    // Members of a part-made set can be null, so this is tested before the name is read.
    if (s->Members[i] != nullptr && std::strcmp(s->Members[i]->Name, name) == 0)
      return s->Members[i];
  }
  return nullptr;
}

// Units renamed after the set was looked up by name, among a few names, so that a name's first
// member goes away, comes back at a lower index, and a name goes out of use altogether.
TEST_F(RecordsTest, SetMemberByNameFollowsEveryRenaming) {
  set* s = MakeNamedSet("Animals", "cat dog cat cow dog cat", 1, 6);
  const char* names[] = {"cat", "dog", "cow", "emu", ""};
  ASSERT_EQ(SetMemberByName(s, "cat"), s->Members[0]);
  struct rename {
    int16_t member;
    const char* name;
  };
  // The first three steps take "cat" from member 0 to 2, then to 5, then out of use. Step five
  // brings it back at 3 and step six at the lower index 0. Later steps drop "dog" altogether, use
  // the empty name, and give member 1 the name it already has.
  const rename renames[] = {{0, "dog"}, {2, "emu"}, {5, "emu"}, {1, "cow"}, {3, "cat"},
                            {0, "cat"}, {2, "cat"}, {4, "emu"}, {3, "emu"}, {0, ""},
                            {1, "emu"}, {1, "emu"}, {5, "cow"}, {2, "dog"}};
  for (const rename& r : renames) {
    SetUnitName(s->Members[r.member], r.name);
    // All the names are looked up after each step, not just the new one, since a renaming can also
    // change the first member of the old name.
    for (const char* name : names) {
      EXPECT_EQ(SetMemberByName(s, name), FirstNamed(s, name))
          << "\"" << name << "\" after member " << r.member << " became \"" << r.name << "\"";
    }
  }
}

// A part-made set has no members to find beyond those made; a name written into a record
// directly, against the rule, does not find the unit by its old name.
TEST_F(RecordsTest, SetMemberByNameOnAPartMadeSetOrAfterADirectWrite) {
  FailAllocationsAfter(2);
  set* part = MakeNamedSet("Part", "a b c d", 1, 4);
  FailAllocationsAfter(-1);
  EXPECT_EQ(SetMemberByName(part, "b"), part->Members[1]);
  EXPECT_EQ(SetMemberByName(part, "c"), nullptr);
  set* s = MakeNamedSet("Direct", "a b", 1, 2);
  ASSERT_EQ(SetMemberByName(s, "a"), s->Members[0]);
  // The lookup above already ran under the old name. The two checks below therefore require
  // SetMemberByName to go by what the record holds now, not by what it found earlier.
  s->Members[0]->Name = "z";
  EXPECT_EQ(SetMemberByName(s, "a"), nullptr);
  EXPECT_EQ(SetMemberByName(s, "z"), s->Members[0]);
}

// The model's memory figure counts every record and member-table entry made, and the
// gathering a walk makes on top of them.
TEST_F(RecordsTest, ModelBytesCountsTheRecordsMadeAndTheGathering) {
  // Measured as a difference, so the test does not depend on what a reset model already counts.
  const int64_t before = ModelBytes();
  set* in = MakeSet("In", 1, 20);
  set* out = MakeSet("Out", 1, 50);
  ConnectSets(in, out, 0.5f, -0.5f);
  const int64_t made = ModelBytes();
  // 20 + 50 units make 70 records, and joining each of the 20 to each of the 50 makes 1000 links.
  EXPECT_GE(made - before, 70 * unit_record_bytes + 1000 * link_record_bytes);
  // The extra 2 x 1024 bytes leave room for the two set records and their member tables, but not
  // for a few bytes more on each of the 1000 links.
  EXPECT_LT(made - before, 70 * unit_record_bytes + 1000 * link_record_bytes + 2 * 1024);
  // The first walk over the links of `out` builds its gathering, so the figure must rise although
  // no record has been made.
  PutWeightedSums(out, 0);
  EXPECT_GT(ModelBytes(), made);
}

TEST_F(RecordsTest, FindSetGivesTheFirstRegisteredSetWithThatExactName) {
  set* first = MakeSet("Twin", 1, 1);
  MakeSet("Twin", 1, 1);
  set* other = MakeSet("Other", 1, 1);
  EXPECT_EQ(FindSet("Twin"), first);
  EXPECT_EQ(FindSet("Other"), other);
  EXPECT_EQ(FindSet("twin"), nullptr);
  EXPECT_EQ(FindSet("Twi"), nullptr);
  EXPECT_EQ(FindSet(nullptr), nullptr);
}

TEST_F(RecordsTest, RecordAddressesStayValidWhileManyMoreAreMade) {
  set* s = MakeSet("First", 1, 1);
  // Parameter 0 of a unit is its Output, and parameter 1 of a link is its Weight, as the reads at
  // the end confirm.
  float* output = GetUnitParamPointer(s->Members[0], 0);
  ConnectUnits(s->Members[0], s->Members[0], 0.5f, 0.5f);
  float* weight = GetLinkParamPointer(s->Members[0]->Links, 1);
  for (int i = 0; i < 25; ++i) {
    set* more = MakeSet("More", 40, 40);  // many chunks' worth of units and links
    // One link to each of the 1600 units, so the 25 rounds make 40000 units and 40000 links after
    // the two pointers were taken. Records must not move as storage grows, or the writes below
    // would land in the wrong place.
    ConnectUnitToSet(s->Members[0], more, 0.1f, 0.1f);
  }
  *output = 0.75f;
  *weight = -2.0f;
  EXPECT_EQ(s->Members[0]->Output, 0.75f);
  EXPECT_EQ(GetLink(s->Members[0], s->Members[0])->Weight, -2.0f);
  // The 1 is the link from the first unit to itself.
  EXPECT_EQ(nr_all_links, 1 + 25 * 1600);
}

}  // namespace
}  // namespace vorn
