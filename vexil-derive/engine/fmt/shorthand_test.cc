#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ast_test_util.h"
#include "fmt/fmt.h"
#include "platform/print.h"
#include "platform/syntax/syntax_test_util.h"
#include "platform/test_util.h"

namespace vexil {
namespace {

using syntax::span_of;

/// A binding as a test expects it: the name, and the value as Rust text.
using NamedValue = std::pair<std::string, std::string>;

std::vector<NamedValue> bindings_of(const Display& display) {
  std::vector<NamedValue> out;
  EXPECT_EQ(display.binding_names.size(), display.binding_values.size());
  for (size_t i = 0; i < display.binding_names.size(); ++i) {
    TokenRange name = display.binding_names[i];
    EXPECT_EQ(name.begin->next(), name.end) << "one identifier";
    out.emplace_back(name.begin->text, print(display.binding_values[i]));
  }
  return out;
}

std::vector<NamedValue> printed_values(std::vector<NamedValue> bindings) {
  for (NamedValue& b : bindings) b.second = printed(b.second);
  return bindings;
}

/// The traits asked of fields: `0 Debug` and the like, by field, then by
/// trait.
std::vector<uint32_t> values(const IndexList& list) { return {list.begin(), list.end()}; }

std::vector<std::string> traits_of(const Display& d) {
  static constexpr const char* kTraits[] = {"Debug",    "Display",  "Octal",
                                            "LowerHex", "UpperHex", "Pointer",
                                            "Binary",   "LowerExp", "UpperExp"};
  EXPECT_EQ(d.traited_fields.size(), d.trait_masks.size());
  std::vector<std::string> out;
  for (size_t i = 0; i < d.traited_fields.size(); ++i) {
    EXPECT_NE(d.trait_masks[i], 0u);
    for (size_t t = 0; t < 9; ++t)
      if (d.trait_masks[i] & (1u << t))
        out.push_back(std::to_string(d.traited_fields[i]) + " " + kTraits[t]);
  }
  return out;
}

/// What the rewriting left in the record, in one line:
/// `literal | binding = value; ... | field Trait, ... | flags`, where the
/// flags are F (needs_formatting), A (uses_display_adapter) and S
/// (formats_self), and `-` stands for nothing.
std::string summary(const Display& d) {
  std::string bindings, traits, flags;
  for (const NamedValue& b : bindings_of(d))
    bindings += (bindings.empty() ? "" : "; ") + b.first + " = " + b.second;
  for (const std::string& trait : traits_of(d)) traits += (traits.empty() ? "" : ", ") + trait;
  if (d.needs_formatting) flags += 'F';
  if (d.uses_display_adapter) flags += 'A';
  if (d.formats_self) flags += 'S';
  auto part = [](const std::string& text) { return text.empty() ? std::string("-") : text; };
  return d.format.text + " | " + part(bindings) + " | " + part(traits) + " | " + part(flags);
}

// `r` would take `{r#f}` were the raw prefix not skipped. The fields'
// type is the user's, which displays through the adapter.
constexpr const char* kNamed = "struct E { f: Code, r#type: Code, r: Code }";
constexpr const char* kTuple = "struct E(Code, Code);";

struct RewriteCase {
  const char* args;  // inside `#[error(...)]`
  const char* body;
  const char* summary;
};

void expect_rewrites(std::initializer_list<RewriteCase> cases) {
  for (const RewriteCase& c : cases) {
    std::string item = std::string("#[error(") + c.args + ")] " + c.body;
    Model m(item);
    ASSERT_TRUE(m.ok()) << item << ": " << m.error();
    EXPECT_EQ(summary(m.as_struct().attrs.display), c.summary) << item;
  }
}

TEST(ExpandShorthand, PlaceholdersNamingFieldsBecomeBindings) {
  expect_rewrites({
      {R"("{f} and {f}")", kNamed,
       R"("{__display_f} and {__display_f}" | __display_f = f . as_display () | 0 Display | FA)"},
      {R"("{f} {f:?}")", kNamed,
       R"("{__display_f} {__field_f:?}" | __display_f = f . as_display (); __field_f = f)"
       R"( | 0 Debug, 0 Display | FA)"},
      // Bounds sort by field, then trait; bindings keep the order first needed.
      {R"("{type:?} {f:x} {f:?}")", kNamed,
       R"("{__field_type:?} {__field_f:x} {__field_f:?}" | __field_type = r#type; __field_f = f)"
       R"( | 0 Debug, 0 LowerHex, 1 Debug | F)"},
      // Matched without the raw prefix, bound under the form valid as a local.
      {R"("{type}")", kNamed,
       R"("{__display_type}" | __display_type = r#type . as_display () | 1 Display | FA)"},
      {R"("{0:p} {1}")", kTuple,
       R"("{__pointer0:p} {__display1}")"
       R"( | __pointer0 = :: vexil :: __private :: Var (_0); __display1 = _1 . as_display ())"
       R"( | 0 Pointer, 1 Display | FA)"},
      // `{_1}` names the field `{1}` names, under the same binding.
      {R"("{_0} {_1:?} {1:?}")", kTuple,
       R"("{__display0} {__field1:?} {__field1:?}" | __display0 = _0 . as_display (); __field1 = _1)"
       R"( | 0 Display, 1 Debug | FA)"},
      // A raw placeholder means the plain one; the compiler takes no `r#`.
      {R"("{r#f} {r#type:?} {r#g}")", kNamed,
       R"("{__display_f} {__field_type:?} {g}" | __display_f = f . as_display (); __field_type = r#type)"
       R"( | 0 Display, 1 Debug | FA)"},
      // Widths and precisions from fields are bound by value, whatever the
      // placeholder formats; fill, align, sign, `#` and `0` come before.
      {R"("{f:>r$.type$} {:r$} {:0r$} {:x<+#0r$} {:é^r$} {:$>r$}")", kNamed,
       R"("{__field_f:>__count_r$.__count_type$} {:__count_r$} {:0__count_r$})"
       R"( {:x<+#0__count_r$} {:é^__count_r$} {:$>__count_r$}")"
       R"( | __field_f = f; __count_r = * r; __count_type = * r#type | 0 Display | F)"},
      {R"("{:r#type$} {:.r#g$}")", kNamed,
       R"("{:__count_type$} {:.g$}" | __count_type = * r#type | - | F)"},
      {R"("{1}: [{0:>1$}] {:0$} {:.*} {:<_1$.0$x}")", kTuple,
       R"("{__display1}: [{__field0:>__count1$}] {:__count0$} {:.*} {:<__count1$.__count0$x}")"
       R"( | __display1 = _1 . as_display (); __field0 = _0; __count1 = * _1; __count0 = * _0)"
       R"( | 0 Display, 1 Display | FA)"},
      // Leading zeros name the same field.
      {R"("{01} {1:?}")", kTuple,
       R"("{__display1} {__field1:?}" | __display1 = _1 . as_display (); __field1 = _1)"
       R"( | 1 Debug, 1 Display | FA)"},
      // The new literal is escaped again, whatever form the old one had.
      {R"("{f}\t\"q\"")", kNamed,
       R"("{__display_f}\t\"q\"" | __display_f = f . as_display () | 0 Display | FA)"},
      {R"(r#"{f}"#)", kNamed,
       R"("{__display_f}" | __display_f = f . as_display () | 0 Display | FA)"},
  });
}

// The new literal is the rewritten text escaped as `string_literal` does,
// whether or not it holds a byte that needs an escape.
TEST(ExpandShorthand, TheNewLiteralIsEscapedAsStringLiteralWrites) {
  using namespace std::string_view_literals;
  struct Case {
    const char* args;            // inside `#[error(...)]`
    std::string_view rewritten;  // the text after rewriting, escapes decoded
  };
  const Case cases[] = {
      {R"("{f} plain")", "{__display_f} plain"sv},
      {R"("")", ""sv},
      {R"("{f} \"q\" \\ \t \n \r \0 \x01 \x7f")", "{__display_f} \"q\" \\ \t \n \r \0 \x01 \x7f"sv},
      // U+202E is a direction control, escaped; U+20AC shares its lead byte.
      {R"("{f} \u{202e} \u{20ac}")", "{__display_f} \u202e \u20ac"sv},
      {R"("\u{20ac}{f}")", "\u20ac{__display_f}"sv},
      {R"("{größe} {f}")", "{__display_größe} {__display_f}"sv},
      {R"("{größe}\u{2067}")", "{__display_größe}\u2067"sv},
  };
  for (const Case& c : cases) {
    std::string item = std::string("#[error(") + c.args + ")] struct E { f: Code, größe: Code }";
    Model m(item);
    ASSERT_TRUE(m.ok()) << item << ": " << m.error();
    EXPECT_EQ(m.as_struct().attrs.display.format.text, string_literal(c.rewritten)) << item;
  }
}

TEST(ExpandShorthand, PlaceholdersNotNamingFieldsAreKept) {
  expect_rewrites({
      {R"("{{f}}")", kNamed, R"("{{f}}" | - | - | F)"},
      {R"("a}}b")", kNamed, R"("a}}b" | - | - | F)"},
      {R"("plain")", kNamed, R"("plain" | - | - | -)"},
      {R"("plain", x)", kNamed, R"("plain" | - | - | F)"},
      {R"("{} {:?} {:>8}")", kNamed, R"("{} {:?} {:>8}" | - | - | F)"},
      {R"("{r#} {_}")", kNamed, R"("{r#} {_}" | - | - | F)"},
      // `_0` names a field only where fields are positional, and only when
      // spelled as the field's binding is.
      {R"("{_0}")", kNamed, R"("{_0}" | - | - | F)"},
      {R"("{_01} {_2} {_1x}")", kTuple, R"("{_01} {_2} {_1x}" | - | - | F)"},
      // A width from something not a field is the compiler's to resolve.
      {R"("{f:>g$} {0:.5$} {f:.*} {f:x}")", kNamed,
       R"("{__field_f:>g$} {0:.5$} {__field_f:.*} {__field_f:x}" | __field_f = f | 0 Display, 0 LowerHex | F)"},
      {R"("{:>2$}")", kTuple, R"("{:>2$}" | - | - | F)"},
      // An unknown name still counts as the display shorthand.
      {R"("{g}")", kNamed, R"("{g}" | - | - | F)"},
      {R"("{é}")", kNamed, R"("{é}" | - | - | F)"},
      // Numbers in a struct with named fields are left to positional
      // arguments, written back in decimal.
      {R"("{0} {00:x} {4294967295}")", kNamed, R"("{0} {0:x} {4294967295}" | - | - | F)"},
      {R"("{2}")", kTuple, R"("{2}" | - | - | F)"},
      {R"("{0}")", "struct E;", R"("{0}" | - | - | F)"},
      {R"("{self}")", kNamed, R"("{self}" | - | - | FS)"},
      {R"("{self:>8}")", kNamed, R"("{self:>8}" | - | - | FS)"},
      {R"("{self:?}")", kNamed, R"("{self:?}" | - | - | F)"},
  });
}

