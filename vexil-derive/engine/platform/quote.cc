#include "platform/quote.h"

#include <cassert>
#include <string>

#include "platform/ascii.h"
#include "platform/ident.h"

namespace vexil {

namespace {

using detail::TemplateError;

enum class PieceKind : uint8_t {
  End,
  Ident,
  RawIdent,
  Punct,
  Literal,
  Open,
  Close,
  Hole,
  Repeat,  // `#(`
  Error,
};

/// One token of template text.
struct Piece {
  PieceKind kind = PieceKind::End;
  char ch = 0;  // Punct; Open, Close: the delimiter
  Spacing spacing = Spacing::Alone;
  TemplateError error = TemplateError::None;
  std::string_view text;  // Ident without `r#`, Literal as written, Hole: the name
};

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

/// Reads template text a token at a time, as the lexer reads the same Rust:
/// a punct is joint when a punct follows at once, `'a` is a joint `'` and
/// an identifier.
class TemplateReader {
 public:
  TemplateReader(std::string_view text, size_t pos, size_t end)
      : text_(text), pos_(pos), end_(end) {}

  size_t pos() const { return pos_; }

  /// The next token before the end, or `End`.
  Piece next() {
    skip_space();
    if (pos_ >= end_) return {};
    char c = text_[pos_];
    if (c == '#') return hash();
    if (c == '"') return string();
    if (c == '\'') return lifetime();
    if (c == '(' || c == '[' || c == '{') return delimiter(PieceKind::Open, c);
    if (c == ')' || c == ']' || c == '}') return delimiter(PieceKind::Close, c);
    if (c == '/' && (peek(1) == '/' || peek(1) == '*')) return error(TemplateError::Comment);
    if (ascii::is_punct(c)) return punct();
    if (ascii::is_digit(c)) return word(PieceKind::Literal, pos_);
    if (ascii::is_ident_start(c)) return ident();
    return error(TemplateError::UnexpectedCharacter);
  }

  /// After a repetition's `)`: an optional separator, then `*`. Returns
  /// the separator, 0 for none.
  Piece repetition_end() {
    Piece sep;
    sep.kind = PieceKind::Punct;
    skip_space();
    if (peek(0) != '*' && ascii::is_punct(peek(0))) {
      sep.ch = text_[pos_++];
      skip_space();
    }
    if (peek(0) != '*') return error(TemplateError::ExpectedStar);
    ++pos_;
    return sep;
  }

 private:
  char peek(size_t n) const { return pos_ + n < text_.size() ? text_[pos_ + n] : '\0'; }
  void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }
  Piece error(TemplateError e) const {
    Piece p;
    p.kind = PieceKind::Error;
    p.error = e;
    return p;
  }
  /// A run of identifier characters from `start`.
  Piece word(PieceKind kind, size_t start) {
    while (pos_ < text_.size() && ascii::is_ident_continue(text_[pos_])) ++pos_;
    Piece p;
    p.kind = kind;
    p.text = text_.substr(start, pos_ - start);
    return p;
  }
  Piece delimiter(PieceKind kind, char c) {
    ++pos_;
    Piece p;
    p.kind = kind;
    p.ch = c;
    return p;
  }

  Piece hash() {
    if (ascii::is_ident_start(peek(1))) {
      ++pos_;
      return word(PieceKind::Hole, pos_);
    }
    if (peek(1) == '(') {
      pos_ += 2;
      Piece p;
      p.kind = PieceKind::Repeat;
      return p;
    }
    if (peek(1) == '[' || peek(1) == '!') return punct();
    return error(TemplateError::StrayHash);
  }

  /// A `#` starting a hole or a repetition is no punct to join.
  Piece punct() {
    Piece p;
    p.kind = PieceKind::Punct;
    p.ch = text_[pos_++];
    bool interpolation = peek(0) == '#' && (ascii::is_ident_start(peek(1)) || peek(1) == '(');
    p.spacing = ascii::is_punct(peek(0)) && !interpolation ? Spacing::Joint : Spacing::Alone;
    return p;
  }

  Piece ident() {
    bool raw = peek(0) == 'r' && peek(1) == '#' && ascii::is_ident_start(peek(2));
    if (raw) pos_ += 2;
    Piece p = word(raw ? PieceKind::RawIdent : PieceKind::Ident, pos_);
    if (peek(0) == '"' || peek(0) == '\'') return error(TemplateError::PrefixedLiteral);
    return p;
  }

