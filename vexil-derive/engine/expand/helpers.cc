/*
 * Builds the token fragments and answers the type questions that the expansions have in common.
 * Types are judged by their syntax alone, since a derive macro has no name resolution. Patterns
 * and lints both take a field's local name from one function, so the lints describe the names that
 * the patterns really bind. Callers record fields in the lint set first and write it out
 * afterwards.
 */
#include "expand/helpers.h"

#include "platform/quote.h"
#include "platform/syntax/data.h"
#include "platform/syntax/ty.h"
#include "platform/token_runs.h"

namespace vexil {

// Only the last path segment counts, so `my::Option<T>` is optional and `Option<E>::Assoc` is not.
// Invisible groups are opened but parentheses are not, so `(Option<E>)` gives null.
const syntax::Type* type_parameter_of_option(const syntax::Type& ty) {
  const auto* type_path = syntax::ungrouped(ty).as<syntax::TypePath>();
  if (!type_path) return nullptr;
  const syntax::PathSegment& last = type_path->path.last_segment();
  if (!last.ident->is_word("Option") || !last.arguments) return nullptr;
  const auto* angle = last.arguments->as<syntax::AngleBracketedGenericArguments>();
  // One argument is not enough by itself: `Option<'a>` and `Option<3>` pass here and are turned
  // down by the cast to a type argument below.
  if (!angle || angle->args.size() != 1) return nullptr;
  const auto* arg = angle->args[0]->as<syntax::TypeArgument>();
  return arg ? arg->ty : nullptr;
}

const syntax::Type& unoptional_type(const syntax::Type& ty) {
  const syntax::Type* inner = type_parameter_of_option(ty);
  return inner ? *inner : ty;
}

bool type_is_shared_reference(const syntax::Type& ty) {
  const syntax::Type* inner = &syntax::ungrouped(ty);
  // Groups and parentheses can alternate, as when a fragment holding `(&'static E)` is itself
  // written in parentheses, so the group is opened again after each parenthesis.
  while (const auto* paren = inner->as<syntax::TypeParen>())
    inner = &syntax::ungrouped(*paren->elem);
  const auto* reference = inner->as<syntax::TypeReference>();
  return reference && !reference->mut_token;
}

namespace {

constexpr Template kNoFieldsPat{R"({})"};
constexpr Template kNamedFieldsPat{R"({ #(#members),* })"};
constexpr Template kTupleFieldsPat{R"(( #(#vars),* ))"};

constexpr Template kAllow{R"(#[allow(#(#lints),*)])"};

/// Whether the compiler takes `name` for snake case: lowercase words joined
/// by single underscores, leading and trailing ones aside. Beyond ASCII it
/// may not, as far as this tells.
bool is_snake_case(std::string_view name) {
  while (!name.empty() && name.front() == '_') name.remove_prefix(1);
  while (!name.empty() && name.back() == '_') name.remove_suffix(1);
  // Starts false because the leading underscores are gone. `a__b` fails at its second underscore
  // and `URL` at its first letter, while a name of underscores alone is empty by now and passes.
  bool after_underscore = false;
  for (char c : name) {
    if (c == '_' && after_underscore) return false;
    after_underscore = c == '_';
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

constexpr Template kUseAsDisplay{
    R"(use ::vexil::__private::{AsDisplay as _, AsDisplayPath as _};)"};

constexpr Template kFromInitializer{R"({ #from_member: #value, #backtrace_init })"};
constexpr Template kSomeSource{R"(::core::option::Option::Some(#source_var))"};
constexpr Template kOptionalBacktraceInit{R"(
  #backtrace_member: ::core::option::Option::Some(::vexil::__private::Backtrace::capture()),
)"};
constexpr Template kBacktraceInit{R"(
  #backtrace_member: ::core::convert::From::from(::vexil::__private::Backtrace::capture()),
)"};

}  // namespace

TokenStream fields_pat(FieldList fields) {
  TokenStream out;
  // This test must come first, as the next one reads `fields[0]`. The first field decides for the
  // whole list, since Rust does not mix named and positional fields. `{}` fits a tuple or unit
  // form without fields too.
  if (fields.empty()) {
    quote(out, Span::call_site(), kNoFieldsPat);
  } else if (fields[0].member.named()) {
    quote(out, Span::call_site(), kNamedFieldsPat, {{"members", FieldMembers{fields}}});
  } else {
    quote(out, Span::call_site(), kTupleFieldsPat, {{"vars", FieldBindings{fields}}});
  }
  return out;
}

// Patterns and the code that uses their bindings must both get names from here, or they would
// disagree. Position 0 becomes `_0`.
Ident field_binding(const Field& field) {
  if (const MemberUnraw::Positional* position = field.member.positional())
    return Ident::format(position->span, "_{}", position->index);
  return field.member.named()->to_local();
}

// Flags are only ever set, so one set can collect the fields of several variants in any order.
// Binding a field also names it, which is why this goes through `read` first.
void FieldLints::bind(const Field& field, bool used) {
  read(field);
  Ident local = field_binding(field);
  // A field `_x` is bound as `_x` and its message binding is `__display__x`.
  if (!is_snake_case(local.text) || (field.member.named() && local.text[0] == '_'))
    non_snake_case = true;
  if (!used) unused_variables = true;
  if (used && local.text[0] == '_') used_underscore_binding = true;
}

// A field without a syntax node has no attributes to look at and raises nothing.
void FieldLints::read(const Field& field) {
  if (field.node && attr::is_deprecated(field.node->attrs)) deprecated = true;
}

namespace {

// A lint's path, `tool::name` or `name`, at the call site.
void add_lint(TokenRuns& lints, std::string_view tool, std::string_view name) {
  Span span = Span::call_site();
  TokenStream& lint = lints.start();
  if (!tool.empty()) {
    lint.push_ident(tool, span);
    lint.push_op("::", span);
  }
  lint.push_ident(name, span);
}

}  // namespace

// The order of the lints is fixed here and does not depend on the order in which they were raised,
// which keeps the output stable.
void FieldLints::to_tokens(TokenStream& out) const {
  TokenRuns lints;
  if (unused_variables) add_lint(lints, {}, "unused_variables");
  if (deprecated) add_lint(lints, {}, "deprecated");
  if (non_snake_case) add_lint(lints, {}, "non_snake_case");
  if (used_underscore_binding) add_lint(lints, "clippy", "used_underscore_binding");
  if (!lints.empty()) quote(out, Span::call_site(), kAllow, {{"lints", lints}});
}

void use_as_display(TokenStream& out, bool needed) {
  if (needed) quote(out, Span::call_site(), kUseAsDisplay);
}

// An optional from field gets `Some(source)`, any other the bare variable.
TokenStream from_initializer(const Field& from_field, const Field* backtrace_field,
                             const Ident& source_var) {
  TokenStream value;
  if (type_is_option(*from_field.field_type))
    quote(value, Span::call_site(), kSomeSource, {{"source_var", source_var}});
  else
    source_var.to_tokens(value);
  TokenStream backtrace_init;
  // Without a backtrace field the fragment stays empty and the initializer ends after the first
  // comma. An `Option` is filled with `Some` directly. Any other type goes through `From::from`,
  // which is the identity for the backtrace type itself and also admits wrappers that convert from
  // it.
  if (backtrace_field) {
    TemplateRef init = type_is_option(*backtrace_field->field_type)
                           ? TemplateRef(kOptionalBacktraceInit)
                           : TemplateRef(kBacktraceInit);
    quote(backtrace_init, Span::call_site(), init, {{"backtrace_member", backtrace_field->member}});
  }
  TokenStream out;
  quote(out, Span::call_site(), kFromInitializer,
        {{"from_member", from_field.member}, {"value", value}, {"backtrace_init", backtrace_init}});
  return out;
}

}  // namespace vexil
