/*
 * Checks the enum expansion by comparing printed tokens. A test builds a model from item source,
 * runs the expansion on it and compares the printed result with expected Rust code that went
 * through a printer too, so the layout of the expected strings does not matter. Most whole outputs
 * and arms are checked through the string helper below. Tests about spans keep the model and the
 * output stream instead, because spans cannot be read back from a string and have to be compared
 * with those of the model's own tokens.
 */
#include "expand/enum_impl.h"

#include <gtest/gtest.h>

#include "ast_test_util.h"
#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"

namespace vexil {
namespace {

// An item that gives no valid model comes back as text starting with `error: `, so the caller's
// comparison fails and shows the message. A check that something is absent would pass on such
// text, so pair it with one that something is present.
std::string expanded(std::string_view item) {
  Model m(item);
  if (!m.ok()) return "error: " + m.error();
  TokenStream out;
  impl_enum(m.as_enum(), out);
  return print(out);
}

// Whether `text`, as tokens, is part of the expansion.
::testing::AssertionResult contains(const std::string& out, std::string_view text) {
  // This is a substring search over printed text, so `text` may start or stop in the middle of a
  // construct, such as a signature without its body. It must still be something the printer helper
  // accepts.
  if (out.find(printed(text)) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "`" << printed(text) << "` not in\n" << out;
}

// The formatter's name is one no field of any variant binds.
TEST(ImplEnum, TheFormatterAvoidsTheFieldsOfEveryVariant) {
  // B takes `__formatter1` and C takes `__formatter`, so the first free name is `__formatter2`.
  // One `fmt` signature serves all the arms, which is why A's arm uses that name too although A
  // binds neither of the others.
  std::string out = expanded(R"(enum E {
    #[error("a")] A(u8),
    #[error("{__formatter1}")] B { __formatter1: u8 },
    #[error("c")] C { __formatter: u8 },
  })");
  EXPECT_TRUE(contains(out, "fn fmt(&self, __formatter2: &mut ::core::fmt::Formatter)")) << out;
  EXPECT_TRUE(contains(out, "E::A(_0) => __formatter2.write_str(\"a\"),"));
}

// Compares the whole output, so it also fails on a reordered or an additional implementation. The
// `#[from]` field of `Io` acts as its source as well and appears in both `source()` and the `From`
// implementation. The transparent `Other` forwards both its source and its display to the inner
// error.
TEST(ImplEnum, WholeOutputInOrder) {
  EXPECT_EQ(expanded("enum E { #[error(\"io\")] Io(#[from] std::io::Error), #[error(transparent)] "
                     "Other(Inner) "
                     "}"),
            printed(R"(
        #[allow(unused_qualifications)] #[automatically_derived]
        impl ::vexil::__private::Error for E {
          fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
            use ::vexil::__private::SourceField as _;
            match self {
              E::Io {0: source, ..} => [source].vexil_source(),
              E::Other {0: transparent} => [transparent].vexil_transparent(),
            }
          }
        }
        #[allow(unused_qualifications)] #[automatically_derived]
        impl ::core::fmt::Display for E {
          fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            #[allow(unused_variables, clippy::used_underscore_binding)]
            match self {
              E::Io(_0) => __formatter.write_str("io"),
              E::Other(_0) => ::core::fmt::Display::fmt(_0, __formatter),
            }
          }
        }
        #[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names, clippy::needless_lifetimes,)]
        #[automatically_derived]
        impl ::core::convert::From<std::io::Error> for E {
          fn from(source: std::io::Error) -> Self { E::Io { 0: source, } }
        })"));
}

// An enum without variants still gets `Display`. Its match is on `*self`, because Rust treats a
// reference as inhabited and would refuse an empty match on `self`. There is no `source()` at all
// in that case.
TEST(ImplEnum, EmptyAndWithoutDisplay) {
  EXPECT_EQ(expanded("enum E {}"), printed(R"(
        #[allow(unused_qualifications)] #[automatically_derived]
        impl ::vexil::__private::Error for E {}
        #[allow(unused_qualifications)] #[automatically_derived]
        impl ::core::fmt::Display for E {
          fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
            match *self {}
          }
        })"));
  // Not every variant transparent and no message: the user writes Display.
  EXPECT_EQ(expanded("enum E { #[error(transparent)] A(Inner), B }"),
            printed("#[allow(unused_qualifications)] #[automatically_derived] impl "
                    "::vexil::__private::Error for E { fn source(&self) -> "
                    "::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> { use "
                    "::vexil::__private::SourceField as _; match self { "
                    "E::A {0: transparent} => "
                    "[transparent].vexil_transparent(), E::B {..} => "
                    "::core::option::Option::None, } } }"));
  // Several variants without a source share one wildcard arm, last.
  std::string shared = expanded("enum E { B, #[error(transparent)] A(Inner), C }");
  // A's arm comes first although B is declared before it: a wildcard placed earlier would match A
  // as well, and its source would be lost. The case above has a single variant without a source,
  // and there it keeps an arm of its own.
  EXPECT_TRUE(contains(shared,
                       "E::A {0: transparent} => "
                       "[transparent].vexil_transparent(), _ => "
                       "::core::option::Option::None,"))
      << shared;
  EXPECT_FALSE(contains(shared, "E::B")) << shared;
}

// The arms bind the backtrace field under the fixed name `backtrace`, whatever it is called in the
// variant, and skip the other fields with `..`. The source needs no binding, since the forwarding
// code gets it by calling `source()` on `self`.
TEST(ImplEnum, ProvideArmsPerVariant) {
  std::string out = expanded(R"(enum E {
    #[error("a")] A { source: Inner, backtrace: Backtrace },
    #[error("b")] B(#[backtrace] #[source] Inner),
    #[error("c")] C { #[source] inner: Inner, #[backtrace] trace: Option<Backtrace> },
    #[error("d")] D { source: Option<Inner>, backtrace: Backtrace },
    #[error("e")] F,
  })");
  // A source is asked first, as `source()` returns it.
  const std::string forward =
      "if let ::core::option::Option::Some(source) = ::vexil::__private::Error::source(self) { "
      "::vexil::__private::Error::provide(source, request); } ";
  EXPECT_TRUE(
      contains(out, "E::A {backtrace: backtrace, ..} => { " + forward +
                        "request.provide_ref::<::vexil::__private::Backtrace>(backtrace); }"));
  // Here one field is both source and backtrace. The request is passed on to it and no reference
  // to a backtrace is provided, so the pattern has nothing to bind.
  EXPECT_TRUE(contains(out, "E::B {..} => { " + forward + "}"));
  // An optional backtrace is unwrapped first, so a `None` provides nothing. The inner `backtrace`
  // shadows the `Option` of the same name.
  EXPECT_TRUE(contains(out,
                       "E::C {trace: backtrace, ..} => { if let "
                       "::core::option::Option::Some(backtrace) = backtrace { "
                       "request.provide_ref::<::vexil::__private::Backtrace>(backtrace); } }"));
  EXPECT_TRUE(
      contains(out, "E::D {backtrace: backtrace, ..} => { " + forward +
                        "request.provide_ref::<::vexil::__private::Backtrace>(backtrace); }"));
  // A variant with neither a source nor a backtrace still needs an arm, or the match would not be
  // exhaustive.
  EXPECT_TRUE(contains(out, "E::F {..} => {}"));
  // This arm belongs to `source()`. `as_ref()` turns the bound `&Option<Inner>` into an
  // `Option<&Inner>`, so the field is borrowed and not moved out of `self`.
  EXPECT_TRUE(contains(out,
                       "E::D {source: source, ..} => "
                       "[source.as_ref()].vexil_source(),"));
}

