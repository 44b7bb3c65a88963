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

/// What a template character can start, in the low bits of its entry in
/// `kClasses`; template text is ASCII, other bytes are `Other`.
enum class CharClass : uint8_t {
  Other,
  Space,
  Word,  // an identifier's first character
  Digit,
  Punct,
  Hash,
  Quote,
  Apostrophe,
  Open,
  Close,
};

// What a character may continue, in the high bits.
constexpr uint8_t kClassMask = 0x0f;
constexpr uint8_t kWordChar = 0x10;   // an identifier or a number
constexpr uint8_t kPunctChar = 0x20;  // a punct, `#` among them

struct CharClasses {
  uint8_t of[256];
};

constexpr CharClasses classify() {
  CharClasses t{};
  for (int i = 0; i < 256; ++i) {
    char c = static_cast<char>(i);
    CharClass k = CharClass::Other;
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
      k = CharClass::Space;
    else if (ascii::is_ident_start(c))
      k = CharClass::Word;
    else if (ascii::is_digit(c))
      k = CharClass::Digit;
    else if (c == '#')
      k = CharClass::Hash;
    else if (c == '"')
      k = CharClass::Quote;
    else if (c == '\'')
      k = CharClass::Apostrophe;
    else if (c == '(' || c == '[' || c == '{')
      k = CharClass::Open;
    else if (c == ')' || c == ']' || c == '}')
      k = CharClass::Close;
    else if (ascii::is_punct(c))
      k = CharClass::Punct;
    t.of[i] = static_cast<uint8_t>(static_cast<uint8_t>(k) |
                                   (ascii::is_ident_continue(c) ? kWordChar : 0) |
                                   (ascii::is_punct(c) ? kPunctChar : 0));
  }
  return t;
}

// One lookup per character instead of a chain of comparisons.
constexpr CharClasses kClasses = classify();

uint8_t entry_of(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }
CharClass class_of(char c) { return static_cast<CharClass>(entry_of(c) & kClassMask); }

/// Reads template text a token at a time, as the lexer reads the same Rust:
/// a punct is joint when a punct follows at once, `'a` is a joint `'` and
/// an identifier.
class TemplateReader {
 public:
  explicit TemplateReader(std::string_view text)
      : begin_(text.data()), at_(begin_), end_(begin_ + text.size()) {}

  size_t pos() const { return static_cast<size_t>(at_ - begin_); }
  void seek(size_t pos) { at_ = begin_ + pos; }

  /// The next token, or `End`.
  Piece next() {
    skip_space();
    if (at_ == end_) return {};
    char c = *at_;
    switch (class_of(c)) {
      case CharClass::Word:
        return ident();
      case CharClass::Punct:
        if (c == '/' && (peek(1) == '/' || peek(1) == '*')) return error(TemplateError::Comment);
        return punct();
      case CharClass::Open:
        return delimiter(PieceKind::Open, c);
      case CharClass::Close:
        return delimiter(PieceKind::Close, c);
      case CharClass::Hash:
        return hash();
      case CharClass::Digit:
        return word(PieceKind::Literal, at_);
      case CharClass::Quote:
        return string();
      case CharClass::Apostrophe:
        return lifetime();
      case CharClass::Space:
      case CharClass::Other:
        break;
    }
    return error(TemplateError::UnexpectedCharacter);
  }

  /// After a repetition's `)`: an optional separator, then `*`. Returns
  /// the separator, 0 for none.
  Piece repetition_end() {
    Piece sep;
    sep.kind = PieceKind::Punct;
    skip_space();
    if (peek(0) != '*' && (entry_of(peek(0)) & kPunctChar)) {
      sep.ch = *at_++;
      skip_space();
    }
    if (peek(0) != '*') return error(TemplateError::ExpectedStar);
    ++at_;
    return sep;
  }