  /// The `'` of a lifetime; its name is read next.
  Piece lifetime() {
    size_t after = pos_ + 1;
    if (!ascii::is_ident_start(peek(1))) return error(TemplateError::CharLiteral);
    while (after < text_.size() && ascii::is_ident_continue(text_[after])) ++after;
    if (after < text_.size() && text_[after] == '\'') return error(TemplateError::CharLiteral);
    ++pos_;
    Piece p;
    p.kind = PieceKind::Punct;
    p.ch = '\'';
    p.spacing = Spacing::Joint;
    return p;
  }

  Piece string() {
    size_t start = pos_++;
    while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
    if (pos_ >= text_.size()) return error(TemplateError::UnterminatedString);
    ++pos_;
    Piece p;
    p.kind = PieceKind::Literal;
    p.text = text_.substr(start, pos_ - start);
    return p;
  }

  std::string_view text_;
  size_t pos_;
  size_t end_;
};

char closing(char open) { return open == '(' ? ')' : open == '[' ? ']' : '}'; }

Delimiter delimiter_of(char open) {
  return open == '(' ? Delimiter::Parenthesis : open == '[' ? Delimiter::Bracket : Delimiter::Brace;
}

/// Marks pieces expanded outside a repetition.
constexpr size_t kNoElement = SIZE_MAX;

/// One expansion of a template. A repetition's body is read once to find
/// its end and length, then once per element.
class QuoteExpansion {
 public:
  QuoteExpansion(TokenStream& out, Span span, std::string_view text,
                 std::initializer_list<Binding> bindings)
      : out_(out), span_(span), text_(text), bindings_(bindings) {}

  /// Expands [begin, end); holes print element `element` of their ranges,
  /// or their whole values for `kNoElement`. Returns false on malformed
  /// text, which the checks in debug builds rule out.
  bool run(size_t begin, size_t end, size_t element) {
    TemplateReader reader(text_, begin, end);
    for (Piece p = reader.next(); p.kind != PieceKind::End; p = reader.next()) {
      switch (p.kind) {
        case PieceKind::Ident:
          out_.push_ident(p.text, span_);
          break;
        case PieceKind::RawIdent:
          out_.push_ident(p.text, span_, true);
          break;
        case PieceKind::Punct:
          out_.push_punct(p.ch, p.spacing, span_);
          break;
        case PieceKind::Literal:
          out_.push_literal(p.text, span_);
          break;
        case PieceKind::Open:
          out_.open_group(delimiter_of(p.ch), span_);
          ++open_;
          break;
        case PieceKind::Close:
          if (open_ == 0) return false;
          out_.close_group();
          --open_;
          break;
        case PieceKind::Hole:
          if (const Binding* binding = find(p.text)) interpolate(*binding, element);
          break;
        case PieceKind::Repeat:
          if (element != kNoElement || !repeat(reader)) return false;
          break;
        case PieceKind::End:
        case PieceKind::Error:
          return false;
      }
    }
    return true;
  }

  /// Closes what malformed text left open.
  void finish() {
    for (; open_ > 0; --open_) out_.close_group();
    [[maybe_unused]] size_t n = bindings_.size();
    assert((n >= 64 || used_ == (uint64_t{1} << n) - 1) && "a binding names no hole");
  }

 private:
  /// The binding named `name`. Debug builds look on for a second one.
  const Binding* find(std::string_view name) {
    const Binding* found = nullptr;
    for (size_t i = 0; i < bindings_.size(); ++i) {
      const Binding& binding = bindings_.begin()[i];
      if (binding.name() != name) continue;
      assert(!found && "a hole is bound twice");
      if (found) break;
      found = &binding;
      if (i < 64) used_ |= uint64_t{1} << i;
    }
    assert(found && "a hole has no binding");
    return found;
  }

  void interpolate(const Binding& binding, size_t element) {
    if (element == kNoElement) {
      assert(binding.write() && "a range is bound to a hole outside a repetition");
      if (binding.write()) binding.write()(binding.value(), out_);
    } else if (binding.write_element()) {
      binding.write_element()(binding.value(), element, out_);
    }
  }

