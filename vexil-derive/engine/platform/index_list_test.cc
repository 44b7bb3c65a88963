/*
 * Checks list contents against plain vectors through growth, zero filling, copying and moving.
 */
#include "platform/index_list.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vexil {
namespace {

std::vector<uint32_t> values(const IndexList& list) { return {list.begin(), list.end()}; }

TEST(IndexList, GrowingKeepsWhatWasPushed) {
  IndexList list;
  EXPECT_TRUE(list.empty());
  std::vector<uint32_t> expected;
  // Past several doublings, from an empty list and from a reserved one.
  for (uint32_t i = 0; i < 100; ++i) {
    list.push_back(i * 7);
    expected.push_back(i * 7);
  }
  EXPECT_EQ(values(list), expected);
  // The pushes took capacity from 1 up to 128; 1000 is more than double that, so it is allocated
  // exactly and the next push fits.
  list.reserve(1000);
  list.push_back(1);
  expected.push_back(1);
  EXPECT_EQ(values(list), expected);
  list[0] = 5;
  EXPECT_EQ(list[0], 5u);
  // Clearing resets only the size, so the next push overwrites slot 0 of the same array.
  list.clear();
  EXPECT_TRUE(list.empty());
  list.push_back(9);
  EXPECT_EQ(values(list), std::vector<uint32_t>{9});
}

TEST(IndexList, SizedListsAreZeros) {
  EXPECT_EQ(values(IndexList(3)), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_TRUE(IndexList(0).empty());
}

TEST(IndexList, CopiesAndMovesOwnTheirValues) {
  IndexList a;
  for (uint32_t v : {4u, 5u, 6u}) a.push_back(v);
  IndexList copy = a.copy();
  // The copy has room for exactly three, so this push reallocates it; neither that nor the write
  // below may reach `a`.
  copy.push_back(7);
  copy[0] = 0;
  EXPECT_EQ(values(a), (std::vector<uint32_t>{4, 5, 6}));
  EXPECT_EQ(values(copy), (std::vector<uint32_t>{0, 5, 6, 7}));
  EXPECT_EQ(values(a.copy()), values(a));

  IndexList moved = std::move(a);
  EXPECT_EQ(values(moved), (std::vector<uint32_t>{4, 5, 6}));
  // The target already holds values here, unlike in the move construction above.
  moved = std::move(copy);
  EXPECT_EQ(values(moved), (std::vector<uint32_t>{0, 5, 6, 7}));
}

}  // namespace
}  // namespace vexil