 private:
  char peek(size_t n) const { return n < static_cast<size_t>(end_ - at_) ? at_[n] : '\0'; }
  void skip_space() {
    while (at_ != end_ && class_of(*at_) == CharClass::Space) ++at_;
  }
  static Piece error(TemplateError e) {
    Piece p;
    p.kind = PieceKind::Error;
    p.error = e;
    return p;
  }
  /// A run of identifier characters from `start`.
  Piece word(PieceKind kind, const char* start) {
    while (at_ != end_ && (entry_of(*at_) & kWordChar)) ++at_;
    Piece p;
    p.kind = kind;
    p.text = std::string_view(start, static_cast<size_t>(at_ - start));
    return p;
  }
  Piece delimiter(PieceKind kind, char c) {
    ++at_;
    Piece p;
    p.kind = kind;
    p.ch = c;
    return p;
  }

  Piece hash() {
    char after = peek(1);
    if (class_of(after) == CharClass::Word) {
      ++at_;
      return word(PieceKind::Hole, at_);
    }
    if (after == '(') {
      at_ += 2;
      Piece p;
      p.kind = PieceKind::Repeat;
      return p;
    }
    if (after == '[' || after == '!') return punct();
    return error(TemplateError::StrayHash);
  }

  /// A `#` starting a hole or a repetition is no punct to join.
  Piece punct() {
    Piece p;
    p.kind = PieceKind::Punct;
    p.ch = *at_++;
    char after = peek(0);
    if (class_of(after) == CharClass::Punct) {
      p.spacing = Spacing::Joint;
    } else if (after == '#') {
      char next = peek(1);
      bool interpolation = class_of(next) == CharClass::Word || next == '(';
      p.spacing = interpolation ? Spacing::Alone : Spacing::Joint;
    }
    return p;
  }

  Piece ident() {
    bool raw = *at_ == 'r' && peek(1) == '#' && class_of(peek(2)) == CharClass::Word;
    if (raw) at_ += 2;
    Piece p = word(raw ? PieceKind::RawIdent : PieceKind::Ident, at_);
    char after = peek(0);
    if (after == '"' || after == '\'') return error(TemplateError::PrefixedLiteral);
    return p;
  }

  /// The `'` of a lifetime; its name is read next.
  Piece lifetime() {
    if (class_of(peek(1)) != CharClass::Word) return error(TemplateError::CharLiteral);
    const char* after = at_ + 1;
    while (after != end_ && (entry_of(*after) & kWordChar)) ++after;
    if (after != end_ && *after == '\'') return error(TemplateError::CharLiteral);
    ++at_;
    Piece p;
    p.kind = PieceKind::Punct;
    p.ch = '\'';
    p.spacing = Spacing::Joint;
    return p;
  }

  Piece string() {
    const char* start = at_++;
    for (; at_ != end_ && *at_ != '"'; ++at_)
      if (*at_ == '\\' && at_ + 1 != end_) ++at_;
    if (at_ == end_) return error(TemplateError::UnterminatedString);
    ++at_;
    Piece p;
    p.kind = PieceKind::Literal;
    p.text = std::string_view(start, static_cast<size_t>(at_ - start));
    return p;
  }

  const char* begin_;
  const char* at_;
  const char* end_;
};

char closing(char open) { return open == '(' ? ')' : open == '[' ? ']' : '}'; }

Delimiter delimiter_of(char open) {
  return open == '(' ? Delimiter::Parenthesis : open == '[' ? Delimiter::Bracket : Delimiter::Brace;
}

/// One expansion of a template, in one pass over its text but for the body
/// of a repetition, which is read again for each element after the first.
class QuoteExpansion {
 public:
  QuoteExpansion(TokenStream& out, Span span, std::string_view text,
                 std::initializer_list<Binding> bindings)
      : out_(out), span_(span), reader_(text), bindings_(bindings) {}

  /// Returns false on malformed text, which the checks in debug builds
  /// rule out; what it left open is closed.
  bool run() {
    bool ok = expand();
    for (; open_ > 0; --open_) out_.close_group();
    [[maybe_unused]] size_t n = bindings_.size();
    assert((!ok || n >= 64 || used_ == (uint64_t{1} << n) - 1) && "a binding names no hole");
    return ok;
  }

