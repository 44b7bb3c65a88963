/*
 * Checks the code impl_struct generates by expanding small Rust structs and comparing the printed
 * tokens with expected text. The constants hold the fixed openings of the generated impls, and
 * each test adds the part that varies. Some tests compare the whole output, which also proves that
 * no further impl was written; others search it for one fragment. The last test leaves text aside
 * and compares the spans of chosen tokens, which decide where the compiler reports an error.
 */
#include "expand/struct_impl.h"

#include <gtest/gtest.h>

#include "ast_test_util.h"
#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"

namespace vexil {
namespace {

// The header every error implementation starts with.
constexpr std::string_view kErrorAttrs =
    "#[allow(unused_qualifications)] #[automatically_derived] ";
// Leaves the function's brace open, so a case closes it and then the impl. kProvideSig leaves two
// open, the macro's and the function's, which is why cases with `provide()` end in one more brace.
constexpr std::string_view kSourceSig =
    "fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> "
    "{ use ::vexil::__private::SourceField as _; ";
// `provide()` comes wrapped in the runtime's macro, after the error it gives
// where the compiler lacks `provide()`.
constexpr std::string_view kProvideSig =
    "::vexil::__private::provide_method! { { ::core::compile_error! { \"backtrace fields need a "
    "nightly compiler and #![feature(error_generic_member_access)]\" } } "
    "fn provide<'_request>(&'_request self, request: &mut ::core::error::Request<'_request>) { ";
// `provide()` asks the source first, as `source()` returns it.
constexpr std::string_view kForward =
    "if let ::core::option::Option::Some(source) = ::vexil::__private::Error::source(self) { "
    "::vexil::__private::Error::provide(source, request); } ";
// Fits only a struct named `E` without generics whose `fmt` needs no lint allowed, since nothing
// stands between the impl's brace and `fn`. It leaves the braces of the impl and of `fmt` open.
constexpr std::string_view kDisplayHead =
    "#[allow(unused_qualifications)] #[automatically_derived] impl ::core::fmt::Display for E { "
    "fn fmt(&self, __formatter: &mut "
    "::core::fmt::Formatter) -> ::core::fmt::Result { ";
// Joins the attributes of two templates: the allow quoted by itself and the
// `automatically_derived` that opens the impl.
constexpr std::string_view kFromAttrs =
    "#[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names, "
    "clippy::needless_lifetimes,)] #[automatically_derived] ";

// Expands one item and prints the result. An item the model rejects yields its error as text, so a
// failed comparison shows the reason instead of an empty string.
std::string expanded(std::string_view item) {
  Model m(item);
  if (!m.ok()) return "error: " + m.error();
  TokenStream out;
  impl_struct(m.as_struct(), out);
  return print(out);
}

// The pieces are joined before they are printed because one alone may hold an unclosed brace.
// Going through `printed` gives the expected text the spacing of the real output, so the cases
// need not match it by hand.
std::string text(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (std::string_view piece : pieces) joined += piece;
  return printed(joined);
}

// One struct and the complete output expected for it.
struct Shape {
  const char* item;
  std::string expected;
};

// No item here has a message or `#[from]`, so the error implementation is the entire output and
// can be compared exactly.
TEST(ImplStruct, ErrorImplementation) {
  // The cases go from no source, through the ways a source is reached, to generics and backtraces.
  // A shared reference is wrapped in `Place`, even in parentheses, while `&mut` is not and an
  // `Option` goes through `as_ref()`. `Self: Debug + Display` appears only with a type parameter,
  // so `E<'a>` has no where clause. When the source is also the backtrace field, `provide()`
  // forwards to it and adds nothing of its own.
  const Shape cases[] = {
      {"struct E;", text({kErrorAttrs, "impl ::vexil::__private::Error for E {}"})},
      {"struct E where u8: Copy;",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E where u8: Copy {}"})},
      {"struct E { source: io::Error }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kSourceSig,
             "[&self.source].vexil_source() } }"})},
      {"struct E { source: Option<io::Error> }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kSourceSig,
             "[self.source.as_ref()].vexil_source() } }"})},
      {"struct E(#[source] io::Error);",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kSourceSig,
             "[&self.0].vexil_source() } }"})},
      // A field written as a reference: what it points to first.
      {"struct E { #[source] inner: &'static Inner }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kSourceSig,
             "[::vexil::__private::Place(&self.inner)].vexil_source() } }"})},
      {"struct E { source: (&'static Inner) }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kSourceSig,
             "[::vexil::__private::Place(&self.source)].vexil_source() } }"})},
      {"struct E { #[source] inner: &'static mut Inner }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kSourceSig,
             "[&self.inner].vexil_source() } }"})},
      {"struct E { #[source] inner: Option<&'static Inner> }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kSourceSig,
             "[self.inner.as_ref()].vexil_source() } }"})},
      {"struct E<T> { #[source] inner: T }",
       text({kErrorAttrs,
             "impl<T> ::vexil::__private::Error for E<T> where T: ::vexil::__private::Error + "
             "'static, Self: ::core::fmt::Debug + ::core::fmt::Display { ",
             kSourceSig, "[&self.inner].vexil_source() } }"})},
      {"struct E<T> { #[source] inner: Option<T> }",
       text({kErrorAttrs,
             "impl<T> ::vexil::__private::Error for E<T> where T: ::vexil::__private::Error + "
             "'static, Self: ::core::fmt::Debug + ::core::fmt::Display { ",
             kSourceSig, "[self.inner.as_ref()].vexil_source() } }"})},
      {"struct E<'a, T, const N: usize> where T: Clone, { a: &'a [T; N] }",
       text({kErrorAttrs,
             "impl<'a, T, const N: usize> ::vexil::__private::Error for E<'a, T, N> where T: "
             "Clone, Self: ::core::fmt::Debug + ::core::fmt::Display {}"})},
      {"struct E<'a> { a: &'a u8 }",
       text({kErrorAttrs, "impl<'a> ::vexil::__private::Error for E<'a> {}"})},
      {"struct E { backtrace: Backtrace }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kProvideSig,
             "request.provide_ref::<::vexil::__private::Backtrace>(&self.backtrace); } } }"})},
      {"struct E { #[backtrace] trace: Option<Backtrace> }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kProvideSig,
             "if let ::core::option::Option::Some(backtrace) = &self.trace { "
             "request.provide_ref::<::vexil::__private::Backtrace>(backtrace); } } } }"})},
      {"struct E { #[source] #[backtrace] inner: Inner }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kSourceSig,
             "[&self.inner].vexil_source() } ", kProvideSig, kForward, "} } }"})},
      {"struct E { #[source] inner: Option<Inner>, #[backtrace] trace: Option<Backtrace> }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kSourceSig,
             "[self.inner.as_ref()].vexil_source() } ", kProvideSig, kForward,
             "if let ::core::option::Option::Some(backtrace) = &self.trace { "
             "request.provide_ref::<::vexil::__private::Backtrace>(backtrace); } } } }"})},
  };
  for (const Shape& c : cases) EXPECT_EQ(expanded(c.item), c.expected) << c.item;
}

