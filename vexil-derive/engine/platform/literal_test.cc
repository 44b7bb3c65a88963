#include "platform/literal.h"

#include <gtest/gtest.h>

namespace vexil {
namespace {

TEST(StringLiteral, EscapesWhatCannotStandRaw) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view value;
    const char* literal;
  };
  const Case cases[] = {
      {"plain {x}", R"("plain {x}")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\n\r\t", R"("\n\r\t")"},
      {"\x01\x7f", R"("\x01\x7f")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      // Escapes at either end of the raw runs between them.
      {"\"a\\b\nlonger raw text\t", R"("\"a\\b\nlonger raw text\t")"},
      {"a\0b\0"sv, R"("a\0b\0")"},
      // Text-direction controls, which the compiler denies unescaped in a
      // literal, from U+202A to U+202E and U+2066 to U+2069.
      {"a\xe2\x80\xae"
       "b",
       R"("a\u{202e}b")"},
      {"\xe2\x80\xaa\xe2\x80\xac", R"("\u{202a}\u{202c}")"},
      {"\xe2\x81\xa6x\xe2\x81\xa9", R"("\u{2066}x\u{2069}")"},
      // Their neighbours stand raw: U+2029, U+202F, U+2065, U+206A.
      {"\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
       "\"\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\""},
      // So do other characters led by the same byte (U+20AC), and a lead
      // byte cut short at the end.
      {"1\xe2\x82\xac x\xe2\x80", "\"1\xe2\x82\xac x\xe2\x80\""},
  };
  for (const Case& c : cases) EXPECT_EQ(string_literal(c.value), c.literal) << c.literal;
}

}  // namespace
}  // namespace vexil