TEST(ImplEnum, DisplayArmsAndBounds) {
  // The `fmt` attribute on the enum is the default for A, B and G, which have no attribute of
  // their own; the others override it. For the bounds, C needs `T: Display` and D needs `T:
  // Debug`, which merge into one predicate on `T`, and F adds `U<T>: Display`. H formats only the
  // literal 1 and adds nothing.
  std::string out = expanded(R"(#[error(fmt = render::<T>)] enum E<T> {
    A(u32),
    B,
    #[error("{0}")] C(T),
    #[error("{0:?}")] D(T),
    #[error(transparent)] F(U<T>),
    G { code: u32, detail: T },
    #[error("{}", 1)] H { #[source] inner: T },
  })");
  // The function receives the fields in declaration order and the formatter last, so a variant
  // without fields passes the formatter alone.
  EXPECT_TRUE(contains(out, "E::A(_0) => render::<T>(_0, __formatter),"));
  EXPECT_TRUE(contains(out, "E::B {} => render::<T>(__formatter),"));
  EXPECT_TRUE(contains(out, "E::G { code, detail } => render::<T>(code, detail, __formatter),"));
  EXPECT_TRUE(contains(out, "E::F(_0) => ::core::fmt::Display::fmt(_0, __formatter),"));
  // The pattern lists `inner` even though the message does not use it, because Display patterns
  // name all the fields instead of ending in `..`.
  EXPECT_TRUE(contains(out, "E::H { inner } => ::core::write!(__formatter, \"{}\", 1),"));
  // Display bounds across variants in first-insertion order; the fmt form
  // adds none.
  EXPECT_TRUE(contains(out,
                       "impl<T> ::core::fmt::Display for E<T> where T: ::core::fmt::Display + "
                       "::core::fmt::Debug, U<T> : ::core::fmt::Display"));
  // Error bounds: the transparent field, the source, then `Self`.
  EXPECT_TRUE(contains(out,
                       "impl<T> ::vexil::__private::Error for E<T> where U<T> : "
                       "::vexil::__private::Error, T: ::vexil::__private::Error + 'static, Self: "
                       "::core::fmt::Debug + ::core::fmt::Display"));
}