TEST(ImplStruct, DisplayImplementation) {
  // Text without braces becomes a plain `write_str`, while `{{x}}` still goes through `write!`,
  // which turns the doubled braces into single ones. In the third case the word `code` in
  // `self.code` counts as a mention, so a local is bound that the argument never uses, hence the
  // allow. A transparent struct binds no locals and calls the field's own `fmt`.
  const Shape cases[] = {
      {"#[error(\"x\")] struct E;", text({kErrorAttrs, "impl ::vexil::__private::Error for E {} ",
                                          kDisplayHead, "__formatter.write_str(\"x\") } }"})},
      {"#[error(\"{{x}}\")] struct E(u8, u16);",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E {} ", kDisplayHead,
             "let _ = (&self.0, &self.1,); "
             "::core::write!(__formatter, \"{{x}}\") } }"})},
      {"#[error(\"{}\", self.code)] struct E { code: u8 }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E {} ", kDisplayHead,
             "#[allow(unused_variables)] let (code,) = (&self.code,); "
             "::core::write!(__formatter, \"{}\", self.code) } }"})},
      {"#[error(transparent)] struct E(io::Error);",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kSourceSig,
             "[&self.0].vexil_transparent() } } ", kDisplayHead,
             "::core::fmt::Display::fmt(&self.0, __formatter) } }"})},
  };
  for (const Shape& c : cases) EXPECT_EQ(expanded(c.item), c.expected) << c.item;

  // A transparent generic field is bounded by the error trait alone, and by
  // `Display` for the Display implementation.
  std::string generic = expanded("#[error(transparent)] struct E<T>(T);");
  // The comma right after `Error` matters: it shows that the bound has no `'static`, unlike that
  // of a `#[source]` field.
  EXPECT_NE(generic.find(printed("impl<T> ::vexil::__private::Error for E<T> where T: "
                                 "::vexil::__private::Error, Self: ::core::fmt::Debug + "
                                 "::core::fmt::Display")),
            std::string::npos)
      << generic;
  // The `Display` impl collects its bounds separately, so neither the error trait nor the `Self`
  // bound may show up here.
  EXPECT_NE(generic.find(printed("impl<T> ::core::fmt::Display for E<T> where T: "
                                 "::core::fmt::Display")),
            std::string::npos)
      << generic;
  // A transparent field written as a reference is forwarded to as it is:
  // its `source()` is that of what it points to.
  std::string reference = expanded("#[error(transparent)] struct E<'a>(&'a Inner);");
  // The same field marked `#[source]` would be wrapped in `Place`.
  EXPECT_NE(reference.find(printed("[&self.0].vexil_transparent()")), std::string::npos)
      << reference;
}

