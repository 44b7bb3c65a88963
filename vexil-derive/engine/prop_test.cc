/*
 * Checks which fields of a parsed item take the source, `#[from]` and backtrace roles, and what a
 * whole enum answers from its variants. The tests hand Rust source text to `Model` and query the
 * struct, variant or enum it yields. Found fields are compared as printed members through
 * `member_of`, so a tuple field reads as its index, such as `0`.
 */
#include "prop.h"

#include <gtest/gtest.h>

#include "ast_test_util.h"
#include "platform/syntax/syntax_test_util.h"

namespace vexil {
namespace {

// The member of a field found by a role, "-" when there is none.
std::string member_of(const Field* field) { return field ? field->member.to_string() : "-"; }

struct Roles {
  const char* item;
  const char* source;
  const char* from;
  const char* backtrace;
  // Differs from `backtrace` where one field is source and backtrace at once: `(#[from]
  // #[backtrace] A)` gives `0` there and `-` here.
  const char* distinct_backtrace;
};

TEST(Roles, AttributesBeforeNamesAndTypes) {
  // `#[from]` also makes a field the source, on a par with `#[source]`, so in `(#[from] A,
  // #[source] B)` the first field, `0`, wins. The raw name `r#source` does not count as `source`.
  const Roles cases[] = {
      {"struct E { source: io::Error, #[source] cause: Other }", "cause", "-", "-", "-"},
      {"struct E(#[source] A, #[from] B);", "0", "1", "-", "-"},
      {"struct E(#[from] A, #[source] B);", "0", "0", "-", "-"},
      {"struct E { source: A, #[from] b: B }", "b", "b", "-", "-"},
      {"struct E(A, B);", "-", "-", "-", "-"},
      {"struct E { r#source: A }", "-", "-", "-", "-"},
      {"struct E { source: A, backtrace: std::backtrace::Backtrace }", "source", "-", "backtrace",
       "backtrace"},
      {"struct E { a: Option<Backtrace>, b: Box<Backtrace>, c: &'a Backtrace, d: Backtrace<T> }",
       "-", "-", "-", "-"},
      {"struct E { a: other::Backtrace, #[backtrace] b: Option<Backtrace> }", "-", "-", "b", "b"},
      {"struct E { a: Backtrace, b: <X as Y>::Backtrace }", "-", "-", "a", "a"},
      {"struct E(#[from] #[backtrace] A);", "0", "0", "0", "-"},
      {"struct E { #[from] source: io::Error, backtrace: Backtrace }", "source", "source",
       "backtrace", "backtrace"},
      {"struct E { #[from] #[backtrace] a: A, b: Backtrace }", "a", "a", "a", "-"},
  };
  for (const Roles& c : cases) {
    Model m(c.item);
    // A row that fails to parse ends the test before `as_struct` is called; a wrong role is only
    // recorded, and later rows still run.
    ASSERT_TRUE(m.ok()) << c.item << ": " << m.error();
    const Struct& s = m.as_struct();
    EXPECT_EQ(member_of(s.source_field()), c.source) << c.item;
    EXPECT_EQ(member_of(s.from_field()), c.from) << c.item;
    EXPECT_EQ(member_of(s.backtrace_field()), c.backtrace) << c.item;
    EXPECT_EQ(member_of(s.distinct_backtrace_field()), c.distinct_backtrace) << c.item;
  }
}

TEST(Roles, SourceSpan) {
  Model m("struct E { #[from] #[source] a: A, #[from] b: B, source: C, d: D }");
  const auto& fields = m.as_struct().fields;
  // `#[source]` gives the span even where `#[from]` is written before it; without it `#[from]`
  // does, then the member's name. The last argument of `span_of` counts equal tokens from zero.
  EXPECT_EQ(fields[0].source_span(), syntax::span_of(m.tokens, "source"));
  EXPECT_EQ(fields[1].source_span(), syntax::span_of(m.tokens, "from", 1));
  EXPECT_EQ(fields[2].source_span(), syntax::span_of(m.tokens, "source", 1));
  EXPECT_EQ(fields[3].source_span(), syntax::span_of(m.tokens, "d"));
}

TEST(Roles, VariantsAnswerForTheirOwnFields) {
  Model m("enum E { A(#[from] io::Error), B { source: X, backtrace: Backtrace }, C }");
  const auto& variants = m.as_enum().variants;
  EXPECT_EQ(member_of(variants[0].source_field()), "0");
  EXPECT_EQ(member_of(variants[0].from_field()), "0");
  EXPECT_EQ(member_of(variants[1].source_field()), "source");
  EXPECT_EQ(member_of(variants[1].distinct_backtrace_field()), "backtrace");
  EXPECT_EQ(member_of(variants[2].source_field()), "-");
}

struct EnumRoles {
  const char* item;
  bool has_source;
  bool has_backtrace;
  bool has_display;
};

TEST(Roles, WholeEnum) {
  // One variant with a source, a backtrace or its own message is enough for a true. For display,
  // `transparent` must stand on each variant: `A(X)` transparent beside a plain `B` gives false.
  const EnumRoles cases[] = {
      {"enum E {}", false, false, true},
      {"enum E { A, B }", false, false, false},
      {"enum E { #[error(transparent)] A(X), #[error(transparent)] B(Y) }", true, false, true},
      {"enum E { #[error(transparent)] A(X), B }", true, false, false},
      {"#[error(transparent)] enum E { A(X), B(Y) }", true, false, true},
      {"#[error(\"e\")] enum E { A, B }", false, false, true},
      {"#[error(fmt = f)] enum E { A }", false, false, true},
      {"enum E { A, #[error(\"b\")] B }", false, false, true},
      {"enum E { A, #[error(fmt = f)] B }", false, false, true},
      {"enum E { A(#[source] X), B { backtrace: Backtrace } }", true, true, false},
      {"enum E { A { source: X } }", true, false, false},
  };
  for (const EnumRoles& c : cases) {
    Model m(c.item);
    ASSERT_TRUE(m.ok()) << c.item << ": " << m.error();
    const Enum& e = m.as_enum();
    EXPECT_EQ(e.has_source(), c.has_source) << c.item;
    EXPECT_EQ(e.has_backtrace(), c.has_backtrace) << c.item;
    EXPECT_EQ(e.has_display(), c.has_display) << c.item;
  }
}

}  // namespace
}  // namespace vexil
