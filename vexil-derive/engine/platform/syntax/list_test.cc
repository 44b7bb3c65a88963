/*
 * Checks that arena allocations stay in place and aligned, and that lists built in an arena keep
 * their items as they grow. The copy tests share one block between lists, then push to each in
 * turn, so a write into shared storage would show up in another list's contents.
 */
#include "platform/syntax/list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/print.h"
#include "platform/test_util.h"

namespace vexil::syntax {
namespace {

std::vector<int> items(const List<int>& list) { return {list.begin(), list.end()}; }

TEST(Arena, KeepsEveryAllocationInPlaceAndAligned) {
  Arena arena;
  std::vector<uint64_t*> made;
  for (uint64_t i = 0; i < 3000; ++i) {  // several chunks, and one larger than a chunk
    made.push_back(new (arena) uint64_t(i));
    // Runs of 1 to 7 bytes leave the next free byte unaligned for the following uint64_t.
    char* odd = arena.allocate_array<char>(i % 7 + 1);
    odd[0] = 'x';
  }
  void* big = arena.allocate(1 << 21, 16);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 16, 0u);
  for (uint64_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(made[i]) % alignof(uint64_t), 0u);
    ASSERT_EQ(*made[i], i);
  }
  Arena moved = static_cast<Arena&&>(arena);
  EXPECT_EQ(*made.back(), made.size() - 1);  // a move keeps the chunks
}

TEST(List, GrowsAndKeepsItsItems) {
  Arena arena;
  List<int> list{};
  EXPECT_TRUE(list.empty());
  for (int i = 0; i < 100; ++i) list.push(arena, i);
  ASSERT_EQ(list.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(list[i], i);
}

TEST(List, APushToOneCopyNeverShowsInAnother) {
  Arena arena;
  List<int> original{};
  for (int i = 0; i < 3; ++i) original.push(arena, i);  // room for a fourth
  List<int> first = original;
  List<int> second = original;
  // All three lists share a block of capacity four with one free slot. Each copy must move before
  // writing item 3, while the original, pushed last, fills that slot in place.
  first.push(arena, 10);
  second.push(arena, 20);
  original.push(arena, 30);
  EXPECT_EQ(items(first), (std::vector<int>{0, 1, 2, 10}));
  EXPECT_EQ(items(second), (std::vector<int>{0, 1, 2, 20}));
  EXPECT_EQ(items(original), (std::vector<int>{0, 1, 2, 30}));
}

TEST(Punctuated, CopiesKeepTheirOwnSeparators) {
  TokenStream tokens = lex_ok("'a , 'b ,");
  const TokenTree* t = tokens.trees().data();  // `'`, `a`, `,`, `'`, `b`, `,`
  Node a{{t, t + 2}}, b{{t + 3, t + 5}};
  Arena arena;
  Punctuated<Node> list{};
  list.push_value(arena, a);
  Punctuated<Node> copy = list;
  // The original owns the block, so this writes slot 0, which the copy still shares. The copy's
  // own trailing flag stays false, so its next push moves it and sets its slot 0 to null.
  list.push_punct(arena, t + 2);
  copy.push(arena, b);  // its separator is made, and the original keeps its own
  copy.push_punct(arena, t + 5);
  list.push_value(arena, b);
  TokenStream printed_list, printed_copy;
  list.to_tokens(printed_list);
  copy.to_tokens(printed_copy);
  EXPECT_EQ(print(printed_list), "'a , 'b");
  EXPECT_FALSE(list.trailing());
  EXPECT_EQ(print(printed_copy), "'a , 'b ,");
  EXPECT_TRUE(copy.trailing());
  // Both commas print alike, so only the spans tell the made separator from the one in the input.
  EXPECT_EQ(printed_copy.trees()[2].span, Span::call_site());
  EXPECT_EQ(printed_list.trees()[2].span, t[2].span);
}

}  // namespace
}  // namespace vexil::syntax