TEST(ExpandShorthand, OnlyTheSpecsLastCharacterChoosesTheTrait) {
  struct Case {
    const char* spec;
    Trait trait;
    const char* binding;
    const char* value;
  };
  const Case cases[] = {
      {"", Trait::Display, "__display_f", "f.as_display()"},
      {":", Trait::Display, "__field_f", "f"},
      {":>8", Trait::Display, "__field_f", "f"},
      {":?", Trait::Debug, "__field_f", "f"},
      {":#?", Trait::Debug, "__field_f", "f"},
      {":x?", Trait::Debug, "__field_f", "f"},
      {":o", Trait::Octal, "__field_f", "f"},
      {":x", Trait::LowerHex, "__field_f", "f"},
      {":X", Trait::UpperHex, "__field_f", "f"},
      {":p", Trait::Pointer, "__pointer_f", "::vexil::__private::Var(f)"},
      {":b", Trait::Binary, "__field_f", "f"},
      {":e", Trait::LowerExp, "__field_f", "f"},
      {":08.3e", Trait::LowerExp, "__field_f", "f"},
      {":E", Trait::UpperExp, "__field_f", "f"},
  };
  for (const Case& c : cases) {
    std::string spec = c.spec;
    SCOPED_TRACE(spec);
    Model m("#[error(\"{f" + spec + "}\")] struct E { f: Code }");
    ASSERT_TRUE(m.ok()) << m.error();
    const Display& d = m.as_struct().attrs.display;
    EXPECT_EQ(d.format.text, "\"{" + std::string(c.binding) + spec + "}\"");
    EXPECT_EQ(bindings_of(d), printed_values({{c.binding, c.value}}));
    EXPECT_EQ(values(d.traited_fields), std::vector<uint32_t>{0});
    EXPECT_EQ(values(d.trait_masks), std::vector<uint32_t>{1u << static_cast<uint32_t>(c.trait)});
    EXPECT_EQ(d.uses_display_adapter, spec.empty());
  }
}

