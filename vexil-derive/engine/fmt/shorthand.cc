#include <cstdint>
#include <cstring>
#include <string>

#include "fmt/fmt.h"
#include "platform/quote.h"
#include "platform/syntax/ty.h"
#include "platform/xid.h"

namespace vexil {
namespace {

constexpr Template kFmtDisplayAdapted{R"(#value.as_display())"};
constexpr Template kFmtPointerVar{R"(::vexil::__private::Var(#value))"};

/// The trait a placeholder's spec asks for by its last character, so `:#?`
/// asks for `Debug` and `:>8` for `Display`.
Trait fmt_trait_of_last(char last) {
  switch (last) {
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

/// The digits from `at` to `end` as a field position; false when they do not
/// fit in 32 bits.
bool fmt_position(const char* at, const char* end, uint32_t& position) {
  uint64_t value = 0;
  for (; at < end; ++at) {
    value = value * 10 + static_cast<uint64_t>(*at - '0');
    if (value > UINT32_MAX) return false;
  }
  position = static_cast<uint32_t>(value);
  return true;
}

// The reading below walks `const char*` and tests ASCII classes in place:
// the engine is built unoptimised, where every string_view member and small
// helper is a call of its own, per character.

/// Past the ASCII digits at `at`.
const char* skip_digits(const char* at, const char* end) {
  while (at < end && *at >= '0' && *at <= '9') ++at;
  return at;
}

/// Whether a name starts at `at`: XID_Start or `_`.
bool starts_ident(const char* at, const char* end) {
  if (at == end) return false;
  char c = *at;
  if (static_cast<unsigned char>(c) < 0x80)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  char32_t first = 0;
  return xid::decode_utf8(std::string_view(at, static_cast<size_t>(end - at)), first) &&
         xid::is_ident_start(first);
}

/// Past the XID_Continue characters at `at`.
const char* skip_ident(const char* at, const char* end) {
  while (at < end) {
    char c = *at;
    if (static_cast<unsigned char>(c) < 0x80) {
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
        break;
      ++at;
      continue;
    }
    char32_t next = 0;
    size_t len = xid::decode_utf8(std::string_view(at, static_cast<size_t>(end - at)), next);
    if (!len || !xid::is_ident_continue(next)) break;
    at += len;
  }
  return at;
}

/// Appends `text` in one call, where `+=` is a template of its own.
void append(std::string& out, std::string_view text) { out.append(text.data(), text.size()); }

/// Writes `value` in decimal to end at `end`; returns where it starts.
char* write_decimal(char* end, uint32_t value) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  return end;
}

/// Appends `value` in decimal.
void append_decimal(std::string& out, uint32_t value) {
  char digits[10];
  char* start = write_decimal(digits + sizeof digits, value);
  out.append(start, static_cast<size_t>(digits + sizeof digits - start));
}

/// Whether `ty` is written as a standard type that displays itself, or a
/// reference to one: its field is formatted as it is, which costs the
/// compiler less than the adapter. Paths, generic and unknown types keep
/// the adapter, which also displays `Path`s.
bool displays_itself(const syntax::Type& ty) {
  // The names by length, run together: a few compares of the length's
  // group rather than one per name.
  static constexpr const char* kTypesOfLength[] = {
      "", "", "i8u8", "f32f64i16i32i64stru16u32u64", "boolchari128u128", "isizeusize", "String",
  };
  const syntax::Type* t = &syntax::ungrouped(ty);
  while (const auto* reference = t->as<syntax::TypeReference>())
    t = &syntax::ungrouped(*reference->elem);
  const auto* path = t->as<syntax::TypePath>();
  const TokenTree* ident = path && !path->qself ? path->path.get_ident() : nullptr;
  if (!ident || ident->raw) return false;
  const char* name = ident->text.data();
  size_t len = ident->text.size();
  if (len >= sizeof kTypesOfLength / sizeof kTypesOfLength[0]) return false;
  for (const char* type = kTypesOfLength[len]; *type; type += len)
    if (std::memcmp(type, name, len) == 0) return true;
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
        has_explicit_names_(args.explicit_names.size() != 0),
        trait_masks_(fields.size()) {}

  /// Reads the text, up to a malformed placeholder if there is one.
  Result<void> rewrite() {
    const std::string& text = display_.format_value;
    at_ = text.data();
    end_ = at_ + text.size();
    // The bindings' names are longer than the fields'. The output is the
    // new literal's text when it needs no escape, so it has the quotes.
    output_.reserve(text.size() + 18);
    output_ += '"';
    if (std::memchr(at_, '}', text.size())) display_.needs_formatting = true;
    for (const char* open = find('{'); open; open = find('{')) {
      display_.needs_formatting = true;
      output_.append(at_, static_cast<size_t>(open + 1 - at_));
      at_ = open + 1;
      if (at_ < end_ && *at_ == '{') {
        output_ += '{';
        ++at_;
        continue;
      }
      VEXIL_TRY(placeholder());
      if (malformed_) return {};
    }
    output_.append(at_, static_cast<size_t>(end_ - at_));
    output_ += '"';
    return {};
  }

  /// Whether `rewrite` read the whole text: no placeholder was malformed.
  bool read_whole() const { return !malformed_; }

  void store() {
    std::string_view value(output_.data() + 1, output_.size() - 2);
    if (writes_as_is(value))
      display_.format.text.swap(output_);
    else
      display_.format.text = string_literal(value);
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
  /// The first `c` in the rest, or null.
  const char* find(char c) const {
    return static_cast<const char*>(std::memchr(at_, c, static_cast<size_t>(end_ - at_)));
  }

  /// Stops the rewriting at a malformed placeholder.
  Result<void> malformed() {
    malformed_ = true;
    return {};
  }

  /// The placeholder whose `{` was just copied; `malformed` when it is one.
  /// What it does not name is left in the rest, to be copied as written.
  Result<void> placeholder() {
    if (at_ == end_) return malformed();
    if (*at_ >= '0' && *at_ <= '9') {
      const char* digits = at_;
      at_ = skip_digits(at_, end_);
      VEXIL_TRY(check_unambiguous());
      uint32_t position = 0;
      if (!fmt_position(digits, at_, position)) return malformed();
      return formatted(MemberUnraw(MemberUnraw::Positional{position, span_}));
    }
    // The compiler takes no raw names here, and needs none: `{r#type}`
    // means `{type}`.
    if (end_ - at_ >= 2 && at_[0] == 'r' && at_[1] == '#') {
      if (!starts_ident(at_ + 2, end_)) return {};
      at_ += 2;
    }
    if (!starts_ident(at_, end_)) return counts();
    const char* start = at_;
    at_ = skip_ident(at_, end_);
    std::string_view name(start, static_cast<size_t>(at_ - start));
    if (at_ - start == 1 && *start == '_') {
      output_ += '_';
      return counts();
    }
    if (has_explicit_names_ && args_.explicit_names.contains(name)) {
      mention_local(name);
      output_.append(start, name.size());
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
    const char* close = find('}');
    if (!close) return malformed();
    bool shorthand = close == at_;
    Trait trait = shorthand ? Trait::Display : fmt_trait_of_last(close[-1]);
    const IdentUnraw* named = member.named();
    if (trait == Trait::Display && named && named->unraw() == "self") formats_self_ = true;
    uint32_t field = index_.find(member);
    if (field == kNoField) {
      if (named)
        append(output_, named->unraw());
      else
        append_decimal(output_, member.positional()->index);
      return counts();
    }
    mentions_.mention(field);
    trait_masks_[field] |= 1u << static_cast<uint32_t>(trait);
    Value value = !shorthand                                    ? Value::Plain
                  : displays_itself(*fields_[field].field_type) ? Value::Direct
                                                                : Value::Adapted;
    if (trait == Trait::Pointer) value = Value::Pointer;
    append(output_, binding(member, field, value));
    return counts();
  }

  /// The format options at the front of the rest (`:>width$.prec$x`): each
  /// width or precision taken from a field (`name$`, `N$`) becomes a binding
  /// of the field's value, the `usize` the compiler asks for there. The rest
  /// of the options stays to be copied.
  Result<void> counts() {
    if (at_ == end_ || *at_ != ':') return {};
    const char* close = find('}');
    if (!close) return {};
    std::string_view options(at_, static_cast<size_t>(close - at_));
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
    at_ += copied;
    return {};
  }

  static bool is_align(char c) { return c == '<' || c == '^' || c == '>'; }

  /// The count at `at` in `options`: a literal width, or an argument before
  /// `$`. One naming a field is written as its binding, and a raw name as
  /// the plain one: the options up to it go to the output, and `copied`
  /// moves past it.
  Result<void> count(std::string_view options, size_t& at, size_t& copied) {
    const char* text = options.data() + at;
    const char* end = options.data() + options.size();
    MemberUnraw member(MemberUnraw::Positional{0, span_});
    bool has_member = false;
    std::string_view plain;  // a raw name without its prefix
    size_t len = 0;
    if (text < end && *text >= '0' && *text <= '9') {
      const char* digits_end = skip_digits(text, end);
      len = static_cast<size_t>(digits_end - text);
      if (digits_end == end || *digits_end != '$') {
        at += len;  // a literal count
        return {};
      }
      VEXIL_TRY(check_unambiguous());
      uint32_t position = 0;
      if (fmt_position(text, digits_end, position)) {
        member = MemberUnraw(MemberUnraw::Positional{position, span_});
        has_member = true;
      }
    } else {
      bool raw = end - text >= 2 && text[0] == 'r' && text[1] == '#' && starts_ident(text + 2, end);
      if (raw) text += 2;
      if (!starts_ident(text, end)) return {};
      const char* name_end = skip_ident(text, end);
      if (name_end == end || *name_end != '$') return {};  // the trait letter, not a count
      std::string_view name(text, static_cast<size_t>(name_end - text));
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
        append(output_, binding(member, field, Value::Count));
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
    // `__field_name` or `__field0`: the binding's name unless that is taken.
    // Built in a buffer kept from one binding to the next.
    const IdentUnraw* named = member.named();
    natural_.assign(prefix.data(), prefix.size());
    if (named) {
      natural_ += '_';
      append(natural_, named->unraw());
    } else {
      append_decimal(natural_, member.positional()->index);
    }
    std::string_view natural(natural_.data(), natural_.size());
    uint32_t made = binding_names_.find(natural);
    if (made == NameTable::kAbsent) {
      if (value == Value::Adapted) uses_display_adapter_ = true;
      made = static_cast<uint32_t>(display_.binding_values.size());
      binding_names_.insert(natural_names_.keep(natural), made);
      TokenStream& name = display_.binding_names.start();
      if (taken(natural))
        name.push_new_ident(fresh_binding(member, prefix), span_);
      else
        name.push_new_ident(natural, span_);
      bound_value(member, fields_[field].member.span(), value, display_.binding_values.start());
    }
    return display_.binding_names[made].begin->text;
  }

  /// The first free of `__field1_name`, `__field2_name`, ... (`__field1_0`
  /// for field 0), for a natural name that is taken: a digit after the
  /// prefix, so no natural name is among them. Each name is made once, and
  /// every name tried and taken is a different argument or field, so the
  /// work stays linear.
  std::string fresh_binding(const MemberUnraw& member, std::string_view prefix) const {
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
  bool taken(std::string_view name) const {
    return (has_explicit_names_ && args_.explicit_names.contains(name)) ||
           index_.find_local(name) != kNoField;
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
  void bound_value(const MemberUnraw& member, Span field_span, Value value, TokenStream& out) {
    switch (value) {
      case Value::Adapted:
        quote(out, span_, kFmtDisplayAdapted, {{"value", field_local(member, field_span)}});
        return;
      case Value::Pointer:
        quote(out, Span::call_site(), kFmtPointerVar, {{"value", field_local(member, field_span)}});
        return;
      case Value::Count:
        out.push_punct('*', Spacing::Alone, span_);
        break;
      case Value::Direct:
      case Value::Plain:
        break;
    }
    // The local pushed as `field_local` would make it, without the copy.
    Span span = Span::resolved_at(span_, field_span);
    if (const IdentUnraw* named = member.named()) {
      out.push_new_ident(named->unraw(), span, named->local_is_raw());
      return;
    }
    char local[11];  // `_0`
    char* start = write_decimal(local + sizeof local, member.positional()->index);
    *--start = '_';
    out.push_new_ident(std::string_view(start, static_cast<size_t>(local + sizeof local - start)),
                       span);
  }

  Display& display_;
  FieldList fields_;
  const FieldIndex& index_;
  ContainerKind kind_;
  const FmtArguments& args_;
  FieldMentions& mentions_;
  Span span_;  // the literal's
  bool has_explicit_names_;

  // The rest of the text, from `at_` to `end_`.
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  std::string output_;
  bool malformed_ = false;
  bool uses_display_adapter_ = false;
  bool formats_self_ = false;
  IndexList trait_masks_;  // per field, a bit per trait asked of it
  // Each binding's place in the message's two lists by the name it would have were
  // nothing taken; the table's keys are kept in `natural_names_`.
  NameTable binding_names_;
  TextArena natural_names_;
  // A binding's natural name, and then its local, as they are made.
  std::string natural_;
};

}  // namespace

Result<void> expand_shorthand(Display& display, FieldList fields, ContainerKind kind) {
  // Most messages have no arguments, which name nothing.
  if (display.arguments.empty()) return expand_shorthand_with(display, fields, kind, {});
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
  size_t n = static_cast<size_t>(skip_digits(rest.data(), rest.data() + rest.size()) - rest.data());
  std::string_view taken(rest.data(), n);
  rest.remove_prefix(n);
  return taken;
}

std::string_view take_ident(std::string_view& rest) {
  size_t n = static_cast<size_t>(skip_ident(rest.data(), rest.data() + rest.size()) - rest.data());
  std::string_view taken(rest.data(), n);
  rest.remove_prefix(n);
  return taken;
}

}  // namespace vexil
