// Lexes Rust source text into token trees, as the compiler would hand them
// to a derive: for unit tests, templates and tools.
#ifndef VEXIL_PLATFORM_LEXER_H_
#define VEXIL_PLATFORM_LEXER_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/token.h"

namespace vexil {

/// Lexes `source`. The text of the returned trees borrows from `source`,
/// which must outlive the stream (doc comments, whose text the stream keeps,
/// excepted). Trees are numbered as the bridge numbers the compiler's, so
/// lexed input behaves as real input does: tree `i` in preorder has origin
/// `i`, and spans count from 1 in preorder, a group taking three in a row
/// (its own, its opening and its closing delimiter) before its contents.
Result<TokenStream> lex(std::string_view source);

/// Where a token stands in the source: bytes [begin, end).
struct SourceRange {
  uint32_t begin = 0;
  uint32_t end = 0;
};

/// Lexes as `lex` does and records where every span stands, for tools that
/// point into the file: `ranges[s]` for span `s`. A group's own span covers
/// it from its opening to its closing delimiter, and every token of a doc
/// comment's attribute covers the comment. On an error, the error's span
/// has its range too.
Result<TokenStream> lex_with_ranges(std::string_view source, std::vector<SourceRange>& ranges);

}  // namespace vexil

#endif  // VEXIL_PLATFORM_LEXER_H_
