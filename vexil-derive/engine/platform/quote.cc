#include "platform/quote.h"

#include <cassert>
#include <cstring>
#include <string>

#include "platform/ascii.h"
#include "platform/ident.h"

namespace vexil {

// In `detail` with the expansion, which the bindings befriend: a class there
// may not hold a member of a type of this file's anonymous namespace.
namespace detail {

/// What the reader stops at: what the expansion does more with than
/// write it out.
enum class PieceKind : uint8_t {
  End,
  Open,
  Close,
  Hole,
  Repeat,  // `#(`
  Error,
};

/// What the reader stopped at; `next` sets the fields its kind has.
struct Piece {
  char ch = 0;  // Open, Close: the delimiter
  TemplateError error = TemplateError::None;
  const char* text = nullptr;  // Hole: the name
  // Hole: the name's length once `hole_name` has read it, and until then
  // all the text from the name on.
  size_t size = 0;
};

/// Template text is read as bytes, which index the class table as they are.
using Char = unsigned char;

/// The template text from `from` to `to`.
std::string_view text_between(const Char* from, const Char* to) {
  return {reinterpret_cast<const char*>(from), static_cast<size_t>(to - from)};
}

/// What a template character can start, in the low bits of its entry in
/// `kClasses`; template text is ASCII, other bytes are `kOther`.
enum CharClass : uint8_t {
  kOther,
  kSpace,
  kWord,  // an identifier's first character
  kDigit,
  kPunct,
  kHash,
  kQuote,
  kApostrophe,
  kOpen,
  kClose,
};

// What a character may continue, in the high bits; a space continues
// nothing, so its entry is `kSpace` alone.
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
    CharClass k = kOther;
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
      k = kSpace;
    else if (ascii::is_ident_start(c))
      k = kWord;
    else if (ascii::is_digit(c))
      k = kDigit;
    else if (c == '#')
      k = kHash;
    else if (c == '"')
      k = kQuote;
    else if (c == '\'')
      k = kApostrophe;
    else if (c == '(' || c == '[' || c == '{')
      k = kOpen;
    else if (c == ')' || c == ']' || c == '}')
      k = kClose;
    else if (ascii::is_punct(c))
      k = kPunct;
    t.of[i] = static_cast<uint8_t>(k | (ascii::is_ident_continue(c) ? kWordChar : 0) |
                                   (ascii::is_punct(c) ? kPunctChar : 0));
  }
  return t;
}

// One lookup per character instead of a chain of comparisons. It is
// indexed in place, not through a helper: an unoptimized build would call
// the helper for every character.
constexpr CharClasses kClasses = classify();

const Char* skip_space(const Char* at, const Char* end) {
  while (at != end && kClasses.of[*at] == kSpace) ++at;
  return at;
}

PieceKind fail(Piece& p, TemplateError e) {
  p.error = e;
  return PieceKind::Error;
}

/// Reads template text, as the lexer reads the same Rust: a punct is
/// joint when a punct follows at once, `'a` is a joint `'` and an
/// identifier. Identifiers, puncts and literals go straight to the stream,
/// if there is one, at the template's span; `next` stops at what the
/// expansion handles itself. It works on local pointers with the class
/// table indexed in place, so that an unoptimized build spends its
/// instructions on the text rather than on calls: one per token written and
/// one per stop.
class TemplateReader {
 public:
  TemplateReader(std::string_view text, TokenStream* out, Span span)
      : begin_(reinterpret_cast<const Char*>(text.data())),
        at_(begin_),
        end_(begin_ + text.size()),
        out_(out),
        span_(span) {}

  size_t pos() const { return static_cast<size_t>(at_ - begin_); }
  void seek(size_t pos) { at_ = begin_ + pos; }
  /// Where the tokens go from here on; null passes them over, as a look
  /// ahead does.
  void write_to(TokenStream* out) { out_ = out; }

