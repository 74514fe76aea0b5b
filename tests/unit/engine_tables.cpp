// ALLOCATEWORLDARRAYS and the checked table access.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/engine.h"
#include "core/tables.h"
#include "test_support.h"

namespace gorv {
namespace {

namespace fs = std::filesystem;

// One call of the failure hook, as its code and location; the defaulted == lets whole vectors of
// failures be compared in one EXPECT_EQ.
struct Failure {
  int code;
  int location;
  bool operator==(const Failure&) const = default;
};

class TablesTest : public ::testing::Test {
 protected:
  // Members are built in declaration order (dir_, home_, p_, e), so headlessDevice() sets the
  // platform variable before p_ exists, and e is built on p_. The working directory then moves
  // into the temporary directory, so the relative log path lands in its "data" folder, and the
  // hook collects every failure raised.
  TablesTest() : p_(headlessDevice()), e(p_) {
    home_ = fs::current_path();
    fs::current_path(dir_.path());
    fs::create_directory("data");
    p_.fail.hook = [this](int code, int location) { failures.push_back({code, location}); };
    e.boot.CONSOLELOG = "data\\consolelog.txt";
    e.meta.CONSOLELOGGING = 1;
  }
  // Puts back the working directory saved in the constructor, so later tests do not run inside
  // this fixture's temporary directory.
  ~TablesTest() override { fs::current_path(home_); }

  // Overwrites any GORV_PLATFORM already set; p_ is then given the null device returned here.
  static std::unique_ptr<Device> headlessDevice() {
    setenv("GORV_PLATFORM", "headless", 1);
    return nullptr;
  }

  // Writes one value into all eight capacity fields through the member pointers.
  void setCapacities(float c) {
    for (float Metadata::*cap : kCapacities) e.meta.*cap = c;
  }

  // The order matters: the sizing test gives these 1 to 8 in turn, so objects get 1, players 2,
  // triggers 3, pockets 4, checkpoints 5, frames 6, effects 7 and music 8.
  static constexpr float Metadata::*kCapacities[] = {
      &Metadata::TOTALOBJECTS, &Metadata::TOTALPLAYERS,     &Metadata::TOTALTRIGGERS,
      &Metadata::TOTALPOCKETS, &Metadata::TOTALCHECKPOINTS, &Metadata::TOTALFRAMES,
      &Metadata::TOTALSFXS,    &Metadata::TOTALMUSICS,
  };

  test::TempDir dir_;
  fs::path home_;
  Platform p_;
  Engine e;
  std::vector<Failure> failures;
};

// These checks fix each table's element type when the test compiles, before any test runs.
static_assert(std::is_same_v<decltype(WorldTables::OBJECTNAME), Table<std::string>>);
static_assert(std::is_same_v<decltype(WorldTables::OBJECTX), Table<double>>);
static_assert(std::is_same_v<decltype(WorldTables::OBJECTOFFSET), Table<float>>);
static_assert(std::is_same_v<decltype(WorldTables::PLAYEROFFSET), Table<float>>);
static_assert(std::is_same_v<decltype(WorldTables::PLAYERY), Table<double>>);
static_assert(std::is_same_v<decltype(WorldTables::POCKETDESCRIPTION), Table<std::string>>);
static_assert(std::is_same_v<decltype(WorldTables::SFXDATA), Table<int16_t>>);
static_assert(std::is_same_v<decltype(WorldTables::PLAYERFACE2), Table<int16_t>>);

// Rounding is half to even, so 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. NaN and 1e30 land above
// kMaxTableEntry and -1e30 below 0, so the range check rejects them.
TEST(TableSizing, RoundsHalvesToEven) {
  const struct {
    double value;
    long long whole;
  } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3},
      {48, 48}, {32767.5, 32768},
  };
  for (const auto& c : cases) EXPECT_EQ(wholeIndex(c.value), c.whole) << c.value;
  EXPECT_GT(wholeIndex(std::nan("")), kMaxTableEntry);
  EXPECT_GT(wholeIndex(1e30), kMaxTableEntry);
  EXPECT_LT(wholeIndex(-1e30), 0);
}