TEST(ImplStruct, MessagesThatNameFields) {
  // `line` is mentioned and becomes a local; `cause` is not, and is read through `let _` instead.
  // Neither field has a generic type, so no where clause is added. The error implementation comes
  // before `Display`.
  EXPECT_EQ(expanded("#[error(\"bad line {line}\")] struct ParseError { line: u32, #[source] "
                     "cause: Inner }"),
            printed(R"(
              #[allow(unused_qualifications)] #[automatically_derived]
              impl ::vexil::__private::Error for ParseError {
                fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
                  use ::vexil::__private::SourceField as _;
                  [&self.cause].vexil_source()
                }
              }
              #[allow(unused_qualifications)] #[automatically_derived]
              impl ::core::fmt::Display for ParseError {
                fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
                  let (line,) = (&self.line,);
                  let _ = (&self.cause,);
                  ::core::write!(__formatter, "bad line {__display_line}",
                                 __display_line = line)
                }
              })"));
  // Bounds come from the traits placeholders ask of generic fields, once
  // per type; a pointer placeholder goes through `Var`.
  std::string out =
      expanded("#[error(\"{0:?} {1} {1:x} {2:p}\")] struct E<T, U>(T, U, &'static u8);");
  // `{1}` and `{1:x}` both ask something of `U`, and the two traits are merged into one predicate.
  // `{0:?}` gives `T` only `Debug`. The third field's type holds no type parameter, so `{2:p}`
  // adds no bound.
  EXPECT_NE(
      out.find(printed("impl<T, U> ::core::fmt::Display for E<T, U> where T: "
                       "::core::fmt::Debug, U: ::core::fmt::Display + ::core::fmt::LowerHex")),
      std::string::npos)
      << out;
  // Field 1 is passed twice because its two placeholders need different values: `{1}` takes the
  // result of `as_display()`, `{1:x}` the local itself.
  EXPECT_NE(out.find(printed("__field0 = _0, __display1 = _1.as_display(), __field1 = _1, "
                             "__pointer2 = ::vexil::__private::Var(_2)")),
            std::string::npos)
      << out;
}

