#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "fmt/fmt.h"
#include "platform/ascii.h"
#include "platform/quote.h"

namespace vexil {
namespace {

constexpr Template kFmtDisplayAdapted{R"(#value.as_display())"};
constexpr Template kFmtPointerVar{R"(::vexil::__private::Var(#value))"};

/// The trait a placeholder's spec asks for. Only the last character counts,
/// so `:#?` asks for `Debug` and `:>8` for `Display`.
Trait fmt_trait_of_spec(std::string_view spec) {
  if (spec.empty()) return Trait::Display;
  switch (spec.back()) {
    case '?':
      return Trait::Debug;
    case 'o':
      return Trait::Octal;
    case 'x':
      return Trait::LowerHex;
    case 'X':
      return Trait::UpperHex;
    case 'p':
      return Trait::Pointer;
    case 'b':
      return Trait::Binary;
    case 'e':
      return Trait::LowerExp;
    case 'E':
      return Trait::UpperExp;
    default:
      return Trait::Display;
  }
}

/// `digits` as a field position; none when it does not fit in 32 bits.
std::optional<uint32_t> fmt_position(std::string_view digits) {
  uint64_t value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

/// One pass over a message's text. Placeholders that name fields become
/// bindings; the record gets the new literal, bindings, bounds and flags only
/// when the whole text was read, so a malformed literal reaches the
/// compiler's own check as the user wrote it.
class ShorthandRewriter {
 public:
  ShorthandRewriter(Display& display, const std::vector<Field>& fields, ContainerKind kind,
                    const FmtArguments& args)
      : display_(display), fields_(fields), kind_(kind), args_(args), span_(display.format.span) {
    member_index_.reserve(fields.size());
    for (uint32_t i = 0; i < fields.size(); ++i) {
      member_index_.emplace(fields[i].member, i);
      if (fields[i].member.positional()) numbers_name_arguments_ = false;
    }
  }

  /// Reads the whole text; false when a placeholder is malformed.
  Result<bool> rewrite() {
    rest_ = display_.format_value;
    if (rest_.find('}') != std::string_view::npos) display_.needs_formatting = true;
    for (size_t open = rest_.find('{'); open != std::string_view::npos; open = rest_.find('{')) {
      display_.needs_formatting = true;
      output_ += rest_.substr(0, open + 1);
      rest_.remove_prefix(open + 1);
      if (!rest_.empty() && rest_[0] == '{') {
        output_ += '{';
        rest_.remove_prefix(1);
        continue;
      }
      Result<bool> read = placeholder();
      if (!read) return std::move(read.error());
      if (!*read) return false;
    }
    output_ += rest_;
    return true;
  }

  void store() {
    display_.format = Literal::string(output_, span_);
    display_.uses_display_adapter = uses_display_adapter_;
    display_.formats_self = formats_self_;
    std::sort(field_traits_.begin(), field_traits_.end());
    field_traits_.erase(std::unique(field_traits_.begin(), field_traits_.end()),
                        field_traits_.end());
    display_.field_traits = std::move(field_traits_);
    display_.local_bindings = std::move(bindings_);
  }

 private:
  /// The placeholder whose `{` was just copied; false when it is malformed.
  /// What it does not name is left in the rest, to be copied as written.
  Result<bool> placeholder() {
    if (rest_.empty()) return false;
    char c = rest_[0];
    if (ascii::is_digit(c)) {
      std::string_view digits = take_int(rest_);
      if (!numbers_name_arguments_ && args_.first_positional) {
        return Error::spanning(args_.first_positional->range(),
                               "ambiguous reference to positional arguments by number in a " +
                                   std::string(kind_.to_string()) +
                                   "; change this to a named argument");
      }
      std::optional<uint32_t> position = fmt_position(digits);
      if (!position) return false;
      return formatted(MemberUnraw(MemberUnraw::Positional{*position, span_}));
    }
    if (!ascii::is_ident_start(c) || rest_.starts_with("r#")) return true;
    std::string_view name = take_ident(rest_);
    if (name == "_" || args_.explicit_names.count(std::string(name))) {
      output_ += name;
      return true;
    }
    return formatted(MemberUnraw(IdentUnraw(Ident{std::string(name), false, span_})));
  }

  /// The rest of a placeholder naming `member`; false when it has no `}`.
  bool formatted(const MemberUnraw& member) {
    size_t close = rest_.find('}');
    if (close == std::string_view::npos) return false;
    std::string_view spec = rest_.substr(0, close);
    Trait trait = fmt_trait_of_spec(spec);
    bool shorthand = spec.empty();
    if (shorthand) uses_display_adapter_ = true;
    if (trait == Trait::Display && member.is("self")) formats_self_ = true;
    auto field = member_index_.find(member);
    if (field == member_index_.end()) {
      output_ += member.to_string();
      return true;
    }
    uint32_t position = field->second;
    field_traits_.push_back({position, trait});
    std::string_view prefix = shorthand                 ? "__display"
                              : trait == Trait::Pointer ? "__pointer"
                                                        : "__field";
    Ident binding = binding_name(member, prefix);
    output_ += binding.text;
    if (!binding_names_.insert(binding.text).second) return true;
    TokenStream value = bound_value(member, fields_[position].member.span(), trait, shorthand);
    bindings_.push_back({std::move(binding), std::move(value)});
    return true;
  }

  /// `__field_name` or `__field0`, with one more leading `_` for as long as
  /// an explicit argument has that name.
  Ident binding_name(const MemberUnraw& member, std::string_view prefix) const {
    std::string name(prefix);
    if (const IdentUnraw* named = member.named()) {
      name += '_';
      name += named->unraw();
    } else {
      name += std::to_string(member.positional()->index);
    }
    while (args_.explicit_names.count(name)) name.insert(0, 1, '_');
    return Ident{std::move(name), false, span_};
  }

  /// The field's local (`_0`, `name`, `r#type`), adapted to the trait. It
  /// points at the message but resolves where the field's local is bound.
  TokenStream bound_value(const MemberUnraw& member, Span field_span, Trait trait,
                          bool shorthand) const {
    const IdentUnraw* named = member.named();
    Ident local =
        named ? named->to_local() : Ident::format(span_, "_{}", member.positional()->index);
    local.span = Span::resolved_at(span_, field_span);
    TokenStream value;
    if (shorthand)
      quote(value, span_, kFmtDisplayAdapted, {{"value", local}});
    else if (trait == Trait::Pointer)
      quote(value, Span::call_site(), kFmtPointerVar, {{"value", local}});
    else
      local.to_tokens(value);
    return value;
  }

  Display& display_;
  const std::vector<Field>& fields_;
  ContainerKind kind_;
  const FmtArguments& args_;
  Span span_;  // the literal's
  std::unordered_map<MemberUnraw, uint32_t, MemberUnrawHash> member_index_;
  // No field is positional, so `{0}` can only mean a positional argument.
  bool numbers_name_arguments_ = true;

  std::string_view rest_;
  std::string output_;
  bool uses_display_adapter_ = false;
  bool formats_self_ = false;
  std::vector<FieldTrait> field_traits_;
  std::vector<LocalBinding> bindings_;
  std::unordered_set<std::string> binding_names_;
};

}  // namespace

Result<void> expand_shorthand(Display& display, const std::vector<Field>& fields,
                              ContainerKind kind) {
  return expand_shorthand_with(display, fields, kind, explicit_named_args(display.arguments));
}

Result<void> expand_shorthand_with(Display& display, const std::vector<Field>& fields,
                                   ContainerKind kind, const FmtArguments& arguments) {
  ShorthandRewriter rewriter(display, fields, kind, arguments);
  Result<bool> rewritten = rewriter.rewrite();
  if (!rewritten) return std::move(rewritten.error());
  if (*rewritten) rewriter.store();
  return {};
}

std::string_view take_int(std::string_view& rest) {
  size_t n = 0;
  while (n < rest.size() && ascii::is_digit(rest[n])) ++n;
  std::string_view taken = rest.substr(0, n);
  rest.remove_prefix(n);
  return taken;
}

std::string_view take_ident(std::string_view& rest) {
  size_t n = 0;
  while (n < rest.size() && ascii::is_ident_continue(rest[n])) ++n;
  std::string_view taken = rest.substr(0, n);
  rest.remove_prefix(n);
  return taken;
}

}  // namespace vexil