// Each capacity sizes its own record types: 11 object tables, 52 character tables, 1 of
// effects, 1 of music, 6 of triggers, 5 of pockets, 1 of checkpoints, 2 of animation frames.
TEST_F(TablesTest, EachCapacitySizesItsTables) {
  int k = 0;
  for (float Metadata::*cap : kCapacities) e.meta.*cap = float(++k);  // 1 to 8, all different
  ALLOCATEWORLDARRAYS(e);
  EXPECT_TRUE(failures.empty());

  // Each table has capacity + 1 entries. Objects (1) give 11 tables of 2, players (2) give 52 of
  // 3, and so on up to music (8) with 1 table of 9: 79 tables in all.
  std::map<int, int> tablesBySize;
  std::vector<std::string> names;
  e.tables.forEach([&](const char* name, float Metadata::*, const auto& table) {
    ++tablesBySize[table.size()];
    names.push_back(name);
  });
  EXPECT_EQ(names.size(), 79u);
  // Entries 0 to N: a capacity of 1 gives two entries.
  EXPECT_EQ(tablesBySize, (std::map<int, int>{{2, 11}, {3, 52}, {4, 6}, {5, 5}, {6, 1},
                                              {7, 2}, {8, 1}, {9, 1}}));
  // forEach visits the tables in declaration order: the 11 object tables come first, so index 11
  // is the first character table.
  EXPECT_EQ(names.front(), "OBJECTNAME");
  EXPECT_EQ(names[11], "PLAYERNAME");
  EXPECT_EQ(names.back(), "ANIFRAME");

  EXPECT_EQ(e.tables.FINDOBJECT.last(), 1);
  EXPECT_EQ(e.tables.CARRYPLAYERPERIOD.last(), 2);
  EXPECT_EQ(e.tables.PLAYERLAYER.last(), 2);
  EXPECT_EQ(e.tables.TRIGGERA.last(), 3);
  EXPECT_EQ(e.tables.POCKETSPRITE.last(), 4);
  EXPECT_EQ(e.tables.CHECKPOINT.last(), 5);
  EXPECT_EQ(e.tables.ANIFRAME.last(), 6);
  EXPECT_EQ(e.tables.SFXDATA.last(), 7);
  EXPECT_EQ(e.tables.MUSICDATA.last(), 8);

  // The routine's line goes to the CONSOLELOG path set in the constructor, because CONSOLELOGGING
  // is 1.
  const std::string log = test::readFile("data/consolelog.txt");
  EXPECT_NE(log.find("ARRAY VALUES ASSIGNED"), std::string::npos);
}