TEST(ExpandShorthand, StandardTypesThatDisplayThemselvesNeedNoAdapter) {
  struct Case {
    const char* type;
    bool direct;
  };
  const Case cases[] = {
      {"u8", true},
      {"i128", true},
      {"usize", true},
      {"f64", true},
      {"bool", true},
      {"char", true},
      {"String", true},
      {"&'static str", true},
      {"&'a mut String", true},
      {"&&u32", true},
      // Paths, generic, unknown and compound types keep the adapter: a
      // path may be `std::path::PathBuf`, an alias or a parameter anything.
      {"std::string::String", false},
      {"::core::primitive::u8", false},
      {"PathBuf", false},
      {"&'static Path", false},
      {"T", false},
      {"Box<str>", false},
      {"(u8)", false},
      {"[u8; 2]", false},
      {"Vec<String>", false},
      {"Option<u8>", false},
      {"r#u8", false},
  };
  for (const Case& c : cases) {
    std::string item =
        std::string("#[error(\"{f} {f:>3}\")] struct E<'a, T> { f: ") + c.type + ", p: &'a T }";
    SCOPED_TRACE(item);
    Model m(item);
    ASSERT_TRUE(m.ok()) << m.error();
    const Display& d = m.as_struct().attrs.display;
    EXPECT_EQ(bindings_of(d), printed_values({{"__display_f", c.direct ? "f" : "f.as_display()"},
                                              {"__field_f", "f"}}));
    EXPECT_EQ(d.uses_display_adapter, !c.direct);
    // Either way the field is bound by the trait it is formatted with.
    EXPECT_EQ(traits_of(d), (std::vector<std::string>{"0 Display"}));
  }
}

