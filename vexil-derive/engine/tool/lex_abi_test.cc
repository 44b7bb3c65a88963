/*
 * Calls the C lexer and reads its bytes back into one line of text, so that a test can compare a
 * whole answer at once. The constructor copies and frees the output, then a cursor moves through
 * the copy. The trees and the error are read from that same cursor, so a test checks the status
 * first and reads just one of them, once.
 */
#include "tool/lex_abi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vexil {
namespace {

// The answer of vexil_lex, read back as text: each tree as its kind and
// text with its range `@begin-end`, a group as `(…)` around its contents.
class Answer {
 public:
  explicit Answer(std::string_view source) {
    vexil_output out;
    status_ = vexil_lex(reinterpret_cast<const uint8_t*>(source.data()), source.size(), &out);
    bytes_.assign(reinterpret_cast<const char*>(out.data), out.len);
    vexil_free(&out);
  }

  int status() const { return status_; }

  std::string trees() {
    std::string out;
    while (at_ < bytes_.size()) {
      if (!out.empty()) out += ' ';
      switch (u8()) {
        case VEXIL_TAG_IDENT: {
          bool raw = u8() != 0;
          // The range precedes the text in the bytes but follows it in print, so it is read first
          // and held.
          std::string r = range();
          out += (raw ? "r#" : "") + text() + r;
          break;
        }
        case VEXIL_TAG_PUNCT: {
          char ch = static_cast<char>(u8());
          bool joint = u8() != 0;
          out += std::string(1, ch) + (joint ? "j" : "") + range();
          break;
        }
        case VEXIL_TAG_LITERAL: {
          std::string r = range();
          out += text() + r;
          break;
        }
        case VEXIL_TAG_OPEN: {
          std::string delimiter = std::to_string(u8());
          out += "open" + delimiter + range();
          break;
        }
        case VEXIL_TAG_CLOSE:
          out += "close" + range();
          break;
        default:
          return out + " bad tag";
      }
    }
    return out;
  }

  std::string error() {
    std::string r = range();
    return text() + r;
  }

 private:
  // Past the end this gives 0, so a cut-off answer shows up as a mismatch.
  uint8_t u8() { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : 0; }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{u8()} << (8 * i);
    return v;
  }
  std::string range() {
    // Read in its own statement: operands of `+` have no fixed order, and the two ends could swap.
    uint32_t begin = u32();
    return "@" + std::to_string(begin) + "-" + std::to_string(u32());
  }
  std::string text() {
    uint32_t n = u32();
    std::string t = bytes_.substr(at_, n);
    at_ += n;
    return t;
  }

  int status_;
  std::string bytes_;
  size_t at_ = 0;
};

TEST(VexilLex, WritesTreesWithTheirRanges) {
  Answer a("f(r#x, 'a) \"s\"");
  ASSERT_EQ(a.status(), VEXIL_OK);
  // The range of `r#x` covers its prefix, 2 to 5. The lifetime comes as a joint `'` and the name
  // after it.
  EXPECT_EQ(a.trees(), "f@0-1 open0@1-2 r#x@2-5 ,@5-6 'j@7-8 a@8-9 close@9-10 \"s\"@11-14");
}

TEST(VexilLex, WritesADocCommentAsItsAttribute) {
  Answer a("/// d\n");
  ASSERT_EQ(a.status(), VEXIL_OK);
  // The range stops before the newline, and "open2" is the bracket of `#[...]`.
  EXPECT_EQ(a.trees(), "#@0-5 open2@0-5 doc@0-5 =@0-5 \" d\"@0-5 close@0-5");
}

TEST(VexilLex, AnEmptySourceHasNoTrees) {
  Answer a("");
  ASSERT_EQ(a.status(), VEXIL_OK);
  EXPECT_EQ(a.trees(), "");
}

TEST(VexilLex, ReportsALexErrorWithItsRange) {
  Answer a("x {\n  y )");
  ASSERT_EQ(a.status(), VEXIL_LEX_ERROR);
  // The newline counts as a byte: `{` is at 2, `y` at 6, the stray `)` at 8.
  EXPECT_EQ(a.error(), "mismatched closing delimiter: `)`@8-9");
}

}  // namespace
}  // namespace vexil