  /// Writes the tokens up to the next stop and returns its kind, `End` at
  /// the end of the text.
  PieceKind next(Piece& p) {
    const Char* at = at_;
    const Char* const end = end_;
    for (;;) {
      while (at != end && kClasses.of[*at] == kSpace) ++at;
      at_ = at;
      if (at == end) return PieceKind::End;
      const Char c = *at;
      // Past the end reads as 0, which starts nothing.
      const Char c1 = end - at > 1 ? at[1] : 0;
      switch (kClasses.of[c] & kClassMask) {
        case kPunct: {
          if (c == '/' && (c1 == '/' || c1 == '*')) return fail(p, TemplateError::Comment);
          Spacing spacing = Spacing::Alone;
          // A `#` starting a hole or a repetition is no punct to join.
          int next_class = kClasses.of[c1] & kClassMask;
          if (next_class == kPunct) {
            spacing = Spacing::Joint;
          } else if (next_class == kHash) {
            const Char c2 = end - at > 2 ? at[2] : 0;
            if ((kClasses.of[c2] & kClassMask) != kWord && c2 != '(') spacing = Spacing::Joint;
          }
          if (out_) out_->push_punct(static_cast<char>(c), spacing, span_);
          ++at;
          continue;
        }
        case kWord: {
          bool raw =
              c == 'r' && c1 == '#' && end - at > 2 && (kClasses.of[at[2]] & kClassMask) == kWord;
          if (raw) at += 2;
          const Char* start = at++;
          while (at != end && (kClasses.of[*at] & kWordChar)) ++at;
          if (at != end && (*at == '"' || *at == '\'')) {
            at_ = at;
            return fail(p, TemplateError::PrefixedLiteral);
          }
          if (out_) out_->push_ident(text_between(start, at), span_, raw);
          continue;
        }
        case kHash:
          if ((kClasses.of[c1] & kClassMask) == kWord) {
            // The name is left to `hole_name`, or to a caller that matches
            // it in place and skips it.
            at_ = at + 1;
            p.text = reinterpret_cast<const char*>(at + 1);
            p.size = static_cast<size_t>(end - at - 1);
            return PieceKind::Hole;
          }
          if (c1 == '(') {
            at_ = at + 2;
            return PieceKind::Repeat;
          }
          if (c1 != '[' && c1 != '!') return fail(p, TemplateError::StrayHash);
          if (out_) out_->push_punct('#', c1 == '!' ? Spacing::Joint : Spacing::Alone, span_);
          ++at;
          continue;
        case kOpen:
          p.ch = static_cast<char>(c);
          at_ = at + 1;
          return PieceKind::Open;
        case kClose:
          p.ch = static_cast<char>(c);
          at_ = at + 1;
          return PieceKind::Close;
        case kDigit: {
          const Char* start = at++;
          while (at != end && (kClasses.of[*at] & kWordChar)) ++at;
          if (out_) out_->push_literal(text_between(start, at), span_);
          continue;
        }
        case kQuote: {
          const Char* start = at++;
          for (; at != end && *at != '"'; ++at)
            if (*at == '\\' && at + 1 != end) ++at;
          if (at == end) {
            at_ = at;
            return fail(p, TemplateError::UnterminatedString);
          }
          ++at;
          if (out_) out_->push_literal(text_between(start, at), span_);
          continue;
        }
        case kApostrophe: {
          // The `'` of a lifetime; its name is read next.
          if ((kClasses.of[c1] & kClassMask) != kWord) return fail(p, TemplateError::CharLiteral);
          const Char* after = at + 2;
          while (after != end && (kClasses.of[*after] & kWordChar)) ++after;
          if (after != end && *after == '\'') return fail(p, TemplateError::CharLiteral);
          if (out_) out_->push_punct('\'', Spacing::Joint, span_);
          ++at;
          continue;
        }
        default:
          return fail(p, TemplateError::UnexpectedCharacter);
      }
    }
  }

  /// Reads the name of the hole `next` returned.
  void hole_name(Piece& p) {
    const Char* at = at_;
    while (at != end_ && (kClasses.of[*at] & kWordChar)) ++at;
    p.size = static_cast<size_t>(at - at_);
    at_ = at;
  }

  /// Reads past a hole's name of `n` characters, matched by the caller.
  void skip(size_t n) { at_ += n; }

  /// After a repetition's `)`: an optional separator, 0 for none, then
  /// `*`. False when the `*` is missing.
  bool repetition_end(char& separator) {
    const Char* at = skip_space(at_, end_);
    separator = 0;
    if (at != end_ && *at != '*' && (kClasses.of[*at] & kPunctChar)) {
      separator = static_cast<char>(*at);
      at = skip_space(at + 1, end_);
    }
    at_ = at;
    if (at == end_ || *at != '*') return false;
    at_ = at + 1;
    return true;
  }

 private:
  const Char* begin_;
  const Char* at_;
  const Char* end_;
  TokenStream* out_;  // null: the tokens are passed over
  Span span_;
};

char closing(char open) { return open == '(' ? ')' : open == '[' ? ']' : '}'; }

