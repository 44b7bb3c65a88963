/*
 * Runs the validator on small Rust items and checks which error comes back, with its exact message
 * and both ends of its location. Rejected items sit in tables that one helper works through: it
 * parses the item, validates it and compares the outcome. Separate tables cover item attributes,
 * field attributes, missing messages and the order among several faults. Accepted items follow,
 * and the lifetime search is then tested directly on single types.
 */
#include "valid.h"

#include <gtest/gtest.h>

#include "ast_test_util.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/syntax/ty.h"

namespace vexil {
namespace {

// The `nth` token written `text`, as `span_of` counts them.
struct At {
  const char* text;
  // Counts from zero, so `{"#", 1}` is the second `#` of the item.
  int nth = 0;
};

// Start and end are tokens, not offsets, so a case shows which part of the item the error must
// cover.
struct Rejected {
  const char* item;
  const char* message;
  At start;
  At end;
};

// The ASSERT macros return from this helper alone, so after a failed case the caller's loop still
// runs the rest.
void expect_rejected(const Rejected& c) {
  Model m(c.item);
  // The item has to parse, or the failure would say nothing about validation.
  ASSERT_TRUE(m.ok()) << c.item << ": " << m.error();
  Result<void> valid = validate(m.input);
  ASSERT_FALSE(valid.ok()) << c.item;
  EXPECT_EQ(valid.error().message(), c.message) << c.item;
  // Both ends are compared: an error on the first token alone would pass a check of the start.
  EXPECT_EQ(valid.error().start(), syntax::span_of(m.tokens, c.start.text, c.start.nth))
      << c.item << ": start";
  EXPECT_EQ(valid.error().end(), syntax::span_of(m.tokens, c.end.text, c.end.nth))
      << c.item << ": end";
}

// The messages are spelled out here and not shared with the validator, so a change of wording
// there makes these tests fail.
constexpr const char* kRequiresOneField = "#[error(transparent)] requires exactly one field";
constexpr const char* kFromMisplaced =
    "not expected here; the #[from] attribute belongs on a specific field";
constexpr const char* kSourceMisplaced =
    "not expected here; the #[source] attribute belongs on a specific field";
constexpr const char* kErrorOnField =
    "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum variant";
constexpr const char* kTransparentOnField =
    "#[error(transparent)] needs to go outside the enum or struct, not on an individual field";
constexpr const char* kFromNotSource =
    "#[from] is only supported on the source field, not any other field";
constexpr const char* kFromFields =
    "deriving From requires no fields other than source and backtrace";
constexpr const char* kLifetime =
    "non-static lifetimes are not allowed in the source of an error, because std::error::Error "
    "requires the source is dyn Error + 'static";
constexpr const char* kMissingDisplay = "missing #[error(\"...\")] display attribute";

TEST(Validate, AttributesOfStructsEnumsAndVariants) {
  // Where attributes clash, the tokens tell which one takes the blame. In the case with fmt,
  // display and transparent on one enum, the second `#` is the display attribute: it is tested
  // before fmt. The closing tokens count the same way. For `A(X, Y)` under
  // `#[error(transparent)]`, the first `)` belongs to the attribute, so the variant ends at `{")",
  // 1}`.
  const Rejected cases[] = {
      {"#[error(\"x\")] #[from] struct E;", kFromMisplaced, {"#", 1}, {"]", 1}},
      {"#[source] struct E;", kSourceMisplaced, {"#"}, {"]"}},
      {"#[error(\"x\")] #[backtrace] struct E;",
       "not expected here; the #[backtrace] attribute belongs on a specific field",
       {"#", 1},
       {"]", 1}},
      {"#[backtrace] #[source] #[from] struct E;", kFromMisplaced, {"#", 2}, {"]", 2}},
      {"#[error(transparent)] #[error(\"x\")] struct E(X);",
       "cannot have both #[error(transparent)] and a display attribute",
       {"#", 1},
       {"]", 1}},
      {"#[error(fmt = f)] #[error(transparent)] struct E(X);",
       "cannot have both #[error(transparent)] and #[error(fmt = ...)]",
       {"#"},
       {"]"}},
      {"#[error(fmt = f)] #[error(\"x\")] #[error(transparent)] enum E { A(X) }",
       "cannot have both #[error(transparent)] and a display attribute",
       {"#", 1},
       {"]", 1}},
      {"#[error(fmt = f)] #[error(\"x\")] enum E { A }",
       "cannot have both #[error(fmt = ...)] and a format arguments attribute",
       {"#", 1},
       {"]", 1}},
      {"#[source] enum E { #[error(\"a\")] A }", kSourceMisplaced, {"#"}, {"]"}},
      {"enum E { #[error(\"a\")] #[source] A }", kSourceMisplaced, {"#", 1}, {"]", 1}},
      {"enum E { #[error(\"a\")] A, #[error(\"b\")] #[from] B(X) }",
       kFromMisplaced,
       {"#", 2},
       {"]", 2}},
      {"#[error(transparent)] struct E(A, B);", kRequiresOneField, {"#"}, {"]"}},
      {"#[error(transparent)] struct E;", kRequiresOneField, {"#"}, {"]"}},
      {"#[error(transparent)] struct E(#[source] A);",
       "transparent error struct can't contain #[source]",
       {"#", 1},
       {"]", 1}},
      {"#[error(fmt = f)] struct E;",
       "#[error(fmt = ...)] is only supported in enums; for a struct, handwrite your own Display "
       "impl",
       {"#"},
       {"]"}},
      // A variant's count is reported at the whole variant, attributes included.
      {"enum E { #[error(transparent)] A(X, Y) }", kRequiresOneField, {"#"}, {")", 1}},
      {"enum E { #[error(transparent)] A }", kRequiresOneField, {"#"}, {"A"}},
      {"#[error(transparent)] enum E { A(X), B(X, Y) }", kRequiresOneField, {"B"}, {")", 2}},
      {"enum E { #[error(transparent)] A(#[source] X) }",
       "transparent variant can't contain #[source]",
       {"#", 1},
       {"]", 1}},
  };
  for (const Rejected& c : cases) expect_rejected(c);
}

TEST(Validate, AttributesOfFields) {
  // A duplicate is expected at the second of the two, hence `{"#", 2}` after the struct's own
  // attribute. The `#[from]` cases walk through the field limit: `A, u32` has two fields where one
  // is allowed, a field merely named `source` doesn't raise the limit, and a `#[backtrace]` on the
  // `#[from]` field keeps it at one. The lifetime cases point at the type instead of the
  // attribute; in `E<'a>(#[from] Option<&'a str>)` the first `>` closes the struct's generics and
  // the second closes `Option`.
  const Rejected cases[] = {
      {"#[error(\"x\")] struct E { #[source] a: A, #[source] b: B }",
       "duplicate #[source] attribute",
       {"#", 2},
       {"]", 2}},
      {"#[error(\"x\")] struct E(#[from] A, #[from] B);",
       "duplicate #[from] attribute",
       {"#", 2},
       {"]", 2}},
      {"#[error(\"x\")] struct E { #[backtrace] a: Backtrace, #[backtrace] b: Backtrace }",
       "duplicate #[backtrace] attribute",
       {"#", 2},
       {"]", 2}},
      {"#[error(\"x\")] struct E { #[error(transparent)] a: A }",
       kTransparentOnField,
       {"#", 1},
       {"]", 1}},
      {"#[error(\"x\")] struct E { #[error(\"y\")] a: A }", kErrorOnField, {"#", 1}, {"]", 1}},
      {"#[error(\"x\")] struct E { #[error(fmt = f)] a: A }", kErrorOnField, {"#", 1}, {"]", 1}},
      {"#[error(\"x\")] struct E { #[error(fmt = f)] #[error(\"y\")] a: A }",
       kErrorOnField,
       {"#", 2},
       {"]", 2}},
      {"enum E { #[error(\"a\")] A(u8, #[error(\"y\")] X) }", kErrorOnField, {"#", 1}, {"]", 1}},
      {"#[error(\"x\")] struct E { #[source] a: A, #[from] b: B }",
       kFromNotSource,
       {"#", 2},
       {"]", 2}},
      {"#[error(\"x\")] struct E { #[from] a: A, #[source] b: B }",
       kFromNotSource,
       {"#", 1},
       {"]", 1}},
      {"#[error(\"x\")] struct E(#[from] A, u32);", kFromFields, {"#", 1}, {"]", 1}},
      {"#[error(\"x\")] struct E { #[from] a: A, source: B }", kFromFields, {"#", 1}, {"]", 1}},
      {"enum E { #[error(\"x\")] V(#[from] #[backtrace] A, Other) }",
       kFromFields,
       {"#", 1},
       {"]", 1}},
      {"#[error(\"x\")] struct E { #[from] a: A, b: Backtrace, c: u32 }",
       kFromFields,
       {"#", 1},
       {"]", 1}},
      // The marked backtrace decides, not a second field of the type.
      {"#[error(\"x\")] struct E { #[from] a: A, #[backtrace] b: Backtrace, c: Backtrace }",
       kFromFields,
       {"#", 1},
       {"]", 1}},
      {"#[error(\"x\")] struct E<'a> { #[source] a: &'a dyn Trait }", kLifetime, {"&"}, {"Trait"}},
      {"#[error(\"x\")] struct E<'a>(#[from] Option<&'a str>);", kLifetime, {"Option"}, {">", 1}},
      {"enum E<'a> { #[error(\"x\")] V { #[source] #[from] cause: Cow<'a, str> } }",
       kLifetime,
       {"Cow"},
       {">", 1}},
  };
  for (const Rejected& c : cases) expect_rejected(c);
}

TEST(Validate, VariantsWithoutDisplay) {
  // The error covers the whole variant. A doc comment counts as an attribute, so its `#` is the
  // second one and starts the range of `B`. A discriminant belongs to the variant too, which is
  // why `C(Y) = 3` ends at `3`.
  const Rejected cases[] = {
      {"enum E { #[error(\"a\")] A, B }", kMissingDisplay, {"B"}, {"B"}},
      {"enum E { #[error(fmt = f)] A, /// docs\n B { x: X } }", kMissingDisplay, {"#", 1}, {"}"}},
      {"enum E { #[error(transparent)] A(X), #[error(\"b\")] B, C(Y) = 3 }",
       kMissingDisplay,
       {"C"},
       {"3"}},
  };
  for (const Rejected& c : cases) expect_rejected(c);
}

TEST(Validate, FirstFaultInOrderWins) {
  // Each item here breaks at least two rules, and the expected error is the one the validator
  // reaches first. Swapping two checks in the validator changes the answer even if every rule
  // still works. For example, `E(#[source] A, #[from] B, C)` has its `#[from]` off the source and
  // also too many fields; the misplaced role is reported because it is compared before the fields
  // are counted. In `E<'a>(#[from] &'a str, u32)` the count in turn comes before the lifetime.
  const Rejected cases[] = {
      // Attributes of the item before anything else.
      {"#[error(transparent)] #[from] struct E(A, B);", kFromMisplaced, {"#", 1}, {"]", 1}},
      {"#[source] enum E { #[error(transparent)] A(X, Y) }", kSourceMisplaced, {"#"}, {"]"}},
      {"enum E { #[error(transparent)] #[error(\"x\")] A(X, Y) }",
       "cannot have both #[error(transparent)] and a display attribute",
       {"#", 1},
       {"]", 1}},
      // `transparent` before the fields' attributes.
      {"#[error(transparent)] struct E(#[source] A, #[source] B);",
       kRequiresOneField,
       {"#"},
       {"]"}},
      {"#[error(transparent)] struct E(#[source] #[error(transparent)] A);",
       "transparent error struct can't contain #[source]",
       {"#", 1},
       {"]", 1}},
      {"enum E { #[error(transparent)] A(#[source] X, #[source] Y) }",
       kRequiresOneField,
       {"#"},
       {")", 1}},
      {"#[error(fmt = f)] struct E { #[error(transparent)] a: A }",
       "#[error(fmt = ...)] is only supported in enums; for a struct, handwrite your own Display "
       "impl",
       {"#"},
       {"]"}},
      // Across the fields before each field on its own.
      {"#[error(\"x\")] struct E { #[error(\"y\")] a: A, #[source] b: B, #[source] c: C }",
       "duplicate #[source] attribute",
       {"#", 3},
       {"]", 3}},
      {"#[error(\"x\")] struct E { #[error(\"y\")] a: A, #[error(transparent)] b: B }",
       kTransparentOnField,
       {"#", 2},
       {"]", 2}},
      // On one field: from, source, backtrace, transparent.
      {"#[error(\"x\")] struct E(#[from] A, #[error(transparent)] #[from] B);",
       "duplicate #[from] attribute",
       {"#", 3},
       {"]", 3}},
      {"#[error(\"x\")] struct E(#[from] #[source] A, #[source] #[from] B);",
       "duplicate #[from] attribute",
       {"#", 4},
       {"]", 4}},
      // Field by field, then the rules on all of them.
      {"#[error(\"x\")] struct E(#[from] #[source] A, #[source] B, #[from] C);",
       "duplicate #[source] attribute",
       {"#", 3},
       {"]", 3}},
      {"#[error(\"x\")] struct E(#[from] A, u32, #[error(transparent)] B);",
       kTransparentOnField,
       {"#", 2},
       {"]", 2}},
      {"#[error(\"x\")] struct E(#[source] A, #[from] B, C);", kFromNotSource, {"#", 2}, {"]", 2}},
      {"#[error(\"x\")] struct E<'a>(#[from] &'a str, u32);", kFromFields, {"#", 1}, {"]", 1}},
      // Variant by variant, each with its display.
      {"enum E { #[error(\"a\")] A(#[source] X, #[source] Y), B }",
       "duplicate #[source] attribute",
       {"#", 2},
       {"]", 2}},
      {"enum E { #[error(\"a\")] A, B, #[error(\"c\")] #[source] C }",
       kMissingDisplay,
       {"B"},
       {"B"}},
  };
  for (const Rejected& c : cases) expect_rejected(c);
}

TEST(Validate, Accepts) {
  // These items stand just inside a rule. `enum E { A, B(X) }` has no message anywhere, so none is
  // missing. In the transparent enum, `B(u8, u8)` passes because its own message takes the place
  // of the inherited attribute, which would demand one field. An unmarked backtrace type raises
  // the `#[from]` limit to two, as in `V(#[from] E, Backtrace)`. An unmarked field named `source`
  // may hold `&'a str`, since the lifetime rule follows the attributes alone.
  const char* const items[] = {
      "enum E {}",
      "enum E { A, B(X) }",
      "enum E { #[error(transparent)] A(X), B }",
      "#[error(transparent)] enum E { A(X), #[error(\"{0}\")] B(u8, u8) }",
      "#[error(fmt = f)] enum E { A, B(X, Y) }",
      "enum E { #[error(fmt = f)] A, #[error(\"b\")] B }",
      "enum E { #[error(\"x\")] V(#[from] E, Backtrace) }",
      "#[error(\"x\")] struct E(#[from] #[source] A);",
      "#[error(\"x\")] struct E(#[source] #[from] A, #[backtrace] B);",
      "#[error(\"x\")] struct E(#[from] #[backtrace] A);",
      "#[error(\"x\")] struct E { #[from] a: A, #[backtrace] b: Option<Backtrace> }",
      "#[error(\"x\")] struct E { #[from] a: A, backtrace: std::backtrace::Backtrace }",
      "#[error(transparent)] struct E(X);",
      "#[error(transparent)] struct E { #[from] inner: X }",
      "#[error(\"x\")] struct E<'a> { source: &'a str, #[backtrace] trace: &'a Backtrace }",
      "#[error(\"x\")] struct E<'a> { #[source] source: Box<dyn Error + 'a>, data: &'a str }",
      "#[error(\"x\")] struct E { #[source] a: &'static str }",
  };
  for (const char* item : items) {
    Model m(item);
    ASSERT_TRUE(m.ok()) << item << ": " << m.error();
    Result<void> valid = validate(m.input);
    // The streamed part is evaluated only when the expectation fails, so `error()` isn't called on
    // a valid result.
    EXPECT_TRUE(valid.ok()) << item << ": " << valid.error().message();
  }
}

bool type_has_non_static_lifetime(const TokenStream& tokens) {
  // Declared before the parsed type, so it is destroyed after it and is still there for the check
  // below.
  syntax::Arena arena;
  Result<const syntax::Type*> ty = syntax::parse_tokens(tokens, arena, &syntax::parse_type);
  if (!ty.ok()) {
    // ASSERT macros can't be used in a function that returns a value. The failure is recorded here
    // because the `false` below would otherwise satisfy a case that expects no lifetime.
    ADD_FAILURE() << ty.error().message();
    return false;
  }
  return contains_non_static_lifetime(**ty);
}

TEST(NonStaticLifetime, LastSegmentArgumentsAndExplicitReferences) {
  // Each of these has a named lifetime in a place the search reaches: on an outer reference, or
  // among the angle brackets of a last segment at any depth. `Vec<Box<Cow<'a, str>>>` takes three
  // nested calls to get to `'a`, and `Pair<'static, 'a>` shows that the first argument doesn't
  // settle it.
  const char* const found[] = {
      "&'a str",
      "&'a mut T",
      "&'a dyn Trait",
      "Cow<'a, str>",
      "std::borrow::Cow<'a, str>",
      "Option<&'a str>",
      "Vec<Box<Cow<'a, str>>>",
      "HashMap<K, &'b V>",
      "Pair<'static, 'a>",
      "<T as Trait>::Assoc<'a>",
      "Outer<'a>::Inner<'b>",
  };
  // Most of these do contain `'a`, but where the search doesn't go: inside tuples, slices,
  // pointers, trait objects, function types and macros, in earlier path segments, or in bindings.
  // They pin down the limits of the search, so widening it to one of these forms has to change
  // this list as well. `&str` has no written lifetime and counts as free of one.
  const char* const not_found[] = {
      "u8",
      "Box<dyn Error + 'a>",
      "(&'a str,)",
      "[&'a str; 4]",
      "[&'a str]",
      "(&'a str)",
      "*const &'a str",
      "&str",
      "&'static str",
      "&'static Cow<'a, str>",
      "&Cow<'a, str>",
      "Cow<'static, str>",
      "Outer<'a>::Inner",
      "<Cow<'a, str> as Trait>::Assoc",
      "Box<dyn Fn(&'a str)>",
      "Iter<Item = &'a str>",
      "Bound<Item: Trait + 'a>",
      "Array<{ N }>",
      "impl Trait + 'a",
      "dyn Trait + 'a",
      "fn(&'a str)",
      "m!('a)",
      "_",
      "!",
  };
  // The type text is streamed so that a failure names the entry, as the loop has one line for them
  // all.
  for (const char* ty : found) EXPECT_TRUE(type_has_non_static_lifetime(lex_ok(ty))) << ty;
  for (const char* ty : not_found) EXPECT_FALSE(type_has_non_static_lifetime(lex_ok(ty))) << ty;
  // A type from a `$t:ty` fragment is grouped, and a group is not looked into.
  EXPECT_FALSE(type_has_non_static_lifetime(syntax::with_fragments("$", {"&'a str"})));
  // The same holds one level down: the search enters the arguments of `Option` and stops at the
  // group, though `Option<&'a str>` written out is found.
  EXPECT_FALSE(type_has_non_static_lifetime(syntax::with_fragments("Option<$>", {"&'a str"})));
}

}  // namespace
}  // namespace vexil