// A capacity of -0.5 rounds to 0, which still gives entry 0. A capacity of -1 gives no entries,
// yet the table still exists. 32766.5 rounds to the even 32766.
TEST_F(TablesTest, CapacityGivesEntriesZeroToItsWholeNumber) {
  const struct {
    float capacity;
    int last;  // -1: no entries at all
  } cases[] = {
      {2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {1.5f, 2}, {0, 0}, {-0.5f, 0}, {-1, -1}, {32766.5f, 32766},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    // Each case needs a fresh engine, because a second allocation on one engine fails with 10.
    Engine fresh(p_);
    fresh.meta.TOTALOBJECTS = c.capacity;
    fresh.meta.TOTALTRIGGERS = 1;
    failures.clear();
    ALLOCATEWORLDARRAYS(fresh);
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(fresh.tables.OBJECTNAME.exists());
    EXPECT_EQ(fresh.tables.OBJECTNAME.last(), c.last);
    EXPECT_EQ(fresh.tables.OBJECTX.last(), c.last);
    EXPECT_EQ(fresh.tables.FINDOBJECT.last(), c.last);
    EXPECT_EQ(fresh.tables.TRIGGERA.last(), 1);  // the others keep their own capacity
    // Newly made entries start at zero or as empty strings.
    for (double x : fresh.tables.OBJECTX.entries()) EXPECT_EQ(x, 0);
    for (const std::string& s : fresh.tables.OBJECTNAME.entries()) EXPECT_EQ(s, "");
  }
}

// An index outside 0..N raises 9 at the caller's location, gives nothing back and changes no
// entry; an index is taken to its nearest whole number first.
TEST_F(TablesTest, AccessOutsideTheEntriesRaises9AndTouchesNothing) {
  setCapacities(3);
  ALLOCATEWORLDARRAYS(e);
  ASSERT_TRUE(failures.empty());
  for (int i = 0; i <= 3; ++i) {
    ASSERT_TRUE(e.tables.OBJECTNAME.set(e, i, "item" + std::to_string(i)));
    ASSERT_TRUE(e.tables.OBJECTX.set(e, i, i + 0.5));
  }
  ASSERT_TRUE(failures.empty());

  // 3.5 rounds to 4 and -0.6 to -1, so both fall outside the entries 0 to 3.
  const double outside[] = {4, -1, 3.5, -0.6, 1e9, -1e9, std::numeric_limits<double>::infinity(),
                            std::nan("")};
  for (double i : outside) {
    SCOPED_TRACE(i);
    failures.clear();
    // The location set here is what each failure reports. Only the four checked calls raise a
    // failure; has() just answers false.
    at(e, 1234);
    EXPECT_EQ(e.tables.OBJECTNAME.at(e, i), nullptr);
    EXPECT_FALSE(e.tables.OBJECTNAME.set(e, i, "overrun"));
    EXPECT_EQ(e.tables.OBJECTX.get(e, i), 0);
    EXPECT_FALSE(e.tables.TRIGGERA.ok(e, i));
    EXPECT_FALSE(e.tables.TRIGGERA.has(i));
    EXPECT_EQ(failures, (std::vector<Failure>(4, {9, 1234})));
  }
  for (int i = 0; i <= 3; ++i) {
    EXPECT_EQ(*e.tables.OBJECTNAME.at(e, i), "item" + std::to_string(i));
    EXPECT_EQ(e.tables.OBJECTX.get(e, i), i + 0.5);
  }
  failures.clear();
  // 2.5 rounds to 2 and 3.4 to 3, both inside the table, so nothing is raised.
  EXPECT_EQ(e.tables.OBJECTNAME.get(e, 2.5), "item2");
  EXPECT_EQ(e.tables.OBJECTNAME.get(e, 3.4), "item3");
  EXPECT_TRUE(failures.empty());
}

// With no location set, the failures carry location 0.
TEST_F(TablesTest, TablesBeforeAllocationHaveNoEntries) {
  EXPECT_FALSE(e.tables.CHECKPOINT.exists());
  EXPECT_EQ(e.tables.CHECKPOINT.at(e, 0), nullptr);
  EXPECT_EQ(e.tables.CHECKPOINT.get(e, 1), 0);
  EXPECT_EQ(failures, (std::vector<Failure>(2, {9, 0})));
}

// A second allocation fails at every table with 10 and leaves the tables as they were; the
// routine still logs its line.
TEST_F(TablesTest, SecondAllocationRaises10AndKeepsTheTables) {
  setCapacities(2);
  ALLOCATEWORLDARRAYS(e);
  e.tables.OBJECTNAME.set(e, 1, "crate");
  e.tables.CHECKPOINT.set(e, 2, 1);
  ASSERT_TRUE(failures.empty());

  // The larger capacities are ignored. Each of the 79 tables fails in forEach order at location
  // 400 plus its position, and its entries stay as they were.
  setCapacities(5);
  ALLOCATEWORLDARRAYS(e);

  std::vector<Failure> expected;
  for (int k = 1; k <= 79; ++k) expected.push_back({10, 400 + k});
  EXPECT_EQ(failures, expected);
  EXPECT_EQ(e.tables.OBJECTNAME.last(), 2);
  EXPECT_EQ(e.tables.OBJECTNAME.get(e, 1), "crate");
  EXPECT_EQ(e.tables.CHECKPOINT.get(e, 2), 1);

  const std::string log = test::readFile("data/consolelog.txt");
  const size_t first = log.find("ARRAY VALUES ASSIGNED");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find("ARRAY VALUES ASSIGNED", first + 1), std::string::npos);
}

// A capacity whose table could never be indexed (above the 16-bit range) is refused with
// error 7 at that table's step instead of allocating it; the other tables are made.
TEST_F(TablesTest, OversizedCapacityIsRefused) {
  // 32767.5 rounds to 32768, one past the limit, while the frames capacity of 32767 is still
  // accepted. The other capacities stay 0, so those tables keep entry 0.
  const float cases[] = {32767.5f, 1e9f, 3e38f, std::numeric_limits<float>::infinity(),
                         std::nanf("")};
  for (float capacity : cases) {
    SCOPED_TRACE(capacity);
    Engine fresh(p_);
    fresh.meta.TOTALCHECKPOINTS = capacity;
    fresh.meta.TOTALFRAMES = 32767;
    failures.clear();
    ALLOCATEWORLDARRAYS(fresh);
    // 477 is the step of the checkpoint table; it is the only failure.
    EXPECT_EQ(failures, (std::vector<Failure>{{7, 477}}));
    EXPECT_FALSE(fresh.tables.CHECKPOINT.exists());
    EXPECT_EQ(fresh.tables.CHECKPOINT.size(), 0);
    EXPECT_EQ(fresh.tables.ANIFRAME.last(), 32767);
    EXPECT_EQ(fresh.tables.OBJECTNAME.last(), 0);
  }
}

}  // namespace
}  // namespace gorv
