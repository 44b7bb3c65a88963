#include "platform/syntax/ty.h"

#include <gtest/gtest.h>

#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil::syntax {
namespace {

// Indices in `Type`, in the order of its alternatives.
enum Form : size_t {
  Array,
  BareFn,
  Group,
  ImplTrait,
  Infer,
  Macro,
  Never,
  Paren,
  PathType,
  Ptr,
  Reference,
  Slice,
  TraitObject,
  Tuple
};

struct TypeCase {
  const char* source;
  Form form;
};

class TypeForms : public testing::TestWithParam<TypeCase> {};

TEST_P(TypeForms, ParseAsTheirFormAndPrintAsWritten) {
  const TypeCase& type = GetParam();
  TokenStream tokens = lex_ok(type.source);
  Result<Type> ty = parse_tokens(tokens, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  EXPECT_EQ(ty->index(), type.form);
  EXPECT_EQ(printed_node(*ty), printed(type.source));
}

INSTANTIATE_TEST_SUITE_P(
    Types, TypeForms,
    testing::Values(
        TypeCase{"u8", PathType}, TypeCase{"::std::vec::Vec<T>", PathType},
        TypeCase{"<T as Trait>::Assoc", PathType}, TypeCase{"<T>::Assoc", PathType},
        TypeCase{"Self::Item", PathType},
        TypeCase{"Box<dyn Fn(A, B) -> C + Send + 'static>", PathType},
        TypeCase{"HashMap<K, Vec<Option<T>>>", PathType}, TypeCase{"&'a mut T", Reference},
        TypeCase{"&&T", Reference}, TypeCase{"&'static str", Reference}, TypeCase{"*const T", Ptr},
        TypeCase{"*mut [u8]", Ptr}, TypeCase{"[T]", Slice}, TypeCase{"[T; N + 1]", Array},
        TypeCase{"[[u8; 4]; { N }]", Array}, TypeCase{"()", Tuple}, TypeCase{"(T,)", Tuple},
        TypeCase{"(A, B)", Tuple}, TypeCase{"(T)", Paren}, TypeCase{"fn()", BareFn},
        TypeCase{"unsafe extern \"C\" fn(A, b: B, ...) -> C", BareFn},
        TypeCase{"extern fn(_: u8)", BareFn}, TypeCase{"for<'a> fn(&'a u8) -> &'a u8", BareFn},
        TypeCase{"fn(#[attr] x: u8) -> !", BareFn}, TypeCase{"dyn A + B + 'a", TraitObject},
        TypeCase{"dyn for<'a> Fn(&'a T) -> U + Send", TraitObject},
        TypeCase{"dyn ?Sized + (Trait) +", TraitObject}, TypeCase{"A + Send", TraitObject},
        TypeCase{"(Trait) + Send", TraitObject}, TypeCase{"for<'a> Trait<'a>", TraitObject},
        TypeCase{"impl Trait + 'a", ImplTrait},
        TypeCase{"impl Iterator<Item = u8> + use<'a, T>", ImplTrait}, TypeCase{"!", Never},
        TypeCase{"_", Infer}, TypeCase{"m!(a b)", Macro}, TypeCase{"a::m![x]", Macro}));

TEST(Type, ReferenceKeepsItsParts) {
  TokenStream tokens = lex_ok("&'a mut Vec<T>");
  Result<Type> ty = parse_tokens(tokens, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  const TypeReference& ref = std::get<TypeReference>(*ty);
  EXPECT_EQ(ref.lifetime->name(), "a");
  EXPECT_NE(ref.mut_token, nullptr);
  EXPECT_EQ(print(ref.elem->tokens()), printed("Vec<T>"));
}

TEST(Type, QualifiedSelfCountsTheTraitSegments) {
  TokenStream tokens = lex_ok("<Vec<T> as a::Trait<U>>::Assoc");
  Result<Type> ty = parse_tokens(tokens, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  const TypePath& path = std::get<TypePath>(*ty);
  ASSERT_TRUE(path.qself);
  EXPECT_EQ(print(path.qself->ty->tokens()), printed("Vec<T>"));
  EXPECT_EQ(path.qself->position, 2u);
  ASSERT_EQ(path.path.segments.size(), 3u);
  EXPECT_EQ(path.path.segments[2].ident->text, "Assoc");
}

TEST(Type, ArrayKeepsItsLength) {
  TokenStream tokens = lex_ok("[u8; N * 2]");
  Result<Type> ty = parse_tokens(tokens, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  EXPECT_EQ(print(std::get<TypeArray>(*ty).len), printed("N * 2"));
}

TEST(Type, BareFnKeepsItsParts) {
  TokenStream tokens = lex_ok("unsafe extern \"C\" fn(a: A, B, args: ...) -> C");
  Result<Type> ty = parse_tokens(tokens, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  const TypeBareFn& fn = std::get<TypeBareFn>(*ty);
  EXPECT_NE(fn.unsafe_token, nullptr);
  EXPECT_EQ(fn.abi->name->text, "\"C\"");
  ASSERT_EQ(fn.inputs.size(), 2u);
  EXPECT_EQ(fn.inputs[0].name->text, "a");
  EXPECT_EQ(fn.inputs[1].name, nullptr);
  EXPECT_EQ(fn.variadic->name->text, "args");
  EXPECT_EQ(print(fn.output->ty->tokens()), "C");
}

TEST(Type, TraitBoundsKeepTheirModifiers) {
  TokenStream tokens = lex_ok("dyn ?Sized + for<'a> Fn(&'a u8) + 'b");
  Result<Type> ty = parse_tokens(tokens, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  const Bounds& bounds = std::get<TypeTraitObject>(*ty).bounds;
  ASSERT_EQ(bounds.size(), 3u);
  EXPECT_NE(std::get<TraitBound>(bounds[0]).question, nullptr);
  EXPECT_EQ(std::get<TraitBound>(bounds[1]).lifetimes->lifetimes.size(), 1u);
  EXPECT_EQ(std::get<Lifetime>(bounds[2]).name(), "b");
}

TEST(Type, WithoutPlusStopsBeforeTheBound) {
  TokenStream tokens = lex_ok("dyn A + B");
  Cursor c(tokens.range(), Span::call_site());
  Result<Type> ty = parse_type_without_plus(c);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  EXPECT_EQ(std::get<TypeTraitObject>(*ty).bounds.size(), 1u);
  EXPECT_TRUE(c.peek_punct('+'));
}

TEST(Type, AnInvisibleGroupIsOneType) {
  TokenStream tokens = with_fragments("Box<$>", {"dyn Error + Send"});
  Result<Type> ty = parse_tokens(tokens, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  const auto& args =
      std::get<AngleBracketedGenericArguments>(std::get<TypePath>(*ty).path.segments[0].arguments);
  const Type& arg = std::get<Type>(args.args[0]);
  const TypeGroup& group = std::get<TypeGroup>(arg);
  EXPECT_TRUE(std::holds_alternative<TypeTraitObject>(*group.elem));
  EXPECT_EQ(arg.tokens().begin, group.group);
}

struct Malformed {
  const char* source;
  const char* message;
  const char* at;  // null: the end of input at the call site
};

class TypeErrors : public testing::TestWithParam<Malformed> {};

TEST_P(TypeErrors, PointAtTheOffendingToken) {
  const Malformed& malformed = GetParam();
  TokenStream tokens = lex_ok(malformed.source);
  Result<Type> ty = parse_tokens(tokens, &parse_type);
  ASSERT_FALSE(ty.ok());
  EXPECT_EQ(ty.error().message(), malformed.message);
  EXPECT_EQ(ty.error().start(), malformed.at ? span_of(tokens, malformed.at) : Span::call_site());
}

INSTANTIATE_TEST_SUITE_P(
    Types, TypeErrors,
    testing::Values(
        Malformed{"",
                  "unexpected end of input, expected one of: `for`, parentheses, `fn`, "
                  "`unsafe`, `extern`, identifier, `::`, `<`, `dyn`, square brackets, `*`, `&`, "
                  "`!`, `impl`, `_`, lifetime",
                  nullptr},
        Malformed{"struct",
                  "expected one of: `for`, parentheses, `fn`, `unsafe`, `extern`, "
                  "identifier, `::`, `<`, `dyn`, square brackets, `*`, `&`, `!`, `impl`, `_`, "
                  "lifetime",
                  "struct"},
        Malformed{"*T", "expected `const` or `mut`", "T"},
        Malformed{"&dyn A + B", "unexpected token", "+"},
        Malformed{"dyn 'a", "at least one trait is required for an object type", "dyn"},
        Malformed{"impl 'a", "at least one trait must be specified", "impl"},
        Malformed{"[T; ]", "unexpected end of input, expected an expression", "]"},
        Malformed{"[T U]", "expected `;`", "U"}, Malformed{"(A B)", "expected `,`", "B"},
        Malformed{"Vec<T", "unexpected end of input, expected `,`", nullptr},
        Malformed{"<T as Trait>", "unexpected end of input, expected `::`", nullptr},
        Malformed{"for<'a> [u8]", "expected one of: `fn`, `unsafe`, `extern`, identifier, `::`",
                  "["},
        Malformed{"for<T> fn()", "expected lifetime", "T"},
        Malformed{"unsafe fn", "unexpected end of input, expected parentheses", nullptr},
        Malformed{"fn(..., a)", "unexpected token", "a"},
        Malformed{"a::fn", "expected identifier, found keyword `fn`", "fn"}));

}  // namespace
}  // namespace vexil::syntax
