/*
 * Checks a map from names to numbers that remembers insertion order. `insert` returns the value
 * the table holds afterwards, which for a repeated name is the earlier one, and `find` returns
 * `kAbsent` for a missing name. Entries can also be read by position through `name` and `value`.
 * Each test builds its own table, so none depends on another.
 */
#include "platform/name_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexil {
namespace {

TEST(NameTable, FindsWhatWasInsertedAndNothingElse) {
  NameTable table;
  EXPECT_EQ(table.find("code"), NameTable::kAbsent);  // empty, before any slot exists
  EXPECT_EQ(table.insert("code", 0), 0u);
  // The empty string is an ordinary key, so it has to stay distinct from an unused slot.
  EXPECT_EQ(table.insert("", 1), 1u);
  EXPECT_EQ(table.insert("cod", 2), 2u);
  EXPECT_EQ(table.find("code"), 0u);
  EXPECT_EQ(table.find(""), 1u);
  EXPECT_EQ(table.find("cod"), 2u);
  for (const char* absent : {"codes", "co", "Code", "r#code"}) {
    SCOPED_TRACE(absent);
    EXPECT_FALSE(table.contains(absent));
  }
  EXPECT_EQ(table.size(), 3u);
}

TEST(NameTable, AFirstInsertionWins) {
  NameTable table;
  table.insert("a", 4);
  EXPECT_EQ(table.insert("a", 9), 4u);
  EXPECT_EQ(table.find("a"), 4u);
  EXPECT_EQ(table.size(), 1u);
}

// Many names grow the table several times; every name keeps its value,
// and names that only differ late are told apart.
TEST(NameTable, KeepsEveryNameAcrossGrowth) {
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("__field_" + std::to_string(i));
  NameTable table;
  for (uint32_t i = 0; i < names.size(); ++i) ASSERT_EQ(table.insert(names[i], i), i);
  EXPECT_EQ(table.size(), names.size());
  for (uint32_t i = 0; i < names.size(); ++i) ASSERT_EQ(table.find(names[i]), i) << names[i];
  // One past the last inserted number, then the prefix all the names share: neither may match a
  // stored name.
  EXPECT_FALSE(table.contains("__field_3000"));
  EXPECT_FALSE(table.contains("__field_"));
}

TEST(NameTable, ListsNamesInTheOrderFirstInserted) {
  NameTable table;
  // The size before each call is the value offered: b gets 0, a gets 1, the second b offers 2 but
  // adds nothing, so c gets 2 as well.
  for (const char* name : {"b", "a", "b", "c"}) table.insert(name, table.size());
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.name(0), "b");
  EXPECT_EQ(table.name(1), "a");
  EXPECT_EQ(table.name(2), "c");
  EXPECT_EQ(table.value(2), 2u);
}

TEST(NameTable, MovesItsEntries) {
  NameTable table;
  table.insert("x", 1);
  NameTable moved(std::move(table));
  EXPECT_EQ(moved.find("x"), 1u);
  NameTable assigned;
  assigned.insert("y", 2);
  // Assignment replaces the target's contents instead of merging, so "y" is gone afterwards.
  assigned = std::move(moved);
  EXPECT_EQ(assigned.find("x"), 1u);
  EXPECT_FALSE(assigned.contains("y"));
}

}  // namespace
}  // namespace vexil
