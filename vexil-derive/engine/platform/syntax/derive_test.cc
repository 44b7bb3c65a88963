/*
 * Tests `parse_derive_input` on whole items: accepted shapes, the parts kept in the nodes,
 * discriminant expressions, macro fragments, errors with their positions, and the nesting limit.
 * The tests turn a source string into tokens, parse them, and compare either the resulting nodes
 * and printed tokens or the error. The token stream is held in a local variable while the result
 * is read, because the nodes point into its trees. The nesting tests do their parsing on a thread
 * with a very large stack.
 */
#include "platform/syntax/derive.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil::syntax {
namespace {

// One accepted item with what its nodes should hold. `fields` and `semi` are compared for structs
// alone; in enum and union rows they merely fill their place in the initializer.
struct Shape {
  const char* source;
  DataKind data;
  FieldsKind fields;  // of a struct or union
  size_t count;       // fields or variants
  bool semi;          // a struct ending in `;`
  size_t predicates;  // in the where clause, wherever it stands
};

class DeriveShapes : public testing::TestWithParam<Shape> {};

// Printing `input->tokens` must give back the whole source, which also shows that the recorded
// range runs from the first attribute to the closing brace or `;`. Predicates are counted in
// `generics`, whichever side of the fields the clause was on.
TEST_P(DeriveShapes, ParseAndPrintAsWritten) {
  const Shape& shape = GetParam();
  TokenStream tokens = lex_ok(shape.source);
  Result<DeriveInput> input = parse_derive_input(tokens);
  ASSERT_TRUE(input.ok()) << input.error().message();
  EXPECT_EQ(print(input->tokens), printed(shape.source));
  EXPECT_EQ(input->data->kind, shape.data);
  EXPECT_EQ(input->generics->where_clause.predicates.size(), shape.predicates);
  // `as` returns null for another kind, so the chain of tests picks the branch that fits the
  // parsed body.
  if (auto* data = input->data->as<DataStruct>()) {
    EXPECT_EQ(data->fields.kind, shape.fields);
    EXPECT_EQ(data->fields.fields.size(), shape.count);
    EXPECT_EQ(data->semi != nullptr, shape.semi);
  } else if (auto* data = input->data->as<DataEnum>()) {
    EXPECT_EQ(data->variants.size(), shape.count);
  } else {
    EXPECT_EQ(form<DataUnion>(input->data).fields.fields.size(), shape.count);
  }
}

// The where clause rows take different paths: `struct S<T>(T) where T: Clone;` reads it after the
// fields, while `struct S<T> where T: Clone;` reads it first and then finds a `;`, leaving a unit
// struct with one predicate. `struct S where {}` has the keyword but no predicates, so its count
// is 0.
INSTANTIATE_TEST_SUITE_P(
    Items, DeriveShapes,
    testing::Values(
        Shape{"struct S;", DataKind::Struct, FieldsKind::Unit, 0, true, 0},
        Shape{"pub struct S { a: u8, pub(crate) b: Vec<T>, }", DataKind::Struct, FieldsKind::Named,
              2, false, 0},
        Shape{"struct S(u8, pub String);", DataKind::Struct, FieldsKind::Unnamed, 2, true, 0},
        Shape{"struct S<T>(T) where T: Clone;", DataKind::Struct, FieldsKind::Unnamed, 1, true, 1},
        Shape{"struct S<T> where T: Clone, { t: T }", DataKind::Struct, FieldsKind::Named, 1, false,
              1},
        Shape{"struct S<T> where T: Clone;", DataKind::Struct, FieldsKind::Unit, 0, true, 1},
        Shape{"struct S where {}", DataKind::Struct, FieldsKind::Named, 0, false, 0},
        Shape{"#[derive(Error)] #[error(\"x\")] pub(in crate::m) struct S;", DataKind::Struct,
              FieldsKind::Unit, 0, true, 0},
        Shape{"enum E { A = 1, B(u8), C { x: u8 }, }", DataKind::Enum, FieldsKind::Unit, 3, false,
              0},
        Shape{"enum E<T> where T: Debug {}", DataKind::Enum, FieldsKind::Unit, 0, false, 1},
        Shape{"union U { a: u8, b: f32 }", DataKind::Union, FieldsKind::Named, 2, false, 0},
        Shape{"union U<T> where T: Copy { a: T }", DataKind::Union, FieldsKind::Named, 1, false,
              1}));

// Follows one item from its attributes down to the fields of each variant, with an attribute at
// each of the three levels: item, variant and field.
TEST(DeriveInput, KeepsEveryPart) {
  TokenStream tokens = lex_ok(
      "#[derive(Error)] pub enum E<'a, T: Clone = String> { #[error(\"a\")] A { #[source] "
      "pub cause: Box<dyn Error + 'a> }, B(T, #[from] io::Error) = 2 }");
  Result<DeriveInput> input = parse_derive_input(tokens);
  ASSERT_TRUE(input.ok()) << input.error().message();
  EXPECT_EQ(input->attrs.size(), 1u);
  EXPECT_EQ(input->vis.kind, VisibilityKind::Public);
  EXPECT_EQ(input->ident->text, "E");
  // The two are `'a` and `T: Clone = String`; the bound and the default belong to `T` and add no
  // entry.
  EXPECT_EQ(input->generics->params.size(), 2u);
  const DataEnum& data = form<DataEnum>(input->data);
  const Variant& a = data.variants[0];
  EXPECT_TRUE(a.attrs[0].path().is_ident("error"));
  EXPECT_EQ(a.fields.kind, FieldsKind::Named);
  const Field& cause = a.fields.fields[0];
  EXPECT_TRUE(cause.attrs[0].path().is_ident("source"));
  EXPECT_EQ(cause.vis.kind, VisibilityKind::Public);
  EXPECT_EQ(cause.ident->text, "cause");
  EXPECT_EQ(print(cause.ty->tokens), printed("Box<dyn Error + 'a>"));
  const Variant& b = data.variants[1];
  EXPECT_EQ(b.fields.kind, FieldsKind::Unnamed);
  // A tuple field has no name, so its identifier is null rather than an empty token.
  EXPECT_EQ(b.fields.fields[1].ident, nullptr);
  EXPECT_TRUE(b.fields.fields[1].attrs[0].path().is_ident("from"));
  ASSERT_TRUE(b.discriminant);
  EXPECT_EQ(print(b.discriminant->expr), "2");
  // The variant's own range takes in its discriminant, not just the name and fields.
  EXPECT_EQ(print(b.tokens), printed("B(T, #[from] io::Error) = 2"));
}

// The comma in `f(2, 3)` lies inside a parenthesized group, so the reader passes over it as part
// of one tree. The first comma at the variant's own level ends the expression.
TEST(DeriveInput, DiscriminantRunsToTheNextComma) {
  TokenStream tokens = lex_ok("enum E { A = 1 + f(2, 3), B = -1 }");
  Result<DeriveInput> input = parse_derive_input(tokens);
  ASSERT_TRUE(input.ok()) << input.error().message();
  const DataEnum& data = form<DataEnum>(input->data);
  EXPECT_EQ(print(data.variants[0].discriminant->expr), printed("1 + f(2, 3)"));
  EXPECT_EQ(print(data.variants[1].discriminant->expr), printed("-1"));
}

// Angle brackets are plain punctuation, not groups, so the comma in `f::<A, B>()` is at the same
// level as the one between variants. The reader has to tell an argument list, whose commas belong
// to the expression, from a comparison such as `1 < 2`, where the next comma does end it.
TEST(DeriveInput, DiscriminantKeepsTurbofishArguments) {
  const char* exprs[] = {
      "f::<A, B>()",
      "f::<Vec<u8>, fn(u8) -> u8>()",
      "<T as Tr<A, B>>::N",
      "1 + <T>::f::<A, B>()",
      "1 < 2",
      "N as u8 < 3",
      "f() < M",
  };
  for (const char* expr : exprs) {
    std::string item = std::string("enum E { A = ") + expr + ", Z }";
    TokenStream tokens = lex_ok(item);
    Result<DeriveInput> input = parse_derive_input(tokens);
    ASSERT_TRUE(input.ok()) << item << ": " << input.error().message();
    const DataEnum& data = form<DataEnum>(input->data);
    EXPECT_EQ(print(data.variants[0].discriminant->expr), printed(expr)) << item;
    // `Z` must still be a variant of its own. If the `<` in `1 < 2` were taken to open an argument
    // list, the comma before `Z` would no longer count as a separator.
    EXPECT_EQ(data.variants.size(), 2u) << item;
  }
}

TEST(DeriveInput, SpansTheWholeItem) {
  TokenStream tokens = lex_ok("#[x] union U { a: u8 }");
  Result<DeriveInput> input = parse_derive_input(tokens);
  ASSERT_TRUE(input.ok()) << input.error().message();
  // An error about the whole item has to cover its attributes too, so it starts at `#` and not at
  // `union`.
  Error error = Error::spanning(input->tokens, "union as errors are not supported");
  EXPECT_EQ(error.start(), span_of(tokens, "#"));
  EXPECT_EQ(error.end(), span_of(tokens, "}"));
}

TEST(DeriveInput, AcceptsLifetimeFragmentsWhereverALifetimeStands) {
  // Each `$` a `$lt:lifetime`: parameter, bound, where-predicates, a
  // higher-ranked bound, a reference, an argument, a trait object.
  const char* source =
      "struct S<$, T: $ + Tr> where T: $, $: $, for<$> F: Fn(&$ u8) "
      "{ a: &$ str, b: Cow<$, str>, c: Box<dyn Tr + $> }";
  // The fragments fill the `$` marks from left to right. The where clause therefore reads `T: 'a,
  // 'a: 'b, for<'c> F: Fn(&'c u8)`, which is why three predicates are expected below.
  TokenStream tokens =
      with_fragments(source, {"'a", "'a", "'a", "'a", "'b", "'c", "'c", "'a", "'a", "'a"});
  Result<DeriveInput> input = parse_derive_input(tokens);
  ASSERT_TRUE(input.ok()) << input.error().message();
  EXPECT_EQ(input->generics->params.size(), 2u);
  EXPECT_EQ(input->generics->where_clause.predicates.size(), 3u);
  EXPECT_EQ(print(input->tokens), print(tokens));
}

TEST(DeriveInput, AcceptsMacroFragments) {
  // `$v:vis $i:ident` with an empty visibility, `$t:ty`, `#[$m:meta]`.
  TokenStream tokens =
      with_fragments("#[$] $ struct S($, $ u8);", {"error(\"x\")", "", "Vec<u8>", "pub(crate)"});
  Result<DeriveInput> input = parse_derive_input(tokens);
  ASSERT_TRUE(input.ok()) << input.error().message();
  EXPECT_TRUE(input->attrs[0].path().is_ident("error"));
  EXPECT_EQ(input->attrs[0].meta.kind, MetaKind::List);
  EXPECT_EQ(input->vis.kind, VisibilityKind::Inherited);
  EXPECT_FALSE(input->vis.tokens.empty());  // the empty group prints again
  const Fields& fields = form<DataStruct>(input->data).fields;
  // The type fragment stays visible as a group around `Vec<u8>` instead of being replaced by the
  // type inside it.
  EXPECT_EQ(fields.fields[0].ty->kind, TypeKind::Group);
  EXPECT_EQ(fields.fields[1].vis.kind, VisibilityKind::Restricted);
  TokenStream out;
  input->to_tokens(out);
  // Dropping the empty visibility group while printing would make the output shorter than the
  // input.
  EXPECT_EQ(out.trees().size(), tokens.trees().size());
}

// One refused item, with the exact message and the place where the error must start.
struct Failure {
  const char* source;
  const char* message;
  const char* at;  // the token the error points at; null for the call site
};

class DeriveErrors : public testing::TestWithParam<Failure> {};

TEST_P(DeriveErrors, PointAtTheOffendingToken) {
  const Failure& failure = GetParam();
  TokenStream tokens = lex_ok(failure.source);
  Result<DeriveInput> input = parse_derive_input(tokens);
  ASSERT_FALSE(input.ok());
  EXPECT_EQ(input.error().message(), failure.message);
  EXPECT_EQ(input.error().start(), failure.at ? span_of(tokens, failure.at) : Span::call_site());
}

// Where input runs out decides the position. At the top level no token is left, so the call site
// is used; inside a group the error points at the closing delimiter, as `struct S { a: }` does at
// `}`. Messages list the alternatives in the order the parser tried them, so reordering its checks
// changes the expected text.
INSTANTIATE_TEST_SUITE_P(
    Items, DeriveErrors,
    testing::Values(
        Failure{"", "unexpected end of input, expected one of: `struct`, `enum`, `union`", nullptr},
        Failure{"fn f() {}", "expected one of: `struct`, `enum`, `union`", "fn"},
        Failure{"struct", "unexpected end of input, expected identifier", nullptr},
        Failure{"struct fn;", "expected identifier, found keyword `fn`", "fn"},
        Failure{"struct S",
                "unexpected end of input, expected one of: `where`, parentheses, curly braces, "
                "`;`",
                nullptr},
        Failure{"struct S = 1;", "expected one of: `where`, parentheses, curly braces, `;`", "="},
        Failure{"struct S(u8)", "unexpected end of input, expected `where` or `;`", nullptr},
        Failure{"struct S(u8) where T: X", "unexpected end of input, expected `;`", nullptr},
        Failure{"struct S<T> where T: Clone",
                "unexpected end of input, expected curly braces or `;`", nullptr},
        Failure{"struct S { a: u8 b: u8 }", "expected `,`", "b"},
        Failure{"struct S { a u8 }", "expected `:`", "u8"},
        Failure{"struct S { a: }",
                "unexpected end of input, expected one of: `for`, parentheses, "
                "`fn`, `unsafe`, `extern`, identifier, `::`, `<`, `dyn`, square brackets, `*`, "
                "`&`, `!`, `impl`, `_`, lifetime",
                "}"},
        Failure{"struct S; x", "unexpected token", "x"},
        Failure{"enum E", "unexpected end of input, expected curly braces", nullptr},
        Failure{"enum E { A = }", "unexpected end of input, expected an expression", "}"},
        Failure{"enum E { A B }", "expected `,`", "B"},
        Failure{"union U;", "expected curly braces", ";"},
        Failure{"union U(u8);", "expected curly braces", "("},
        Failure{"#![inner] struct S;", "expected square brackets", "!"}));

// Runs `work` on a thread with a stack for the deepest parse, which is
// more than a test's own thread has under the sanitizers.
void with_large_stack(const std::function<void()>& work) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // One GiB, set before the thread is created, since a thread's stack size cannot be changed
  // through these attributes afterwards.
  pthread_attr_setstacksize(&attr, size_t(1) << 30);
  pthread_t thread;
  // Captures nothing, so it converts to the plain function pointer that `pthread_create` takes;
  // `work` travels through the `void*` argument instead.
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  // The cast removes const merely to fit the `void*` parameter, and `run` puts it back before
  // calling.
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
  // Waiting here keeps `work`, and whatever it captured by reference, alive until the thread is
  // done with it.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

std::string repeated(std::string_view text, uint32_t times) {
  std::string out;
  for (uint32_t i = 0; i < times; ++i) out += text;
  return out;
}

// One way to nest a field type: `open` and `close` are repeated around `u8`. `close` is empty for
// `&`, which is a prefix.
struct Nest {
  const char* open;
  const char* close;
  const char* outermost;  // where the error begins: the first token of `open`
};

class DeepNesting : public testing::TestWithParam<Nest> {};

// Field types nested to the limit parse; one level more is one error over
// the outermost group or type of the nest, never a stack overflow.
TEST_P(DeepNesting, ParsesToTheLimitThenFails) {
#if defined(__SANITIZE_THREAD__)
  // The macro tests are kept in separate branches so that a compiler without `__has_feature` never
  // has to evaluate the call to it.
  constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
  constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
  constexpr bool kThreadSanitizer = false;
#endif
  // One thread, nothing for ThreadSanitizer to see; with this test's
  // stack its runtime once crashed at exit. The other builds run it.
  if (kThreadSanitizer) GTEST_SKIP() << "single-threaded, run in the other builds";
  const Nest& nest = GetParam();
  // The braces or the innermost `u8` make up the last level, hence `depth - 1` repeats: a depth of
  // 3 with `(` gives `struct S { f: ((u8)) }`, three groups counting the braces.
  auto item = [&](uint32_t depth) {
    // The field's braces are a group too.
    return "struct S { f: " + repeated(nest.open, depth - 1) + "u8" +
           repeated(nest.close, depth - 1) + " }";
  };
  with_large_stack([&] {
    std::string deepest = item(kMaxNesting);
    TokenStream tokens = lex_ok(deepest);
    Result<DeriveInput> input = parse_derive_input(tokens);
    EXPECT_TRUE(input.ok()) << input.error().message();

    std::string too_deep = item(kMaxNesting + 1);
    // `input` still points into the trees replaced here, so it must not be read until the next
    // statement has assigned it anew.
    tokens = lex_ok(too_deep);
    input = parse_derive_input(tokens);
    ASSERT_FALSE(input.ok());
    EXPECT_EQ(input.error().message(), "nested too deeply");
    EXPECT_EQ(input.error().start(), span_of(tokens, nest.outermost));
  });
}

// For `(` and `[` the limit is passed in groups, and the outermost group is the field list, so the
// error starts at `{`. The other rows nest types without nesting groups, so it starts at the first
// token of the outermost type.
INSTANTIATE_TEST_SUITE_P(Types, DeepNesting,
                         testing::Values(Nest{"(", ")", "{"}, Nest{"[", "]", "{"},
                                         Nest{"Option<", ">", "Option"}, Nest{"&", "", "&"},
                                         Nest{"<", " as T>::A", "<"}));

}  // namespace
}  // namespace vexil::syntax
