#include "platform/test_util.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/lexer.h"
#include "platform/print.h"

namespace vexil {

TokenStream lex_ok(std::string_view source) {
  Result<TokenStream> lexed = lex(source);
  if (!lexed) {
    ADD_FAILURE() << "does not lex: " << lexed.error().message() << "\n  in: " << source;
    return {};
  }
  // Marking every text as owned makes the copy below store it, so the
  // result no longer borrows from `source`.
  std::vector<TokenTree> trees(lexed->trees().begin(), lexed->trees().end());
  for (TokenTree& t : trees)
    if (t.kind == TokenKind::Ident || t.kind == TokenKind::Literal) t.owned = true;
  TokenStream out;
  out.append(TokenRange{trees.data(), trees.data() + trees.size()});
  return out;
}

std::string printed(std::string_view source) { return print(lex_ok(source)); }

}  // namespace vexil