// Looks at how the fields are divided between the two statements at the top of `fmt`: those the
// message may use are bound, the rest only read. The bound set may be larger than what is really
// used, since a local left out would break the user's arguments.
TEST(ImplStruct, TheFieldsTheMessageMentionsBecomeLocals) {
  struct Case {
    const char* item;
    const char* locals;  // `(a,) = (&self.a,)`, or none
    const char* rest;    // `(&self.b,)`, the fields read all the same, or none
  };
  // In the first case `{1}` picks the middle of three fields, so `_1` is bound and fields 0 and 2
  // are read. `{type}` finds the field `r#type`, whose local keeps the raw spelling. `\x62` is the
  // letter b, but the escape is not decoded: both fields are bound, as either could be meant. A
  // field is also bound when an explicit argument has the same name, as in `a = 1`.
  const Case cases[] = {
      {"#[error(\"{1}\")] struct E(u8, u8, u8);", "(_1,) = (&self.1,)", "(&self.0, &self.2,)"},
      {"#[error(\"{0} {1:?} {2:x}\")] struct E(u8, u8, u8);",
       "(_0, _1, _2,) = (&self.0, &self.1, &self.2,)", ""},
      {"#[error(\"{}\", .2)] struct E(u8, u8, u8);", "(_2,) = (&self.2,)", "(&self.0, &self.1,)"},
      {"#[error(\"{c}\")] struct E { a: u8, r#type: u8, c: u8 }", "(c,) = (&self.c,)",
       "(&self.a, &self.r#type,)"},
      {"#[error(\"{type}\")] struct E { a: u8, r#type: u8 }", "(r#type,) = (&self.r#type,)",
       "(&self.a,)"},
      // Names in the arguments, at any depth and in string literals, which
      // may be format strings that capture them.
      {"#[error(\"{}\", f(&[a]))] struct E { a: u8, b: u8 }", "(a,) = (&self.a,)", "(&self.b,)"},
      {"#[error(\"{}\", format!(\"{b:?}\"))] struct E { a: u8, b: u8 }", "(b,) = (&self.b,)",
       "(&self.a,)"},
      {"#[error(\"{}\", format!(r#\"{b}\"#))] struct E { a: u8, b: u8 }", "(b,) = (&self.b,)",
       "(&self.a,)"},
      {"#[error(\"{}\", _1)] struct E(u8, u8);", "(_1,) = (&self.1,)", "(&self.0,)"},
      // An escape might spell any name.
      {"#[error(\"{}\", format!(\"{\\x62}\"))] struct E { a: u8, b: u8 }",
       "(a, b,) = (&self.a, &self.b,)", ""},
      // A placeholder left to an explicit argument or to the compiler.
      {"#[error(\"{a}\", a = 1)] struct E { a: u8, b: u8 }", "(a,) = (&self.a,)", "(&self.b,)"},
      {"#[error(\"{a} {\")] struct E { a: u8, b: u8 }", "(a,) = (&self.a,)", "(&self.b,)"},
      {"#[error(\"{r#b}\")] struct E { a: u8, b: u8 }", "(b,) = (&self.b,)", "(&self.a,)"},
      {"#[error(\"none\")] struct E { a: u8 }", "", "(&self.a,)"},
  };
  for (const Case& c : cases) {
    std::string out = expanded(c.item);
    if (*c.locals) {
      // Searching up to the semicolon makes the tuple match in full: a field too many, or in
      // another order, fails the case.
      EXPECT_NE(out.find(printed(std::string("let ") + c.locals + ";")), std::string::npos)
          << c.item << "\n"
          << out;
    }
    if (*c.rest) {
      EXPECT_NE(out.find(printed(std::string("let _ = ") + c.rest + ";")), std::string::npos)
          << c.item << "\n"
          << out;
    }
    // Nothing else is bound or read.
    EXPECT_EQ(out.find("let Self"), std::string::npos) << out;
  }
}

