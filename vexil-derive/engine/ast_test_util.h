// A parsed item and its model for the model's tests: the model refers into
// the parsed item, which refers into its tokens, so the fixture keeps all
// three alive.
#ifndef VEXIL_AST_TEST_UTIL_H_
#define VEXIL_AST_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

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
    built.emplace(Input::from_tree(*item, input));
  }
  TokenStream tokens;
  std::optional<syntax::DeriveInput> item;
  Input input;
  std::optional<Result<void>> built;

  bool ok() const { return built && built->ok(); }
  /// The error's message, or "" when the model was built.
  std::string error() const { return built && !built->ok() ? built->error().message() : ""; }
  const Struct& as_struct() const {
    EXPECT_EQ(input.kind(), Input::Kind::Struct);
    return input.as_struct();
  }
  const Enum& as_enum() const {
    EXPECT_EQ(input.kind(), Input::Kind::Enum);
    return input.as_enum();
  }
};

}  // namespace vexil

#endif  // VEXIL_AST_TEST_UTIL_H_
