#include <cstdint>
#include <string>

#include "fmt/fmt.h"
#include "platform/ascii.h"
#include "platform/quote.h"
#include "platform/syntax/ty.h"
#include "platform/xid.h"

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

/// `digits` as a field position; false when it does not fit in 32 bits.
bool fmt_position(std::string_view digits, uint32_t& position) {
  uint64_t value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return false;
  }
  position = static_cast<uint32_t>(value);
  return true;
}

/// Whether `ty` is written as a standard type that displays itself, or a
/// reference to one: its field is formatted as it is, which costs the
/// compiler less than the adapter. Paths, generic and unknown types keep
/// the adapter, which also displays `Path`s.
bool displays_itself(const syntax::Type& ty) {
  static constexpr std::string_view kTypes[] = {
      "bool",  "char", "f32", "f64", "i8",  "i16", "i32",  "i64",   "i128",
      "isize", "str",  "u8",  "u16", "u32", "u64", "u128", "usize", "String",
  };
  const syntax::Type* t = &syntax::ungrouped(ty);
  while (const auto* reference = t->as<syntax::TypeReference>())
    t = &syntax::ungrouped(*reference->elem);
  const auto* path = t->as<syntax::TypePath>();
  const TokenTree* ident = path && !path->qself ? path->path.get_ident() : nullptr;
  if (!ident || ident->raw) return false;
  for (std::string_view type : kTypes)
    if (ident->text == type) return true;
  return false;
}

/// One pass over a message's text. Placeholders that name fields become
/// bindings; the record gets the new literal, bindings, bounds and flags only
/// when the whole text was read, so a malformed literal reaches the
/// compiler's own check as the user wrote it.
class ShorthandRewriter {
 public:
  ShorthandRewriter(Display& display, FieldList fields, const FieldIndex& index, ContainerKind kind,
                    const FmtArguments& args, FieldMentions& mentions)
      : display_(display),
        fields_(fields),
        index_(index),
        kind_(kind),
        args_(args),
        mentions_(mentions),
        span_(display.format.span),
        trait_masks_(fields.size()) {}

