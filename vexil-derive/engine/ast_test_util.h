// A parsed item and its model for the model's tests: the model refers into
// the parsed item, which refers into its tokens, so the fixture keeps all
// three alive.
#ifndef VEXIL_AST_TEST_UTIL_H_
#define VEXIL_AST_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <variant>

#include "ast.h"
#include "platform/syntax/derive.h"
#include "platform/test_util.h"

namespace vexil {

struct Model {
  explicit Model(std::string_view source) : Model(lex_ok(source)) {}
  explicit Model(TokenStream lexed) : tokens(std::move(lexed)) {
    Result<syntax::DeriveInput> parsed = syntax::parse_derive_input(tokens);
    if (!parsed) {
      ADD_FAILURE() << parsed.error().message();
      return;
    }
    item.emplace(std::move(*parsed));
    input.emplace(Input::from_tree(*item));
  }
  TokenStream tokens;
  std::optional<syntax::DeriveInput> item;
  std::optional<Result<Input>> input;

  bool ok() const { return input && input->ok(); }
  /// The error's message, or "" when the model was built.
  std::string error() const { return input && !input->ok() ? input->error().message() : ""; }
  const Struct& as_struct() const { return std::get<Struct>(**input); }
  const Enum& as_enum() const { return std::get<Enum>(**input); }
};

}  // namespace vexil

#endif  // VEXIL_AST_TEST_UTIL_H_