TEST(ExpandShorthand, MalformedPlaceholderLeavesTheRecordForTheCompiler) {
  // Each begins with placeholders that would bind a field and format `self`.
  const char* messages[] = {
      R"("{f:?} {self} {")",    R"("{f:?} {self} {{{")",          R"("{f:?} {self} {f")",
      R"("{f:?} {self} {f:?")", R"("{f:?} {self} {4294967296}")",
  };
  for (const char* message : messages) {
    SCOPED_TRACE(message);
    Model m(std::string("#[error(") + message + ")] struct E { f: u8 }");
    ASSERT_TRUE(m.ok()) << m.error();
    const Display& d = m.as_struct().attrs.display;
    EXPECT_EQ(d.format.text, message);
    EXPECT_TRUE(d.binding_names.empty());
    EXPECT_TRUE(d.traited_fields.empty());
    EXPECT_TRUE(d.needs_formatting);
    EXPECT_FALSE(d.uses_display_adapter);
    EXPECT_FALSE(d.formats_self);
  }
}

TEST(ExpandShorthand, Spans) {
  Model m(R"(#[error("{f} {f:p}")] struct E { f: Code })");
  ASSERT_TRUE(m.ok()) << m.error();
  const Display& d = m.as_struct().attrs.display;
  Span literal = span_of(m.tokens, R"("{f} {f:p}")");
  Span local = Span::resolved_at(literal, span_of(m.tokens, "f"));
  EXPECT_EQ(d.format.span, literal);
  ASSERT_EQ(d.binding_names.size(), 2u);
  ASSERT_EQ(d.binding_values.size(), 2u);

  // `f . as_display ()`: the local, then the adapter call at the literal.
  EXPECT_EQ(d.binding_names[0].begin->span, literal);
  TokenRange adapted = d.binding_values[0];
  ASSERT_EQ(adapted.end - adapted.begin, 4);
  EXPECT_EQ(adapted.begin[0].span, local);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(adapted.begin[i].first_span(), literal) << i;

  // `:: vexil :: __private :: Var (f)`: the path at the call site.
  EXPECT_EQ(d.binding_names[1].begin->span, literal);
  TokenRange var = d.binding_values[1];
  ASSERT_EQ(var.end - var.begin, 11);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(var.begin[i].first_span(), Span::call_site()) << i;
  EXPECT_EQ(var.begin[10].span, local);

  // `* f`: a count's dereference is at the literal too.
  Model count(R"(#[error("{:w$}")] struct E { w: usize })");
  ASSERT_TRUE(count.ok()) << count.error();
  const Display& c = count.as_struct().attrs.display;
  Span count_literal = span_of(count.tokens, R"("{:w$}")");
  ASSERT_EQ(c.binding_values.size(), 1u);
  TokenRange deref = c.binding_values[0];
  ASSERT_EQ(deref.end - deref.begin, 2);
  EXPECT_EQ(deref.begin[0].span, count_literal);
  EXPECT_EQ(deref.begin[1].span, Span::resolved_at(count_literal, span_of(count.tokens, "w")));

  // A tuple field resolves where the expansion binds `_0`: at the call site.
  Model tuple(R"(#[error("{0:?}")] struct E(u8);)");
  ASSERT_TRUE(tuple.ok()) << tuple.error();
  const Display& t = tuple.as_struct().attrs.display;
  Span tuple_literal = span_of(tuple.tokens, R"("{0:?}")");
  ASSERT_EQ(t.binding_values.size(), 1u);
  EXPECT_EQ(t.binding_values[0].begin->span, Span::resolved_at(tuple_literal, Span::call_site()));
}

TEST(ExpandShorthand, EachVariantRewritesTheInheritedMessageAgainstItsOwnFields) {
  Model m(R"(#[error("{0} {x}")] enum E {
    A(Code),
    B { x: Code },
    C,
    #[error("{x:?}")] D { y: u8, x: u8 },
  })");
  ASSERT_TRUE(m.ok()) << m.error();
  const Enum& e = m.as_enum();
  EXPECT_EQ(e.attrs.display.format.text, R"("{0} {x}")");
  const char* summaries[] = {
      R"("{__display0} {x}" | __display0 = _0 . as_display () | 0 Display | FA)",
      R"("{0} {__display_x}" | __display_x = x . as_display () | 0 Display | FA)",
      R"("{0} {x}" | - | - | F)",
      R"("{__field_x:?}" | __field_x = x | 1 Debug | F)",
  };
  ASSERT_EQ(e.variants.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(summary(e.variants[i].attrs.display), summaries[i]);
}

/// A message with no arguments written, to rewrite with a summary made by
/// hand.
Display message(std::string_view value) {
  Display d;
  d.format = Literal::string(value, Span::input(90));
  d.format_value = std::string(value);
  return d;
}

TEST(ExpandShorthandWith, ExplicitNamesAreNotFieldsAndBindingsAvoidThem) {
  Model m("struct E { f: Code, r#type: Code }");
  ASSERT_TRUE(m.ok()) << m.error();
  struct Case {
    std::vector<std::string> names;
    const char* message;
    const char* summary;
  };
  const Case cases[] = {
      {{"f"}, "{f} {f:?}", R"("{f} {f:?}" | - | - | F)"},
      {{"type"}, "{type}", R"("{type}" | - | - | F)"},
      // Raw or not, an argument's name stays the argument's, written plain.
      {{"type", "w"},
       "{r#type} {f:>r#w$} {:w$.r#type$}",
       R"("{type} {__field_f:>w$} {:w$.type$}" | __field_f = f | 0 Display | F)"},
      // A taken name moves to the first free number after the prefix.
      {{"__display_f"},
       "{f}",
       R"("{__display1_f}" | __display1_f = f . as_display () | 0 Display | FA)"},
      {{"__field_f", "___field_f", "__field1_f"},
       "{f:?} {f} {f:x}",
       R"("{__field2_f:?} {__display_f} {__field2_f:x}")"
       R"( | __field2_f = f; __display_f = f . as_display () | 0 Debug, 0 Display, 0 LowerHex)"
       R"( | FA)"},
      {{"__display_type", "__pointer_f"},
       "{type} {f:p}",
       R"("{__display1_type} {__pointer1_f:p}")"
       R"( | __display1_type = r#type . as_display (); __pointer1_f = :: vexil :: __private ::)"
       R"( Var (f) | 0 Pointer, 1 Display | FA)"},
  };
  for (const Case& c : cases) {
    FmtArguments args;
    for (const std::string& name : c.names) args.explicit_names.insert(name, 0);
    Display d = message(c.message);
    ASSERT_TRUE(expand_shorthand_with(d, m.as_struct().fields, {ContainerKind::Struct}, args).ok());
    EXPECT_EQ(summary(d), c.summary) << c.message;
  }
}

TEST(ExpandShorthandWith, BindingsAvoidTheNamesOfFields) {
  // A binding named as a field would hide it from the arguments.
  Model m("struct E { f: Code, __display_f: u8, __display1_f: u8 }");
  ASSERT_TRUE(m.ok()) << m.error();
  Display d = message("{f}");
  ASSERT_TRUE(expand_shorthand_with(d, m.as_struct().fields, {ContainerKind::Struct}, {}).ok());
  EXPECT_EQ(summary(d), R"("{__display2_f}" | __display2_f = f . as_display () | 0 Display | FA)");

  Model tuple("struct E(u8, u8);");
  ASSERT_TRUE(tuple.ok()) << tuple.error();
  FmtArguments args;
  args.explicit_names.insert("__field1", 0);
  Display t = message("{1:?} {0:?}");
  ASSERT_TRUE(
      expand_shorthand_with(t, tuple.as_struct().fields, {ContainerKind::TupleStruct}, args).ok());
  EXPECT_EQ(summary(t),
            R"("{__field1_1:?} {__field0:?}" | __field1_1 = _1; __field0 = _0 | 0 Debug, 1 Debug)"
            R"( | F)");
}

TEST(ExpandShorthandWith, NumbersAreAmbiguousWithPositionalFieldsAndArguments) {
  TokenStream arguments = lex_ok("x + 1, y");
  FmtArguments args;
  const TokenTree* first = arguments.range().begin;
  args.has_positional = true;
  args.first_positional.append(TokenRange{first, first + 3});
  Model tuple("struct E(u8, u8);");
  ASSERT_TRUE(tuple.ok()) << tuple.error();

  // Checked before the number is read: one too large is ambiguous too.
  const char* messages[] = {"{0}", "{1:?} {f}", "{5}", "{f} {99999999999}", "{_0:>1$}"};
  for (const char* text : messages) {
    SCOPED_TRACE(text);
    Display d = message(text);
    Result<void> result =
        expand_shorthand_with(d, tuple.as_struct().fields, {ContainerKind::TupleStruct}, args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(),
              "ambiguous reference to positional arguments by number in a tuple struct; change "
              "this to a named argument");
    EXPECT_EQ(result.error().start(), span_of(arguments, "x"));
    EXPECT_EQ(result.error().end(), span_of(arguments, "1"));
    EXPECT_EQ(d.format.text, string_literal(text));
    EXPECT_TRUE(d.needs_formatting);
  }

  Display variant = message("{0}");
  Result<void> in_variant =
      expand_shorthand_with(variant, tuple.as_struct().fields, {ContainerKind::TupleVariant}, args);
  ASSERT_FALSE(in_variant.ok());
  EXPECT_EQ(in_variant.error().message(),
            "ambiguous reference to positional arguments by number in a tuple variant; change "
            "this to a named argument");

  // Without a positional field a number can only mean an argument.
  Model named("struct E { f: u8 }");
  Model unit("struct E;");
  ASSERT_TRUE(named.ok() && unit.ok());
  Display in_named = message("{0} {f}");
  ASSERT_TRUE(
      expand_shorthand_with(in_named, named.as_struct().fields, {ContainerKind::Struct}, args)
          .ok());
  EXPECT_EQ(in_named.format.text, R"("{0} {__display_f}")");
  Display in_unit = message("{0}");
  ASSERT_TRUE(
      expand_shorthand_with(in_unit, unit.as_struct().fields, {ContainerKind::UnitStruct}, args)
          .ok());
  EXPECT_EQ(in_unit.format.text, R"("{0}")");

  // `_0` is a name, never a number.
  Display by_name = message("{_0:>_1$}");
  ASSERT_TRUE(
      expand_shorthand_with(by_name, tuple.as_struct().fields, {ContainerKind::TupleStruct}, args)
          .ok());
  EXPECT_EQ(by_name.format.text, R"("{__field0:>__count1$}")");

  // Without a positional argument a number names the field.
  Display alone = message("{1}");
  ASSERT_TRUE(
      expand_shorthand_with(alone, tuple.as_struct().fields, {ContainerKind::TupleStruct}, {})
          .ok());
  EXPECT_EQ(alone.format.text, R"("{__display1}")");
}

TEST(TakeIntAndIdent, TakeTheLongestPrefix) {
  struct Case {
    const char* text;
    const char* digits;
    const char* ident;
  };
  const Case cases[] = {
      {"", "", ""},
      {"012:x}", "012", "012"},
      {"a_1b-c", "", "a_1b"},
      {"_}", "", "_"},
      {"7 8", "7", "7"},
      // Names are read as the compiler reads them: XID_Continue goes on.
      {"ab\xc3\xa9z}", "", "ab\xc3\xa9z"},                            // é
      {"\xc3\xa9", "", "\xc3\xa9"},                                   // é
      {"e\xcc\x81:?}", "", "e\xcc\x81"},                              // e and a combining acute
      {"\xe5\x90\x8d\xe5\x89\x8d}", "", "\xe5\x90\x8d\xe5\x89\x8d"},  // 名前
      {"\xd9\xa3x", "", "\xd9\xa3x"},                                 // ٣, an Arabic-Indic digit
      {"a\xc2\xb7"
       "b",
       "",
       "a\xc2\xb7"
       "b"},  // a·b: U+00B7 continues
      {"a\xe2\x80\xa8"
       "b",
       "", "a"},                       // U+2028 does not
      {"a\xf0\x9f\x98\x80", "", "a"},  // an emoji does not
      {"a\xe2\x80\xae"
       "b",
       "", "a"},           // nor U+202E
      {"a\xc3", "", "a"},  // nor a broken sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view text = c.text;
    std::string_view rest = text;
    EXPECT_EQ(take_int(rest), c.digits);
    EXPECT_EQ(rest, text.substr(std::string_view(c.digits).size()));
    rest = text;
    EXPECT_EQ(take_ident(rest), c.ident);
    EXPECT_EQ(rest, text.substr(std::string_view(c.ident).size()));
  }
}

}  // namespace
}  // namespace vexil