  /// Reads the body after `#(` to its `)`, the separator and `*`, and
  /// expands the body once per element.
  bool repeat(TemplateReader& reader) {
    size_t begin = reader.pos(), end = 0, count = kNoElement, depth = 0;
    for (;;) {
      Piece p = reader.next();
      if (p.kind == PieceKind::Open) {
        ++depth;
      } else if (p.kind == PieceKind::Close) {
        if (depth == 0) {
          end = reader.pos() - 1;
          break;
        }
        --depth;
      } else if (p.kind == PieceKind::Hole) {
        const Binding* binding = find(p.text);
        if (!binding) continue;
        assert(binding->is_range() &&
               "a value that is not a range is bound to a hole in a repetition");
        assert((count == kNoElement || count == binding->size()) &&
               "ranges in one repetition differ in length");
        if (binding->is_range() && (count == kNoElement || binding->size() < count))
          count = binding->size();
      } else if (p.kind == PieceKind::End || p.kind == PieceKind::Error ||
                 p.kind == PieceKind::Repeat) {
        return false;
      }
    }
    Piece sep = reader.repetition_end();
    if (sep.kind == PieceKind::Error || count == kNoElement) return false;
    for (size_t element = 0; element < count; ++element) {
      if (element > 0 && sep.ch) out_.push_punct(sep.ch, Spacing::Alone, span_);
      if (!run(begin, end, element)) return false;
    }
    return true;
  }

  TokenStream& out_;
  Span span_;
  std::string_view text_;
  std::initializer_list<Binding> bindings_;
  size_t open_ = 0;    // groups opened and not yet closed
  uint64_t used_ = 0;  // bindings a hole named, by index
};

}  // namespace

namespace detail {

TemplateCheck check_template(std::string_view text) {
  TemplateCheck check;
  TemplateReader reader(text, 0, text.size());
  std::string open;  // the open delimiters, `#` for the repetition
  bool repetition_has_hole = false;
  auto fail = [&](TemplateError error) {
    check.error = error;
    check.offset = reader.pos();
    return check;
  };
  for (Piece p = reader.next(); p.kind != PieceKind::End; p = reader.next()) {
    switch (p.kind) {
      case PieceKind::Error:
        return fail(p.error);
      case PieceKind::Open:
        open += p.ch;
        break;
      case PieceKind::Repeat:
        if (open.find('#') != std::string::npos) return fail(TemplateError::NestedRepetition);
        open += '#';
        repetition_has_hole = false;
        break;
      case PieceKind::Close:
        if (open.empty()) return fail(TemplateError::UnexpectedClosingDelimiter);
        if (open.back() == '#') {
          if (p.ch != ')') return fail(TemplateError::MismatchedDelimiter);
          if (!repetition_has_hole) return fail(TemplateError::RepetitionWithoutHole);
          if (reader.repetition_end().kind == PieceKind::Error)
            return fail(TemplateError::ExpectedStar);
        } else if (p.ch != closing(open.back())) {
          return fail(TemplateError::MismatchedDelimiter);
        }
        open.pop_back();
        break;
      case PieceKind::Hole: {
        repetition_has_hole = true;
        size_t slot = 0;
        while (slot < check.hole_count && check.holes[slot] != p.text) ++slot;
        if (slot < check.hole_count) break;
        if (check.hole_count == kMaxHoles) return fail(TemplateError::TooManyHoles);
        check.holes[check.hole_count++] = p.text;
        break;
      }
      default:
        break;
    }
  }
  return open.empty() ? check : fail(TemplateError::UnclosedDelimiter);
}

}  // namespace detail

Binding::Binding(detail::HoleName name, const TokenStream& value)
    : Binding(name, &value, &detail::write_value<TokenStream>, nullptr, 0) {}
Binding::Binding(detail::HoleName name, const TokenTree& value)
    : Binding(name, &value, &detail::write_value<TokenTree>, nullptr, 0) {}
Binding::Binding(detail::HoleName name, const TokenRange& value)
    : Binding(name, &value, &detail::write_value<TokenRange>, nullptr, 0) {}
Binding::Binding(detail::HoleName name, const Ident& value)
    : Binding(name, &value, &detail::write_value<Ident>, nullptr, 0) {}
Binding::Binding(detail::HoleName name, const Literal& value)
    : Binding(name, &value, &detail::write_value<Literal>, nullptr, 0) {}
Binding::Binding(detail::HoleName name, const std::vector<TokenStream>& values)
    : Binding(name, values.data(), nullptr, &detail::write_item<TokenStream>, values.size()) {}
Binding::Binding(detail::HoleName name, const std::vector<Ident>& values)
    : Binding(name, values.data(), nullptr, &detail::write_item<Ident>, values.size()) {}

void quote(TokenStream& out, Span span, Template code, std::initializer_list<Binding> bindings) {
  assert(detail::check_template(code.text).error == TemplateError::None && "malformed template");
  // About one token in four characters of template text.
  out.reserve_more(code.text.size() / 4);
  QuoteExpansion expansion(out, span, code.text, bindings);
  [[maybe_unused]] bool ok = expansion.run(0, code.text.size(), kNoElement);
  assert(ok && "malformed template");
  expansion.finish();
}

}  // namespace vexil