 private:
  /// The repetition being expanded.
  struct Repetition {
    bool active = false;
    size_t body = 0;   // where the body's text starts
    size_t depth = 0;  // groups open around it
    size_t count = 0;  // elements of its ranges
    size_t element = 0;
  };

  bool expand() {
    for (Piece p = reader_.next(); p.kind != PieceKind::End; p = reader_.next()) {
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
          if (rep_.active && open_ == rep_.depth) {
            if (!next_element()) return false;
            break;
          }
          if (open_ == 0) return false;
          out_.close_group();
          --open_;
          break;
        case PieceKind::Hole:
          if (const Binding* binding = find(p.text)) interpolate(*binding);
          break;
        case PieceKind::Repeat:
          if (rep_.active || !start_repetition()) return false;
          break;
        case PieceKind::End:
        case PieceKind::Error:
          return false;
      }
    }
    return !rep_.active;
  }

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

  void interpolate(const Binding& binding) {
    if (!rep_.active) {
      assert(binding.write() && "a range is bound to a hole outside a repetition");
      if (binding.write()) binding.write()(binding.value(), out_);
      return;
    }
    check_in_repetition(binding);
    if (binding.write_element() && rep_.element < binding.size())
      binding.write_element()(binding.value(), rep_.element, out_);
  }

  void check_in_repetition([[maybe_unused]] const Binding& binding) const {
    assert(binding.is_range() && "a value that is not a range is bound to a hole in a repetition");
    assert(binding.size() == rep_.count && "ranges in one repetition differ in length");
  }

  /// After `#(`: the first hole's range gives the count. An empty
  /// repetition is read to its end here; otherwise its first element
  /// follows.
  bool start_repetition() {
    rep_ = {};
    rep_.body = reader_.pos();
    rep_.depth = open_;
    TemplateReader ahead = reader_;
    Piece p = ahead.next();
    for (; p.kind != PieceKind::Hole; p = ahead.next())
      if (p.kind == PieceKind::End || p.kind == PieceKind::Error) return false;
    const Binding* first = find(p.text);
    if (!first) return false;
    rep_.count = first->size();
    rep_.active = true;
    if (rep_.count > 0) return true;
    return skip_body();
  }

  /// Reads an empty repetition's body, separator and `*`.
  bool skip_body() {
    for (size_t depth = 0;;) {
      Piece p = reader_.next();
      if (p.kind == PieceKind::Open) {
        ++depth;
      } else if (p.kind == PieceKind::Close) {
        if (depth == 0) break;
        --depth;
      } else if (p.kind == PieceKind::Hole) {
        if (const Binding* binding = find(p.text)) check_in_repetition(*binding);
      } else if (p.kind == PieceKind::End || p.kind == PieceKind::Error ||
                 p.kind == PieceKind::Repeat) {
        return false;
      }
    }
    rep_.active = false;
    return reader_.repetition_end().kind != PieceKind::Error;
  }

  /// At the body's `)`: reads the separator and `*`, and goes back to the
  /// body's start while elements remain.
  bool next_element() {
    Piece sep = reader_.repetition_end();
    if (sep.kind == PieceKind::Error) return false;
    if (++rep_.element == rep_.count) {
      rep_.active = false;
      return true;
    }
    if (sep.ch) out_.push_punct(sep.ch, Spacing::Alone, span_);
    reader_.seek(rep_.body);
    return true;
  }

  TokenStream& out_;
  Span span_;
  TemplateReader reader_;
  std::initializer_list<Binding> bindings_;
  Repetition rep_;
  size_t open_ = 0;    // groups opened and not yet closed
  uint64_t used_ = 0;  // bindings a hole named, by index
};

}  // namespace

namespace detail {

TemplateCheck check_template(std::string_view text) {
  TemplateCheck check;
  TemplateReader reader(text);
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
  [[maybe_unused]] bool ok = QuoteExpansion(out, span, code.text, bindings).run();
  assert(ok && "malformed template");
}

}  // namespace vexil