/// One expansion of a template, in one pass over its text but for the body
/// of a repetition, which is read again for each element after the first.
class QuoteExpansion {
 public:
  QuoteExpansion(TokenStream& out, Span span, std::string_view text,
                 std::initializer_list<Binding> bindings)
      : out_(out),
        span_(span),
        reader_(text, &out, span),
        first_(bindings.begin()),
        last_(bindings.begin() + bindings.size()) {}

  /// Returns false on malformed text, which the checks in debug builds
  /// rule out; what it left open is closed.
  bool run() {
    bool ok = expand();
    for (; open_ > 0; --open_) out_.close_group();
    [[maybe_unused]] size_t n = static_cast<size_t>(last_ - first_);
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
    Piece p;
    for (;;) {
      switch (reader_.next(p)) {
        case PieceKind::Open:
          out_.open_group(p.ch == '('   ? Delimiter::Parenthesis
                          : p.ch == '[' ? Delimiter::Bracket
                                        : Delimiter::Brace,
                          span_);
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
        case PieceKind::Hole: {
          const Binding* binding = find(reader_, p);
          if (!binding) break;
          if (!rep_.active) {
            assert(binding->write_ && "a range is bound to a hole outside a repetition");
            if (binding->write_) binding->write_(binding->value_, out_);
            break;
          }
          assert(binding->write_element_ &&
                 "a value that is not a range is bound to a hole in a repetition");
          assert(binding->size_ == rep_.count && "ranges in one repetition differ in length");
          if (binding->write_element_ && rep_.element < binding->size_)
            binding->write_element_(binding->value_, rep_.element, out_);
          break;
        }
        case PieceKind::Repeat:
          if (rep_.active || !start_repetition()) return false;
          break;
        case PieceKind::End:
          return !rep_.active;
        case PieceKind::Error:
          return false;
      }
    }
  }

  /// The binding named by the hole `reader` is at, which is read past.
  /// Each binding's name is matched against the text in place, its first
  /// character before the rest: the hole's name is not read on its own.
  /// Debug builds look on for a second one.
  const Binding* find(TemplateReader& reader, Piece& p) {
    const Char* name = reinterpret_cast<const Char*>(p.text);
    const size_t left = p.size;
    const Binding* found = nullptr;
    for (const Binding* b = first_; b != last_; ++b) {
      const size_t size = b->name_size_;
      // A name the hole's merely starts with is followed by a word character.
      if (static_cast<Char>(b->name_[0]) != name[0] || size > left ||
          std::memcmp(b->name_, name, size) != 0 ||
          (size < left && (kClasses.of[name[size]] & kWordChar)))
        continue;
#ifdef NDEBUG
      reader.skip(b->name_size_);
      return b;
#else
      assert(!found && "a hole is bound twice");
      found = b;
      size_t i = static_cast<size_t>(b - first_);
      if (i < 64) used_ |= uint64_t{1} << i;
#endif
    }
    assert(found && "a hole has no binding");
    if (found)
      reader.skip(found->name_size_);
    else
      reader.hole_name(p);
    return found;
  }

  /// After `#(`: the first hole's range gives the count. An empty
  /// repetition is read to its end here; otherwise its first element
  /// follows.
  bool start_repetition() {
    rep_ = {};
    rep_.body = reader_.pos();
    rep_.depth = open_;
    TemplateReader ahead = reader_;
    ahead.write_to(nullptr);
    Piece p;
    for (PieceKind k = ahead.next(p); k != PieceKind::Hole; k = ahead.next(p))
      if (k == PieceKind::End || k == PieceKind::Error) return false;
    const Binding* first = find(ahead, p);
    if (!first) return false;
    rep_.count = first->size_;
    rep_.active = true;
    if (rep_.count > 0) return true;
    return skip_body();
  }

  /// Reads an empty repetition's body, separator and `*`, writing none
  /// of it.
  bool skip_body() {
    reader_.write_to(nullptr);
    Piece p;
    for (size_t depth = 0;;) {
      PieceKind k = reader_.next(p);
      if (k == PieceKind::Open) {
        ++depth;
      } else if (k == PieceKind::Close) {
        if (depth == 0) break;
        --depth;
      } else if (k == PieceKind::Hole) {
        [[maybe_unused]] const Binding* binding = find(reader_, p);
        assert((!binding || binding->write_element_) &&
               "a value that is not a range is bound to a hole in a repetition");
        assert((!binding || binding->size_ == rep_.count) &&
               "ranges in one repetition differ in length");
      } else if (k == PieceKind::End || k == PieceKind::Error || k == PieceKind::Repeat) {
        return false;
      }
    }
    rep_.active = false;
    reader_.write_to(&out_);
    char separator;
    return reader_.repetition_end(separator);
  }