// Each row gives the variants of one enum and the exact `#[allow]` expected in front of the match
// in `fmt` and in `source()`. An exact comparison is needed because a superfluous lint is a
// failure here, just like a missing one.
TEST(ImplEnum, AllowsOnlyTheLintsItsPatternsRaise) {
  struct Case {
    const char* variants;
    const char* display;  // the Display match's allows, or ""
    const char* source;   // the source() match's, or ""
  };
  // A field the message leaves out raises `unused_variables`, as `a` does under "x". A positional
  // field that is used raises the underscore lint through its binding `_0`, and `URL` is not snake
  // case. With `fmt = f` the fields are all arguments, so none is unused. In the row with a
  // deprecated variant, the unused field is the source of `S`, whose message is "s".
  const Case cases[] = {
      {"#[error(\"{a}\")] V { a: u8 }", "", ""},
      {"#[error(\"x\")] V { a: u8 }", "#[allow(unused_variables)]", ""},
      {"#[error(\"{0}\")] V(u8)", "#[allow(clippy::used_underscore_binding)]", ""},
      {"#[error(\"{URL}\")] V { URL: u8 }", "#[allow(non_snake_case)]", ""},
      {"#[error(fmt = f)] V { a: u8, b: u8 }", "", ""},
      {"#[error(\"{a}\")] V { a: u8, #[source] b: Inner }", "#[allow(unused_variables)]", ""},
      {"#[deprecated] #[error(\"{a}\")] V { a: u8 }, #[error(\"s\")] S(#[source] Inner)",
       "#[allow(unused_variables, deprecated)]", "#[allow(deprecated)]"},
      {"#[error(\"{a}\")] V { #[deprecated] a: u8, #[source] b: Inner }",
       "#[allow(unused_variables, deprecated)]", "#[allow(deprecated)]"},
  };
  // What stands between the start of a method's body and its match.
  auto before_match = [](const std::string& out, std::string_view method) {
    // The signature contains no brace, so the first `{` after the method's name opens its body.
    size_t body = out.find('{', out.find(method));
    size_t match = out.find("match", body);
    std::string between = out.substr(body + 1, match - body - 1);
    // `source()` begins with a `use` item. The printer puts a space before the semicolon, so its
    // end is the six characters `as _ ;`, and cutting through them leaves just the attribute, if
    // there is one.
    size_t use = between.find("as _ ;");
    if (use != std::string::npos) between.erase(0, use + 6);
    while (!between.empty() && between.front() == ' ') between.erase(0, 1);
    while (!between.empty() && between.back() == ' ') between.pop_back();
    return between;
  };
  for (const Case& c : cases) {
    std::string out = expanded(std::string("enum E { ") + c.variants + " }");
    SCOPED_TRACE(c.variants);
    // An empty expectation means that the match directly follows the opening of the body.
    EXPECT_EQ(before_match(out, "fn fmt"), *c.display ? printed(c.display) : "");
    // The expansion may have no `source()` method, as with a variant that has no source field, so
    // the third column counts only where the method exists.
    if (out.find("fn source") != std::string::npos) {
      EXPECT_EQ(before_match(out, "fn source"), *c.source ? printed(c.source) : "");
    }
  }
}