  /// Reads the text, up to a malformed placeholder if there is one.
  Result<void> rewrite() {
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
      VEXIL_TRY(placeholder());
      if (malformed_) return {};
    }
    output_ += rest_;
    return {};
  }

  /// Whether `rewrite` read the whole text: no placeholder was malformed.
  bool read_whole() const { return !malformed_; }

  void store() {
    display_.format = Literal::string(output_, span_);
    display_.uses_display_adapter = uses_display_adapter_;
    display_.formats_self = formats_self_;
    // In field order: a walk over the fields, rather than sorting what the
    // placeholders asked.
    for (uint32_t field = 0; field < trait_masks_.size(); ++field) {
      if (!trait_masks_[field]) continue;
      display_.traited_fields.push_back(field);
      display_.trait_masks.push_back(trait_masks_[field]);
    }
  }

  /// Drops the bindings made for a text not read whole, which stays as
  /// written.
  void discard() {
    display_.binding_names.clear();
    display_.binding_values.clear();
  }

 private:
  /// Stops the rewriting at a malformed placeholder.
  Result<void> malformed() {
    malformed_ = true;
    return {};
  }

  /// The placeholder whose `{` was just copied; `malformed` when it is one.
  /// What it does not name is left in the rest, to be copied as written.
  Result<void> placeholder() {
    if (rest_.empty()) return malformed();
    if (ascii::is_digit(rest_[0])) {
      std::string_view digits = take_int(rest_);
      VEXIL_TRY(check_unambiguous());
      uint32_t position = 0;
      if (!fmt_position(digits, position)) return malformed();
      return formatted(MemberUnraw(MemberUnraw::Positional{position, span_}));
    }
    // The compiler takes no raw names here, and needs none: `{r#type}`
    // means `{type}`.
    if (rest_.starts_with("r#")) {
      if (!starts_ident(rest_.substr(2))) return {};
      rest_.remove_prefix(2);
    }
    if (!starts_ident(rest_)) return counts();
    std::string_view name = take_ident(rest_);
    if (name == "_") {
      output_ += name;
      return counts();
    }
    if (args_.explicit_names.contains(name)) {
      mention_local(name);
      output_ += name;
      return counts();
    }
    // `{_0}` is the name a tuple's field is bound by: the field, as `{0}`,
    // but never an ambiguous number.
    if (index_.positional()) {
      if (uint32_t position = index_.find_local(name); position != kNoField)
        return formatted(MemberUnraw(MemberUnraw::Positional{position, span_}));
    }
    return formatted(MemberUnraw(IdentUnraw(name, false, span_)));
  }

  static bool starts_ident(std::string_view text) {
    char32_t first = 0;
    return xid::decode_utf8(text, first) && xid::is_ident_start(first);
  }

  /// A number names a positional argument as well as a field where the
  /// message has both.
  Result<void> check_unambiguous() const {
    if (index_.positional() && args_.has_positional) {
      return Error::spanning(args_.first_positional.range(),
                             "ambiguous reference to positional arguments by number in a " +
                                 std::string(kind_.to_string()) +
                                 "; change this to a named argument");
    }
    return {};
  }

  void mention_local(std::string_view name) {
    if (uint32_t position = index_.find_local(name); position != kNoField)
      mentions_.mention(position);
  }

  /// The rest of a placeholder naming `member`; malformed without `}`.
  Result<void> formatted(const MemberUnraw& member) {
    size_t close = rest_.find('}');
    if (close == std::string_view::npos) return malformed();
    std::string_view spec = rest_.substr(0, close);
    Trait trait = fmt_trait_of_spec(spec);
    bool shorthand = spec.empty();
    if (trait == Trait::Display && member.is("self")) formats_self_ = true;
    uint32_t field = index_.find(member);
    if (field == kNoField) {
      output_ += member.to_string();
      return counts();
    }
    mentions_.mention(field);
    trait_masks_[field] |= 1u << static_cast<uint32_t>(trait);
    Value value = !shorthand                                    ? Value::Plain
                  : displays_itself(*fields_[field].field_type) ? Value::Direct
                                                                : Value::Adapted;
    if (trait == Trait::Pointer) value = Value::Pointer;
    output_ += binding(member, field, value);
    return counts();
  }

  /// The format options at the front of the rest (`:>width$.prec$x`): each
  /// width or precision taken from a field (`name$`, `N$`) becomes a binding
  /// of the field's value, the `usize` the compiler asks for there. The rest
  /// of the options stays to be copied.
  Result<void> counts() {
    size_t close = rest_.find('}');
    if (close == std::string_view::npos || rest_[0] != ':') return {};
    std::string_view options = rest_.substr(0, close);
    size_t at = 1;
    // [[fill]align]: the fill is any one character.
    char32_t fill = 0;
    size_t fill_len = xid::decode_utf8(options.substr(at), fill);
    if (fill_len && at + fill_len < options.size() && is_align(options[at + fill_len]))
      at += fill_len + 1;
    else if (at < options.size() && is_align(options[at]))
      ++at;
    if (at < options.size() && (options[at] == '+' || options[at] == '-')) ++at;
    if (at < options.size() && options[at] == '#') ++at;
    // `0` is the zero flag, unless it is the width argument `0$`.
    if (at < options.size() && options[at] == '0' &&
        !(at + 1 < options.size() && options[at + 1] == '$'))
      ++at;
    size_t copied = 0;
    VEXIL_TRY(count(options, at, copied));
    if (at < options.size() && options[at] == '.') {
      ++at;
      if (at < options.size() && options[at] == '*')
        ++at;
      else
        VEXIL_TRY(count(options, at, copied));
    }
    rest_.remove_prefix(copied);
    return {};
  }

  static bool is_align(char c) { return c == '<' || c == '^' || c == '>'; }

  /// The count at `at` in `options`: a literal width, or an argument before
  /// `$`. One naming a field is written as its binding, and a raw name as
  /// the plain one: the options up to it go to the output, and `copied`
  /// moves past it.
  Result<void> count(std::string_view options, size_t& at, size_t& copied) {
    std::string_view text = options.substr(at);
    MemberUnraw member(MemberUnraw::Positional{0, span_});
    bool has_member = false;
    std::string_view plain;  // a raw name without its prefix
    size_t len = 0;
    if (!text.empty() && ascii::is_digit(text[0])) {
      std::string_view digits = take_int(text);
      len = digits.size();
      if (text.empty() || text[0] != '$') {
        at += len;  // a literal count
        return {};
      }
      VEXIL_TRY(check_unambiguous());
      uint32_t position = 0;
      if (fmt_position(digits, position)) {
        member = MemberUnraw(MemberUnraw::Positional{position, span_});
        has_member = true;
      }
    } else {
      bool raw = text.starts_with("r#") && starts_ident(text.substr(2));
      if (raw) text.remove_prefix(2);
      if (!starts_ident(text)) return {};
      std::string_view name = take_ident(text);
      if (text.empty() || text[0] != '$') return {};  // the trait letter, not a count
      len = (raw ? 2 : 0) + name.size();
      if (raw) plain = name;
      uint32_t position = index_.positional() ? index_.find_local(name) : kNoField;
      has_member = !args_.explicit_names.contains(name);
      if (!has_member)
        mention_local(name);
      else if (position != kNoField)
        member = MemberUnraw(MemberUnraw::Positional{position, span_});
      else
        member = MemberUnraw(IdentUnraw(name, false, span_));
    }
    uint32_t field = has_member ? index_.find(member) : kNoField;
    if (field != kNoField || !plain.empty()) {
      output_ += options.substr(copied, at - copied);
      if (field != kNoField) {
        mentions_.mention(field);
        output_ += binding(member, field, Value::Count);
      } else {
        output_ += plain;
      }
      copied = at + len;
    }
    at += len + 1;  // and the `$`
    return {};
  }

  /// What a binding holds: the field's local as the placeholder formats it
  /// (through the display adapter, as it is for a type that displays itself
  /// or another trait, wrapped for a pointer), or as a count.
  enum class Value { Adapted, Direct, Pointer, Plain, Count };

  /// The name of the binding of `member` as `value`, made on first use.
  std::string_view binding(const MemberUnraw& member, uint32_t field, Value value) {
    static constexpr std::string_view kPrefixes[] = {"__display", "__display", "__pointer",
                                                     "__field", "__count"};
    std::string_view prefix = kPrefixes[static_cast<size_t>(value)];
    std::string natural = natural_binding(member, prefix);
    uint32_t made = binding_names_.find(natural);
    if (made == NameTable::kAbsent) {
      if (value == Value::Adapted) uses_display_adapter_ = true;
      made = static_cast<uint32_t>(display_.binding_values.size());
      binding_names_.insert(natural_names_.keep(natural), made);
      display_.binding_names.start().push_new_ident(fresh_binding(natural, member, prefix), span_);
      bound_value(field_local(member, fields_[field].member.span()), value,
                  display_.binding_values.start());
    }
    return display_.binding_names[made].begin->text;
  }

  /// `__field_name` or `__field0`: the binding's name unless that is taken.
  static std::string natural_binding(const MemberUnraw& member, std::string_view prefix) {
    std::string name(prefix);
    if (const IdentUnraw* named = member.named()) {
      name += '_';
      name += named->unraw();
    } else {
      name += std::to_string(member.positional()->index);
    }
    return name;
  }

  /// `natural` when no explicit argument or field has that name, else the
  /// first free of `__field1_name`, `__field2_name`, ... (`__field1_0` for
  /// field 0): a digit after the prefix, so no natural name is among them.
  /// Each name is made once, and every name tried and taken is a different
  /// argument or field, so the work stays linear.
  std::string fresh_binding(const std::string& natural, const MemberUnraw& member,
                            std::string_view prefix) const {
    if (!taken(natural)) return natural;
    const IdentUnraw* named = member.named();
    std::string suffix =
        named ? std::string(named->unraw()) : std::to_string(member.positional()->index);
    for (uint64_t k = 1;; ++k) {
      std::string name = std::string(prefix) + std::to_string(k) + '_' + suffix;
      if (!taken(name)) return name;
    }
  }

  /// Whether a binding named `name` would hide an explicit argument from
  /// the message, or a field from the arguments.
  bool taken(const std::string& name) const {
    return args_.explicit_names.contains(name) || index_.find_local(name) != kNoField;
  }

  /// The field's local (`_0`, `name`, `r#type`). It points at the message
  /// but resolves where the field's local is bound.
  Ident field_local(const MemberUnraw& member, Span field_span) const {
    const IdentUnraw* named = member.named();
    Ident local =
        named ? named->to_local() : Ident::format(span_, "_{}", member.positional()->index);
    local.span = Span::resolved_at(span_, field_span);
    return local;
  }

  /// The local as `value` holds it: a count by value, as the compiler wants
  /// a `usize` there.
  void bound_value(const Ident& local, Value value, TokenStream& out) const {
    switch (value) {
      case Value::Adapted:
        quote(out, span_, kFmtDisplayAdapted, {{"value", local}});
        break;
      case Value::Pointer:
        quote(out, Span::call_site(), kFmtPointerVar, {{"value", local}});
        break;
      case Value::Count:
        out.push_punct('*', Spacing::Alone, span_);
        local.to_tokens(out);
        break;
      case Value::Direct:
      case Value::Plain:
        local.to_tokens(out);
        break;
    }
  }

  Display& display_;
  FieldList fields_;
  const FieldIndex& index_;
  ContainerKind kind_;
  const FmtArguments& args_;
  FieldMentions& mentions_;
  Span span_;  // the literal's

  std::string_view rest_;
  std::string output_;
  bool malformed_ = false;
  bool uses_display_adapter_ = false;
  bool formats_self_ = false;
  IndexList trait_masks_;  // per field, a bit per trait asked of it
  // Each binding's place in the message's two lists by the name it would have were
  // nothing taken; the table's keys are kept in `natural_names_`.
  NameTable binding_names_;
  TextArena natural_names_;
};

}  // namespace

Result<void> expand_shorthand(Display& display, FieldList fields, ContainerKind kind) {
  return expand_shorthand_with(display, fields, kind, explicit_named_args(display.arguments));
}

Result<void> expand_shorthand_with(Display& display, FieldList fields, ContainerKind kind,
                                   const FmtArguments& arguments) {
  FieldIndex index(fields);
  FieldMentions mentions(fields.size());
  ShorthandRewriter rewriter(display, fields, index, kind, arguments, mentions);
  VEXIL_TRY(rewriter.rewrite());
  if (rewriter.read_whole()) {
    rewriter.store();
  } else {
    rewriter.discard();
    mentions.words(display.format_value, index);  // each placeholder is left as written
  }
  resolve_arguments(display, fields, index, mentions);
  display.mentioned_fields = mentions.sorted();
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
  char32_t c = 0;
  for (size_t len; (len = xid::decode_utf8(rest.substr(n), c)) && xid::is_ident_continue(c);)
    n += len;
  std::string_view taken = rest.substr(0, n);
  rest.remove_prefix(n);
  return taken;
}

}  // namespace vexil