  /// At the body's `)`: reads the separator and `*`, and goes back to the
  /// body's start while elements remain.
  bool next_element() {
    char separator;
    if (!reader_.repetition_end(separator)) return false;
    if (++rep_.element == rep_.count) {
      rep_.active = false;
      return true;
    }
    if (separator) out_.push_punct(separator, Spacing::Alone, span_);
    reader_.seek(rep_.body);
    return true;
  }

  TokenStream& out_;
  Span span_;
  TemplateReader reader_;
  const Binding* first_;  // the bindings
  const Binding* last_;
  Repetition rep_;
  size_t open_ = 0;  // groups opened and not yet closed
#ifndef NDEBUG
  uint64_t used_ = 0;  // bindings a hole named, by index
#endif
};

}  // namespace detail

namespace detail {

TemplateCheck check_template(std::string_view text) {
  TemplateCheck check;
  TemplateReader reader(text, nullptr, Span::call_site());
  std::string open;  // the open delimiters, `#` for the repetition
  bool repetition_has_hole = false;
  auto fail = [&](TemplateError error) {
    check.error = error;
    check.offset = reader.pos();
    return check;
  };
  Piece p;
  for (PieceKind kind = reader.next(p); kind != PieceKind::End; kind = reader.next(p)) {
    switch (kind) {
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
          char separator;
          if (!reader.repetition_end(separator)) return fail(TemplateError::ExpectedStar);
        } else if (p.ch != closing(open.back())) {
          return fail(TemplateError::MismatchedDelimiter);
        }
        open.pop_back();
        break;
      case PieceKind::Hole: {
        reader.hole_name(p);
        repetition_has_hole = true;
        std::string_view name(p.text, p.size);
        size_t slot = 0;
        while (slot < check.hole_count && check.holes[slot] != name) ++slot;
        if (slot < check.hole_count) break;
        if (check.hole_count == kMaxHoles) return fail(TemplateError::TooManyHoles);
        check.holes[check.hole_count++] = name;
        break;
      }
      default:
        break;
    }
  }
  return open.empty() ? check : fail(TemplateError::UnclosedDelimiter);
}

}  // namespace detail

// Each sets its fields itself: a constructor that delegated would be a
// second call per binding in an unoptimized build.
Binding::Binding(detail::HoleName name, const TokenStream& value)
    : name_(name.data),
      name_size_(name.size),
      value_(&value),
      write_(&detail::write_value<TokenStream>) {}
Binding::Binding(detail::HoleName name, const TokenTree& value)
    : name_(name.data),
      name_size_(name.size),
      value_(&value),
      write_(&detail::write_value<TokenTree>) {}
Binding::Binding(detail::HoleName name, const TokenRange& value)
    : name_(name.data),
      name_size_(name.size),
      value_(&value),
      write_(&detail::write_value<TokenRange>) {}
Binding::Binding(detail::HoleName name, const Ident& value)
    : name_(name.data),
      name_size_(name.size),
      value_(&value),
      write_(&detail::write_value<Ident>) {}
Binding::Binding(detail::HoleName name, const Literal& value)
    : name_(name.data),
      name_size_(name.size),
      value_(&value),
      write_(&detail::write_value<Literal>) {}
Binding::Binding(detail::HoleName name, const std::vector<TokenStream>& values)
    : name_(name.data),
      name_size_(name.size),
      value_(values.data()),
      write_element_(&detail::write_item<TokenStream>),
      size_(values.size()) {}
Binding::Binding(detail::HoleName name, const std::vector<Ident>& values)
    : name_(name.data),
      name_size_(name.size),
      value_(values.data()),
      write_element_(&detail::write_item<Ident>),
      size_(values.size()) {}

void quote(TokenStream& out, Span span, Template code, std::initializer_list<Binding> bindings) {
  assert(detail::check_template(code.text).error == detail::TemplateError::None &&
         "malformed template");
  // About one token in four characters of template text.
  out.reserve_more(code.text.size() / 4);
  [[maybe_unused]] bool ok = detail::QuoteExpansion(out, span, code.text, bindings).run();
  assert(ok && "malformed template");
}

}  // namespace vexil