TEST(ImplEnum, SourceArmsPointAtTheSourceAttribute) {
  // A marks its source with `#[source]`, B with `#[from]` and C is transparent, so the three arms
  // take their spans from three different attribute words. The model stays in scope because the
  // expected spans are looked up in its tokens.
  Model m(R"(enum E {
    #[error("a")] A(#[source] &'static Inner),
    #[error("b")] B { #[from] cause: Option<Inner> },
    #[error(transparent)] C(Inner),
  })");
  TokenStream out;
  impl_enum(m.as_enum(), out);
  // A binding is a reference already, as an `Option`'s `as_ref()` is: no
  // `Place` for a field written as one.
  EXPECT_TRUE(contains(print(out), "E::A {0: source, ..} => [source].vexil_source(),"));
  EXPECT_TRUE(
      contains(print(out), "E::B {cause: source, ..} => [source.as_ref()].vexil_source(),"));
  EXPECT_TRUE(contains(print(out), "E::C {0: transparent} => [transparent].vexil_transparent(),"));
  EXPECT_EQ(syntax::span_of(out, "vexil_source"),
            Span::call_site_at(syntax::span_of(m.tokens, "source")));
  // The last argument picks the occurrence, counted from zero, so this is the call in B's arm.
  EXPECT_EQ(syntax::span_of(out, "vexil_source", 1),
            Span::call_site_at(syntax::span_of(m.tokens, "from")));
  // `as_ref` follows the field's name and not the attribute, unlike the call after it.
  EXPECT_EQ(syntax::span_of(out, "as_ref"), Span::call_site_at(syntax::span_of(m.tokens, "cause")));
  EXPECT_EQ(syntax::span_of(out, "vexil_transparent"),
            Span::call_site_at(syntax::span_of(m.tokens, "transparent")));
}

// Covers a colliding field in each form of display: a message, a `fmt` function and a transparent
// variant. If the parameter kept the name, the arm's binding would shadow it and the field would
// be passed as the formatter.
TEST(ImplEnum, NoFieldHidesTheFormatter) {
  struct Case {
    const char* variants;
    const char* arm;
  };
  // The first row takes both `__formatter` and `__formatter1`, so the parameter becomes
  // `__formatter2`; the other two rows stop at `__formatter1`. The message binding is `__display_`
  // followed by the field's name, hence the three underscores in a row.
  const Case cases[] = {
      {"#[error(\"{__formatter}\")] A { __formatter: Code, __formatter1: u8 }",
       "E::A { __formatter, __formatter1 } => ::core::write!(__formatter2, "
       "\"{__display___formatter}\", __display___formatter = __formatter.as_display()),"},
      {"#[error(fmt = render)] A { __formatter: u8 }",
       "E::A { __formatter } => render(__formatter, __formatter1),"},
      {"#[error(transparent)] A { __formatter: Inner }",
       "E::A { __formatter } => ::core::fmt::Display::fmt(__formatter, __formatter1),"},
  };
  for (const Case& c : cases) {
    std::string out = expanded(std::string("enum E { ") + c.variants + ", #[error(\"b\")] B }");
    SCOPED_TRACE(c.variants);
    EXPECT_TRUE(contains(out, c.arm));
  }
}

// A message with `{self}` calls the very `Display` it implements. The nested `_fmt` is not called
// by the arm; it calls itself so that the compiler's recursion lint has something to report. The
// arm needs a block because it holds an item as well as the `write!` expression.
TEST(ImplEnum, AMessageThatFormatsItselfIsGuardedInABlock) {
  Model m("enum E { #[error(\"{self}\")] A }");
  TokenStream out;
  impl_enum(m.as_enum(), out);
  EXPECT_TRUE(contains(print(out),
                       "E::A {} => { #[warn(unconditional_recursion)] fn _fmt() { _fmt() } "
                       "::core::write!(__formatter, \"{self}\") },"));
  // `_fmt` carries the span of the message literal, so the warning appears at the text that causes
  // it.
  EXPECT_EQ(syntax::span_of(out, "_fmt"), syntax::span_of(m.tokens, "\"{self}\""));
}

}  // namespace
}  // namespace vexil