// Allows are placed where each lint fires. Those about a local's name go on `fmt`, where the
// message uses it; those about reading a deprecated field or leaving a local unused go on the
// `let` concerned. An allow wider than that could hide warnings from the user's own arguments.
TEST(ImplStruct, AllowsOnlyTheLintsItsBindingsRaise) {
  struct Case {
    const char* item;
    const char* code;  // the allows and the statement or `fn` they stand on
  };
  // The first two cases share an item and show that an ordinary field leads to no allow on either
  // `fmt` or the `let`. A leading underscore raises two lints for `_x` but only the clippy one for
  // the tuple local `_0`. A deprecated field marks just the statement that reads it, whereas a
  // deprecated struct marks both.
  const Case cases[] = {
      {"#[error(\"{a}\")] struct E { a: u8 }", "fn fmt"},
      {"#[error(\"{a}\")] struct E { a: u8 }", "let (a,) ="},
      {"#[error(\"{URL}\")] struct E { URL: u8 }", "#[allow(non_snake_case)] fn fmt"},
      {"#[error(\"{a_B}\")] struct E { a_B: u8 }", "#[allow(non_snake_case)] fn fmt"},
      {"#[error(\"{a__b}\")] struct E { a__b: u8 }", "#[allow(non_snake_case)] fn fmt"},
      {"#[error(\"{_x}\")] struct E { _x: u8 }",
       "#[allow(non_snake_case, clippy::used_underscore_binding)] fn fmt"},
      {"#[error(\"{0}\")] struct E(u8);", "#[allow(clippy::used_underscore_binding)] fn fmt"},
      // Names in the arguments may be words that bind nothing they use.
      {"#[error(\"{}\", a)] struct E { a: u8 }", "#[allow(unused_variables)] let (a,) ="},
      {"#[error(\"{a}\")] struct E { #[deprecated] a: u8, b: u8 }",
       "#[allow(deprecated)] let (a,) = (&self.a,); let _ = (&self.b,);"},
      {"#[error(\"{a}\")] struct E { a: u8, #[deprecated] b: u8 }",
       "let (a,) = (&self.a,); #[allow(deprecated)] let _ = (&self.b,);"},
      {"#[deprecated] #[error(\"{a}\")] struct E { a: u8, b: u8 }",
       "#[allow(deprecated)] let (a,) = (&self.a,); #[allow(deprecated)] let _ = (&self.b,);"},
  };
  for (const Case& c : cases) {
    std::string out = expanded(c.item);
    // Right after the brace that opens the impl or `fmt`'s body.
    EXPECT_NE(out.find("{" + printed(c.code)), std::string::npos) << c.item << "\n" << out;
  }
}

TEST(ImplStruct, NoFieldHidesTheFormatter) {
  // Both the plain name and the first numbered one are fields here, so the parameter must move on
  // to `__formatter2`.
  std::string message =
      expanded("#[error(\"{__formatter}\")] struct E { __formatter: Code, __formatter1: u8 }");
  EXPECT_NE(message.find(printed("fn fmt(&self, __formatter2: &mut ::core::fmt::Formatter)")),
            std::string::npos)
      << message;
  // Inside the body `__formatter` is the local bound to the field, and `__formatter2` is what
  // `write!` writes to. The argument's name is `__display_` followed by the field's name, which
  // gives the three underscores in the middle.
  EXPECT_NE(message.find(printed("::core::write!(__formatter2, \"{__display___formatter}\", "
                                 "__display___formatter = __formatter.as_display())")),
            std::string::npos)
      << message;
  // A transparent struct binds no local that could hide the parameter, but the name is chosen from
  // the fields in the same way, so it still becomes `__formatter1`.
  std::string transparent = expanded("#[error(transparent)] struct E { __formatter: Inner }");
  EXPECT_NE(transparent.find(printed("::core::fmt::Display::fmt(&self.__formatter, __formatter1)")),
            std::string::npos)
      << transparent;
}

