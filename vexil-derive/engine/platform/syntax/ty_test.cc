/*
 * Turns short Rust snippets into type nodes and checks the result, or the error when they don't
 * parse. Each test lexes its text into a stream, parses it into an arena and then looks at the
 * node through `form<...>`. Nodes hold ranges of trees instead of copies, so the arena and the
 * stream are declared first and outlive the result. Two parameterized suites cover many sources in
 * one way each, accepted and rejected, while the single tests open one node and check its parts.
 */
#include "platform/syntax/ty.h"

#include <gtest/gtest.h>

#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil::syntax {
namespace {

using Form = TypeKind;

// `form` is the kind of the outermost node only: `[[u8; 4]; { N }]` expects `Array` for its outer
// brackets, whatever the element is.
struct TypeCase {
  const char* source;
  Form form;
};

class TypeForms : public testing::TestWithParam<TypeCase> {};

// Both sides of the last check go through the same printer, so spacing in the source doesn't
// matter. What it proves is that the node's range covers the whole type, down to the trailing `+`
// of `dyn ?Sized + (Trait) +`.
TEST_P(TypeForms, ParseAsTheirFormAndPrintAsWritten) {
  Arena arena;
  const TypeCase& type = GetParam();
  TokenStream tokens = lex_ok(type.source);
  Result<const Type*> ty = parse_tokens(tokens, arena, &parse_type);
  // `ASSERT_TRUE` leaves the test on failure, which the lines below need: they dereference the
  // result.
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  EXPECT_EQ((*ty)->kind, type.form);
  EXPECT_EQ(printed_node(*ty), printed(type.source));
}

// Several cases sit next to a near twin that must parse differently. `(T)` is a `Paren` but `(T,)`
// a `Tuple`; `for<'a>` leads to a `BareFn` before `fn` and to a `TraitObject` before a trait; and
// a plain path becomes a `TraitObject` once a `+` follows, as in `A + Send`.
INSTANTIATE_TEST_SUITE_P(
    Types, TypeForms,
    testing::Values(TypeCase{"u8", Form::Path}, TypeCase{"::std::vec::Vec<T>", Form::Path},
                    TypeCase{"<T as Trait>::Assoc", Form::Path}, TypeCase{"<T>::Assoc", Form::Path},
                    TypeCase{"Self::Item", Form::Path},
                    TypeCase{"Box<dyn Fn(A, B) -> C + Send + 'static>", Form::Path},
                    TypeCase{"HashMap<K, Vec<Option<T>>>", Form::Path},
                    TypeCase{"&'a mut T", Form::Reference}, TypeCase{"&&T", Form::Reference},
                    TypeCase{"&'static str", Form::Reference}, TypeCase{"*const T", Form::Ptr},
                    TypeCase{"*mut [u8]", Form::Ptr}, TypeCase{"[T]", Form::Slice},
                    TypeCase{"[T; N + 1]", Form::Array}, TypeCase{"[[u8; 4]; { N }]", Form::Array},
                    TypeCase{"()", Form::Tuple}, TypeCase{"(T,)", Form::Tuple},
                    TypeCase{"(A, B)", Form::Tuple}, TypeCase{"(T)", Form::Paren},
                    TypeCase{"fn()", Form::BareFn},
                    TypeCase{"unsafe extern \"C\" fn(A, b: B, ...) -> C", Form::BareFn},
                    TypeCase{"extern fn(_: u8)", Form::BareFn},
                    TypeCase{"for<'a> fn(&'a u8) -> &'a u8", Form::BareFn},
                    TypeCase{"fn(#[attr] x: u8) -> !", Form::BareFn},
                    TypeCase{"dyn A + B + 'a", Form::TraitObject},
                    TypeCase{"dyn for<'a> Fn(&'a T) -> U + Send", Form::TraitObject},
                    TypeCase{"dyn ?Sized + (Trait) +", Form::TraitObject},
                    TypeCase{"A + Send", Form::TraitObject},
                    TypeCase{"(Trait) + Send", Form::TraitObject},
                    TypeCase{"for<'a> Trait<'a>", Form::TraitObject},
                    TypeCase{"impl Trait + 'a", Form::ImplTrait},
                    TypeCase{"impl Iterator<Item = u8> + use<'a, T>", Form::ImplTrait},
                    TypeCase{"!", Form::Never}, TypeCase{"_", Form::Infer},
                    TypeCase{"m!(a b)", Form::Macro}, TypeCase{"a::m![x]", Form::Macro}));

TEST(Type, ReferenceKeepsItsParts) {
  Arena arena;
  TokenStream tokens = lex_ok("&'a mut Vec<T>");
  Result<const Type*> ty = parse_tokens(tokens, arena, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  const TypeReference& ref = form<TypeReference>(*ty);
  // A lifetime's name comes without its apostrophe: `'a` gives `a`.
  EXPECT_EQ(ref.lifetime->name(), "a");
  EXPECT_NE(ref.mut_token, nullptr);
  EXPECT_EQ(print(ref.elem->tokens), printed("Vec<T>"));
}

TEST(Type, QualifiedSelfCountsTheTraitSegments) {
  Arena arena;
  TokenStream tokens = lex_ok("<Vec<T> as a::Trait<U>>::Assoc");
  Result<const Type*> ty = parse_tokens(tokens, arena, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  const TypePath& path = form<TypePath>(*ty);
  ASSERT_TRUE(path.qself);
  EXPECT_EQ(print(path.qself->ty->tokens), printed("Vec<T>"));
  // The trait's path and the rest are joined in one list of segments: `a`, `Trait<U>`, `Assoc`.
  // `position` counts those written before the closing `>`, here 2, so it is also the index of the
  // first segment after it.
  EXPECT_EQ(path.qself->position, 2u);
  ASSERT_EQ(path.path.segments.size(), 3u);
  EXPECT_EQ(path.path.segments[2].ident->text, "Assoc");
}

TEST(Type, ArrayKeepsItsLength) {
  Arena arena;
  TokenStream tokens = lex_ok("[u8; N * 2]");
  Result<const Type*> ty = parse_tokens(tokens, arena, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  // The length has to reach the closing bracket: a parse that stopped at `N` would print less than
  // `N * 2`.
  EXPECT_EQ(print(form<TypeArray>(*ty).len), printed("N * 2"));
}

TEST(Type, BareFnKeepsItsParts) {
  Arena arena;
  TokenStream tokens = lex_ok("unsafe extern \"C\" fn(a: A, B, args: ...) -> C");
  Result<const Type*> ty = parse_tokens(tokens, arena, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  const TypeBareFn& fn = form<TypeBareFn>(*ty);
  EXPECT_NE(fn.unsafe_token, nullptr);
  // The ABI name is a literal and keeps its text as written, quotes included.
  EXPECT_EQ(fn.abi->name->text, "\"C\"");
  // `args: ...` is stored in `variadic` and not among the inputs, so three entries in the source
  // give two here. An input without a name, such as `B`, has a null `name`.
  ASSERT_EQ(fn.inputs.size(), 2u);
  EXPECT_EQ(fn.inputs[0].name->text, "a");
  EXPECT_EQ(fn.inputs[1].name, nullptr);
  EXPECT_EQ(fn.variadic->name->text, "args");
  EXPECT_EQ(print(fn.output->ty->tokens), "C");
}

TEST(Type, TraitBoundsKeepTheirModifiers) {
  Arena arena;
  TokenStream tokens = lex_ok("dyn ?Sized + for<'a> Fn(&'a u8) + 'b");
  Result<const Type*> ty = parse_tokens(tokens, arena, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  const Bounds& bounds = form<TypeTraitObject>(*ty).bounds;
  ASSERT_EQ(bounds.size(), 3u);
  // Bounds stay in source order, and each index is read as the bound type expected there: `?Sized`
  // and `Fn` as trait bounds, `'b` as a lifetime bound.
  EXPECT_NE(form<TraitBound>(bounds[0]).question, nullptr);
  EXPECT_EQ(form<TraitBound>(bounds[1]).lifetimes->lifetimes.size(), 1u);
  EXPECT_EQ(form<LifetimeBound>(bounds[2]).lifetime.name(), "b");
}

TEST(Type, WithoutPlusStopsBeforeTheBound) {
  Arena arena;
  TokenStream tokens = lex_ok("dyn A + B");
  // The parser is called on a cursor of its own because `parse_tokens` reports leftover input as
  // an error, as the `&dyn A + B` case below shows. Here the leftover is the point: `+ B` must
  // still be unread.
  Cursor c(tokens.range(), Span::call_site());
  Result<const Type*> ty = parse_type_without_plus(c, arena);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  EXPECT_EQ(form<TypeTraitObject>(*ty).bounds.size(), 1u);
  EXPECT_TRUE(c.peek_punct('+'));
}

TEST(Type, AnInvisibleGroupIsOneType) {
  Arena arena;
  TokenStream tokens = with_fragments("Box<$>", {"dyn Error + Send"});
  Result<const Type*> ty = parse_tokens(tokens, arena, &parse_type);
  ASSERT_TRUE(ty.ok()) << ty.error().message();
  const auto& args =
      form<AngleBracketedGenericArguments>(form<TypePath>(*ty).path.segments[0].arguments);
  const Type* arg = form<TypeArgument>(args.args[0]).ty;
  const TypeGroup& group = form<TypeGroup>(arg);
  // The argument is a `TypeGroup` around the trait object, not the trait object itself, so the `+`
  // inside stays within one type.
  EXPECT_EQ(group.elem->kind, TypeKind::TraitObject);
  // The range starts at the group's own entry, not at its first content, so copying the argument's
  // tokens carries the group along.
  EXPECT_EQ(arg->tokens.begin, group.group);
}

// The message is compared in full, so a change of wording or of the order of expected tokens in
// the parser has to be repeated here.
struct Malformed {
  const char* source;
  const char* message;
  const char* at;  // null: the end of input at the call site
};

class TypeErrors : public testing::TestWithParam<Malformed> {};

TEST_P(TypeErrors, PointAtTheOffendingToken) {
  Arena arena;
  const Malformed& malformed = GetParam();
  TokenStream tokens = lex_ok(malformed.source);
  Result<const Type*> ty = parse_tokens(tokens, arena, &parse_type);
  ASSERT_FALSE(ty.ok());
  EXPECT_EQ(ty.error().message(), malformed.message);
  // Just the start of the error is checked, against the span of the token that `at` spells.
  EXPECT_EQ(ty.error().start(), malformed.at ? span_of(tokens, malformed.at) : Span::call_site());
}

// Where input runs out decides the place. `[T; ]` ends inside a bracket group, so the error points
// at the closing `]`; `Vec<T` has no group, as `<` is plain punctuation, and falls back to the
// call site. A bound list with lifetimes alone is reported at its `dyn` or `impl` keyword, not at
// the lifetime.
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