TEST(ImplStruct, FromImplementation) {
  // None of these structs has a message, so `From` follows the error implementation directly. A
  // separate backtrace field is captured during the conversion. In the last case the backtrace is
  // the source itself, so nothing is captured, and the impl is for `T` with the value put into
  // `Some`. Its where clause keeps the user's `T: Copy` and takes none of the bounds inferred for
  // the error trait.
  const Shape cases[] = {
      {"struct E { #[from] io: std::io::Error }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kSourceSig,
             "[&self.io].vexil_source() } } ", kFromAttrs,
             "impl ::core::convert::From<std::io::Error> for E { "
             "fn from(source: std::io::Error) -> Self { E { io: source, } } }"})},
      {"struct E { #[from] io: std::io::Error, backtrace: Backtrace }",
       text({kErrorAttrs, "impl ::vexil::__private::Error for E { ", kSourceSig,
             "[&self.io].vexil_source() } ", kProvideSig, kForward,
             "request.provide_ref::<::vexil::__private::Backtrace>(&self.backtrace); } } } ",
             kFromAttrs,
             "impl ::core::convert::From<std::io::Error> for E { "
             "fn from(source: std::io::Error) -> Self { E { io: source, backtrace: "
             "::core::convert::From::from(::vexil::__private::Backtrace::capture()), } } }"})},
      {"struct E<T> where T: Copy { #[from] #[backtrace] source: Option<T> }",
       text({kErrorAttrs,
             "impl<T> ::vexil::__private::Error for E<T> where T: Copy, T: "
             "::vexil::__private::Error + 'static, Self: ::core::fmt::Debug + "
             "::core::fmt::Display { ",
             kSourceSig, "[self.source.as_ref()].vexil_source() } ", kProvideSig, kForward,
             "} } } ", kFromAttrs,
             "impl<T> ::core::convert::From<T> for E<T> where T: Copy { "
             "fn from(source: T) -> Self { E { source: ::core::option::Option::Some(source), } } "
             "}"})},
  };
  for (const Shape& c : cases) EXPECT_EQ(expanded(c.item), c.expected) << c.item;
}

// The message and the `#[from]` field make this item produce all three impls in a fixed order:
// error, `Display`, `From`. The numbers passed to `span_of` count from zero in that order, so a
// template that gains or loses one of these words shifts them.
TEST(ImplStruct, SpansPointAtTheUsersTokens) {
  Model m("#[error(\"x\")] struct E { #[from] io: Io }");
  TokenStream out;
  impl_struct(m.as_struct(), out);
  Span from = syntax::span_of(m.tokens, "from");
  // The tokens of `source()` point at `#[from]`, resolving names at the
  // call site: an error of the method's bound is reported there.
  EXPECT_EQ(syntax::span_of(out, "vexil_source"), Span::call_site_at(from));
  // Occurrence 0 is the `&self` parameter of `source()`, so 1 is the `self` in its body.
  EXPECT_EQ(syntax::span_of(out, "self", 1), Span::call_site_at(from));
  // The `From` impl's own tokens point at `#[from]`, its function does not.
  EXPECT_EQ(syntax::span_of(out, "impl", 2), from);
  // The functions come as `source`, `fmt` and `from`, which makes `from` number 2.
  EXPECT_EQ(syntax::span_of(out, "fn", 2), Span::call_site());
  // Occurrence 0 is the name of the method `source`; 1 is the parameter of `from`, which is
  // created with the attribute's span although the function around it is not.
  EXPECT_EQ(syntax::span_of(out, "source", 1), from);
  // The name is located at the item's name and resolved at the call site.
  EXPECT_EQ(syntax::span_of(out, "E"),
            Span::resolved_at(syntax::span_of(m.tokens, "E"), Span::call_site()));
}

}  // namespace
}  // namespace vexil
