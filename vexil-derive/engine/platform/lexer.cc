#include "platform/lexer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/literal.h"
#include "platform/xid.h"

namespace vexil {
namespace {

// What `next()` finds. A lifetime becomes two trees and a doc comment an
// attribute, so they are kinds of their own until trees are formed.
enum class Lexeme : uint8_t {
  End,
  Trivia,  // whitespace or a plain comment
  Ident,
  Lifetime,
  Punct,
  Literal,
  Open,
  Close,
  OuterDoc,
  InnerDoc,
};

struct Lexed {
  Lexeme kind = Lexeme::End;
  bool raw = false;                  // Ident
  Spacing spacing = Spacing::Alone;  // Punct
  char ch = 0;                       // Punct, Open, Close
  std::string_view text;             // a name, a literal as written, or a doc's text
  const char* begin = nullptr;       // the whole token in the source
  const char* end = nullptr;
};

// Which quoted literal is being read; decides its escapes and characters.
enum class Quoted : uint8_t { Char, Byte, Str, ByteStr, CStr };

using ascii::is_digit;
bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}
bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_unicode_space(uint32_t cp) {
  return cp == 0x85 || cp == 0x200E || cp == 0x200F || cp == 0x2028 || cp == 0x2029;
}

// Decodes the code point at `p`; returns its length in bytes, or 0 when the
// bytes there are not UTF-8.
size_t decode_utf8(const char* p, const char* end, uint32_t& cp) {
  char32_t c = 0;
  size_t len = xid::decode_utf8(std::string_view(p, static_cast<size_t>(end - p)), c);
  if (len != 0) cp = c;
  return len;
}

// Shows a character in a message as rustc does: control characters escaped.
std::string shown(uint32_t cp, std::string_view text) {
  switch (cp) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return std::string(text);
  }
}

// Forward lexing of one source text into trees. Not copyable: the trees
// borrow from the text, and the numbering is per pass.
class Lexer {
 public:
  Lexer(std::string_view source, std::vector<SourceRange>* ranges)
      : source_(source.data()),
        cur_(source.data()),
        end_(source.data() + source.size()),
        ranges_(ranges) {}
  Lexer(const Lexer&) = delete;
  Lexer& operator=(const Lexer&) = delete;

  Result<TokenStream> lex_all();

 private:
  // Tokens.
  Result<void> next(Lexed& tok);
  Result<void> lex_token(Lexed& tok);
  Result<void> lex_non_ascii(Lexed& tok);
  Result<void> lex_ident(Lexed& tok, const char* name);
  Result<void> lex_prefixed(Lexed& tok);
  Result<void> lex_raw_ident(Lexed& tok);
  Result<void> lex_punct(Lexed& tok);
  Result<void> lex_quote(Lexed& tok);
  Result<void> lex_char(Lexed& tok, const char* open, Quoted kind);
  Result<void> lex_string(Lexed& tok, const char* open, Quoted kind);
  Result<void> lex_raw_string(Lexed& tok, const char* prefix_end, Quoted kind);
  Result<void> lex_number(Lexed& tok);
  Result<void> lex_suffixed(Lexed& tok, const char* p);
  Result<void> lex_line_comment(Lexed& tok);
  Result<void> lex_block_comment(Lexed& tok);
  Result<void> form_doc(Lexed& tok, Lexeme kind, std::string_view text, const char* end);
  Result<uint32_t> lex_escape(const char*& p, Quoted kind);
  Result<uint32_t> lex_unicode_escape(const char*& p);
  Result<void> check_content(uint32_t cp, Quoted kind);
  Result<void> lex_exponent(const char*& p);
  const char* ident_end(const char* p) const;
  bool is_ident_start_at(const char* p) const;
  char at(const char* p) const { return p < end_ ? *p : '\0'; }
  void form_token(Lexed& tok, Lexeme kind, const char* end) { form_token(tok, kind, cur_, end); }
  void form_token(Lexed& tok, Lexeme kind, const char* text, const char* end);
  Error error(std::string message) const {
    return error_at(Span::input(next_span_), std::move(message));
  }
  Error error_at(Span span, std::string message) const;

  // Trees.
  void locate(Span span, const char* begin, const char* end) const;
  TokenTree leaf(TokenKind kind);
  TokenTree group(Delimiter delimiter);
  void push_text(TokenStream& out, TokenKind kind, const Lexed& tok);
  void push_punct(TokenStream& out, char ch, Spacing spacing);
  void push_doc(TokenStream& out, const Lexed& doc);
  void push_open(TokenStream& out, char ch);
  Result<void> push_close(TokenStream& out, char ch);

  const char* const source_;
  const char* cur_;
  const char* const end_;
  std::vector<SourceRange>* const ranges_;  // null unless asked for
  // Where the token being turned into trees stands.
  const char* tree_begin_ = nullptr;
  const char* tree_end_ = nullptr;
  uint32_t next_span_ = 1;
  uint32_t next_origin_ = 0;
};

// ---- Tokens ----

void Lexer::form_token(Lexed& tok, Lexeme kind, const char* text, const char* end) {
  tok.kind = kind;
  tok.raw = false;
  tok.spacing = Spacing::Alone;
  tok.text = std::string_view(text, static_cast<size_t>(end - text));
  tok.begin = cur_;
  tok.end = end;
  cur_ = end;
}

// `error` points at the span the offending token would have had.
Error Lexer::error_at(Span span, std::string message) const {
  if (span.a == next_span_) {  // the token not lexed yet: its first character
    uint32_t cp;
    size_t len = cur_ == end_ ? 0 : decode_utf8(cur_, end_, cp);
    locate(span, cur_, cur_ + (cur_ == end_ ? 0 : len == 0 ? 1 : len));
  }
  return Error::at(span, std::move(message));
}

Result<void> Lexer::next(Lexed& tok) {
  do {
    VEXIL_TRY(lex_token(tok));
  } while (tok.kind == Lexeme::Trivia);
  return {};
}

Result<void> Lexer::lex_token(Lexed& tok) {
  if (cur_ == end_) {
    form_token(tok, Lexeme::End, cur_);
    return {};
  }
  char c = *cur_;
  switch (c) {
    case '(':
    case '[':
    case '{':
      form_token(tok, Lexeme::Open, cur_ + 1);
      tok.ch = c;
      return {};
    case ')':
    case ']':
    case '}':
      form_token(tok, Lexeme::Close, cur_ + 1);
      tok.ch = c;
      return {};
    case '\'':
      return lex_quote(tok);
    case '"':
      return lex_string(tok, cur_, Quoted::Str);
    case 'r':
    case 'b':
    case 'c':
      return lex_prefixed(tok);
    case '/':
      if (at(cur_ + 1) == '/') return lex_line_comment(tok);
      if (at(cur_ + 1) == '*') return lex_block_comment(tok);
      return lex_punct(tok);
    default:
      break;
  }
  if (is_ascii_space(c)) {
    const char* p = cur_ + 1;
    while (p != end_ && is_ascii_space(*p)) ++p;
    form_token(tok, Lexeme::Trivia, p);
    return {};
  }
  if (ascii::is_ident_start(c)) return lex_ident(tok, cur_);
  if (is_digit(c)) return lex_number(tok);
  if (ascii::is_punct(c)) return lex_punct(tok);
  if (static_cast<unsigned char>(c) >= 0x80) return lex_non_ascii(tok);
  return error("unknown start of token: " + shown(c, std::string_view(cur_, 1)));
}

// Out of line: identifiers in other scripts, Unicode whitespace, and the
// characters that start no token.
Result<void> Lexer::lex_non_ascii(Lexed& tok) {
  uint32_t cp;
  size_t len = decode_utf8(cur_, end_, cp);
  if (len == 0) return error("invalid UTF-8 in source");
  if (is_unicode_space(cp)) {
    form_token(tok, Lexeme::Trivia, cur_ + len);
    return {};
  }
  if (xid::is_start_above_ascii(cp)) return lex_ident(tok, cur_);
  return error("unknown start of token: " + std::string(cur_, len));
}

bool Lexer::is_ident_start_at(const char* p) const {
  if (p == end_) return false;
  if (ascii::is_ident_start(*p)) return true;
  uint32_t cp;
  return static_cast<unsigned char>(*p) >= 0x80 && decode_utf8(p, end_, cp) != 0 &&
         xid::is_start_above_ascii(cp);
}

// The end of the identifier starting at `p`, whose first character is known
// to start one.
const char* Lexer::ident_end(const char* p) const {
  while (p != end_) {
    if (ascii::is_ident_continue(*p)) {
      ++p;
      continue;
    }
    uint32_t cp;
    size_t len = static_cast<unsigned char>(*p) >= 0x80 ? decode_utf8(p, end_, cp) : 0;
    if (len == 0 || !xid::is_continue_above_ascii(cp)) break;
    p += len;
  }
  return p;
}

Result<void> Lexer::lex_ident(Lexed& tok, const char* name) {
  form_token(tok, Lexeme::Ident, name, ident_end(name));
  return {};
}

// `r`, `b` and `c` may start a raw identifier or a prefixed literal.
Result<void> Lexer::lex_prefixed(Lexed& tok) {
  const char* p = cur_;
  char c1 = at(p + 1);
  switch (*p) {
    case 'r':
      if (c1 == '#' && is_ident_start_at(p + 2)) return lex_raw_ident(tok);
      if (c1 == '#' || c1 == '"') return lex_raw_string(tok, p + 1, Quoted::Str);
      break;
    case 'b':
      if (c1 == '\'') return lex_char(tok, p + 1, Quoted::Byte);
      if (c1 == '"') return lex_string(tok, p + 1, Quoted::ByteStr);
      if (c1 == 'r' && (at(p + 2) == '#' || at(p + 2) == '"'))
        return lex_raw_string(tok, p + 2, Quoted::ByteStr);
      break;
    case 'c':
      if (c1 == '"') return lex_string(tok, p + 1, Quoted::CStr);
      if (c1 == 'r' && (at(p + 2) == '#' || at(p + 2) == '"'))
        return lex_raw_string(tok, p + 2, Quoted::CStr);
      break;
  }
  return lex_ident(tok, p);
}

Result<void> Lexer::lex_raw_ident(Lexed& tok) {
  const char* name = cur_ + 2;
  std::string_view text(name, static_cast<size_t>(ident_end(name) - name));
  if (text == "_" || text == "crate" || text == "self" || text == "super" || text == "Self")
    return error("`" + std::string(text) + "` cannot be a raw identifier");
  form_token(tok, Lexeme::Ident, name, name + text.size());
  tok.raw = true;
  return {};
}

// A punctuation character is joint exactly when another one follows it
// directly; a comment in between counts as space.
Result<void> Lexer::lex_punct(Lexed& tok) {
  char c = *cur_;
  const char* p = cur_ + 1;
  bool joint =
      p != end_ && ascii::is_punct(*p) && !(*p == '/' && (at(p + 1) == '/' || at(p + 1) == '*'));
  form_token(tok, Lexeme::Punct, p);
  tok.ch = c;
  tok.spacing = joint ? Spacing::Joint : Spacing::Alone;
  return {};
}

// `'` starts a lifetime unless a closing quote follows its first character:
// `'a` and `'static` are lifetimes, `'a'` and `'\n'` characters.
Result<void> Lexer::lex_quote(Lexed& tok) {
  const char* p = cur_ + 1;
  uint32_t cp = 0;
  size_t len = p == end_ ? 0 : decode_utf8(p, end_, cp);
  bool lifetime = len != 0 && at(p + len) != '\'' && (is_ident_start_at(p) || is_digit(*p));
  if (!lifetime) return lex_char(tok, cur_, Quoted::Char);
  const char* name_end = ident_end(p);
  if (at(name_end) == '\'') return error("character literal may only contain one codepoint");
  if (is_digit(*p)) return error("lifetimes cannot start with a number");
  form_token(tok, Lexeme::Lifetime, p, name_end);
  return {};
}

// A character or byte literal; `open` is its opening quote.
Result<void> Lexer::lex_char(Lexed& tok, const char* open, Quoted kind) {
  const char* p = open + 1;
  size_t count = 0;
  for (;;) {
    // A character right before the closing quote is the whole content,
    // even a quote or a line break, which are then reported as unescaped.
    bool sole = p == open + 1 && at(p + 1) == '\'';
    if (p == end_ || (*p == '\n' && !sole))
      return error(kind == Quoted::Byte ? "unterminated byte constant"
                                        : "unterminated character literal");
    if (*p == '\'' && !sole) break;
    ++count;
    if (*p == '\\') {
      if (++p == end_) continue;
      VEXIL_TRY(lex_escape(p, kind));
      continue;
    }
    uint32_t cp;
    size_t len = decode_utf8(p, end_, cp);
    if (len == 0) return error("invalid UTF-8 in source");
    if (cp == '\'' || cp == '\n' || cp == '\r' || cp == '\t')
      return error("character constant must be escaped: `" + shown(cp, std::string_view(p, len)) +
                   "`");
    VEXIL_TRY(check_content(cp, kind));
    p += len;
  }
  if (count == 0)
    return error(kind == Quoted::Byte ? "empty byte literal" : "empty character literal");
  if (count > 1)
    return error(kind == Quoted::Byte ? "byte literal may only contain one byte"
                                      : "character literal may only contain one codepoint");
  return lex_suffixed(tok, p + 1);
}

// A string, byte string or C string; `open` is its opening quote.
Result<void> Lexer::lex_string(Lexed& tok, const char* open, Quoted kind) {
  const char* p = open + 1;
  for (;;) {
    if (p == end_) {
      switch (kind) {
        case Quoted::ByteStr:
          return error("unterminated double quote byte string");
        case Quoted::CStr:
          return error("unterminated double quote c string");
        default:
          return error("unterminated double quote string");
      }
    }
    if (*p == '"') break;
    if (*p == '\\') {
      if (++p == end_) continue;
      if (*p == '\n') {  // a line continuation skips the next line's indentation
        while (p != end_ && is_ascii_space(*p)) ++p;
        continue;
      }
      Result<uint32_t> escaped = lex_escape(p, kind);
      VEXIL_TRY(escaped);
      if (*escaped == 0 && kind == Quoted::CStr)
        return error("null characters in C string literals are not supported");
      continue;
    }
    uint32_t cp = static_cast<unsigned char>(*p);
    size_t len = cp < 0x80 ? 1 : decode_utf8(p, end_, cp);
    if (len == 0) return error("invalid UTF-8 in source");
    VEXIL_TRY(check_content(cp, kind));
    p += len;
  }
  return lex_suffixed(tok, p + 1);
}

// `r"…"`, `r#"…"#`, `br…`, `cr…`; `prefix_end` is at the first `#` or `"`.
Result<void> Lexer::lex_raw_string(Lexed& tok, const char* prefix_end, Quoted kind) {
  const char* p = prefix_end;
  while (p != end_ && *p == '#') ++p;
  size_t hashes = static_cast<size_t>(p - prefix_end);
  if (hashes > 255)
    return error(
        "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols, but found " +
        std::to_string(hashes));
  if (p == end_) return error("unterminated raw string");
  if (*p != '"') {
    uint32_t cp;
    size_t len = decode_utf8(p, end_, cp);
    return error("found invalid character; only `#` is allowed in raw string delimitation: " +
                 std::string(p, len == 0 ? 1 : len));
  }
  for (++p;;) {
    if (p == end_) return error("unterminated raw string");
    if (*p == '"' && static_cast<size_t>(end_ - p - 1) >= hashes &&
        std::string_view(p + 1, hashes).find_first_not_of('#') == std::string_view::npos)
      break;
    uint32_t cp = static_cast<unsigned char>(*p);
    size_t len = cp < 0x80 ? 1 : decode_utf8(p, end_, cp);
    if (len == 0) return error("invalid UTF-8 in source");
    if (kind == Quoted::ByteStr && cp >= 0x80)
      return error("non-ASCII character in raw byte string literal");
    VEXIL_TRY(check_content(cp, kind));
    p += len;
  }
  return lex_suffixed(tok, p + 1 + hashes);
}

// Characters written as themselves in a quoted literal.
Result<void> Lexer::check_content(uint32_t cp, Quoted kind) {
  if (cp >= 0x80 && kind == Quoted::Byte) return error("non-ASCII character in byte literal");
  if (cp >= 0x80 && kind == Quoted::ByteStr)
    return error("non-ASCII character in byte string literal");
  if (cp == 0 && kind == Quoted::CStr)
    return error("null characters in C string literals are not supported");
  return {};
}

// The escape after a `\`, which `p` points past and not at the end;
// advances `p` past the escape and returns the value it stands for.
Result<uint32_t> Lexer::lex_escape(const char*& p, Quoted kind) {
  bool bytes = kind == Quoted::Byte || kind == Quoted::ByteStr || kind == Quoted::CStr;
  char c = *p++;
  switch (c) {
    case 'n':
      return uint32_t{'\n'};
    case 'r':
      return uint32_t{'\r'};
    case 't':
      return uint32_t{'\t'};
    case '\\':
      return uint32_t{'\\'};
    case '0':
      return uint32_t{0};
    case '\'':
      return uint32_t{'\''};
    case '"':
      return uint32_t{'"'};
    case 'x': {
      if (!is_hex_digit(at(p)) || !is_hex_digit(at(p + 1)))
        return error("numeric character escape is too short");
      uint32_t value = static_cast<uint32_t>(hex_value(p[0]) * 16 + hex_value(p[1]));
      p += 2;
      if (value > 0x7F && !bytes) return error("out of range hex escape");
      return value;
    }
    case 'u':
      if (kind == Quoted::Byte || kind == Quoted::ByteStr)
        return error("unicode escape in byte string");
      return lex_unicode_escape(p);
    default: {
      --p;
      uint32_t cp = 0;
      size_t len = decode_utf8(p, end_, cp);
      return error("unknown character escape: `" + shown(cp, std::string_view(p, len)) + "`");
    }
  }
}

// `{…}` after `\u`: one to six hex digits, underscores after the first.
Result<uint32_t> Lexer::lex_unicode_escape(const char*& p) {
  if (at(p) != '{') return error("incorrect unicode escape sequence");
  ++p;
  if (at(p) == '_') return error("invalid start of unicode escape: `_`");
  uint32_t value = 0;
  int digits = 0;
  for (; p != end_ && *p != '}'; ++p) {
    if (*p == '_') continue;
    if (!is_hex_digit(*p)) return error("unterminated unicode escape");
    if (++digits > 6) return error("overlong unicode escape");
    value = value * 16 + static_cast<uint32_t>(hex_value(*p));
  }
  if (p == end_) return error("unterminated unicode escape");
  ++p;
  if (digits == 0) return error("empty unicode escape");
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return error("invalid unicode character escape");
  return value;
}

// Integers and floats as rustc reads them: `2.` is a float, but `2.e3`,
// `2..3` and `2.x` are an integer followed by `.`, so `x.0.1` gives the
// float `0.1` after the `.`.
Result<void> Lexer::lex_number(Lexed& tok) {
  const char* p = cur_ + 1;
  int base = 10;
  if (*cur_ == '0') {
    char c = at(p);
    base = c == 'b' ? 2 : c == 'o' ? 8 : c == 'x' ? 16 : 10;
    if (base != 10) ++p;
  }
  // Binary and octal literals take any decimal digit, which is then checked.
  const char* digits = p;
  while (p != end_ && (*p == '_' || (base == 16 ? is_hex_digit(*p) : is_digit(*p)))) ++p;
  if (base != 10 &&
      std::string_view(digits, p - digits).find_first_not_of('_') == std::string_view::npos)
    return error("no valid digits found for number");
  if (base < 10) {
    for (const char* d = digits; d != p; ++d)
      if (*d != '_' && *d - '0' >= base)
        return error("invalid digit for a base " + std::to_string(base) + " literal");
  }
  bool is_float = false;
  if (at(p) == '.' && at(p + 1) != '.' && !is_ident_start_at(p + 1)) {
    is_float = true;
    ++p;
    if (is_digit(at(p))) {
      while (p != end_ && (is_digit(*p) || *p == '_')) ++p;
      if (at(p) == 'e' || at(p) == 'E') VEXIL_TRY(lex_exponent(p));
    }
  } else if (base != 16 && (at(p) == 'e' || at(p) == 'E')) {
    is_float = true;
    VEXIL_TRY(lex_exponent(p));
  }
  if (is_float && base != 10)
    return error(std::string(base == 2   ? "binary"
                             : base == 8 ? "octal"
                                         : "hexadecimal") +
                 " float literal is not supported");
  return lex_suffixed(tok, p);
}

// `e`, a sign and digits, at `p`, which it advances past them.
Result<void> Lexer::lex_exponent(const char*& p) {
  ++p;
  if (at(p) == '+' || at(p) == '-') ++p;
  bool digits = false;
  for (; p != end_ && (is_digit(*p) || *p == '_'); ++p) digits |= *p != '_';
  if (!digits) return error("expected at least one digit in exponent");
  return {};
}

// Ends a literal at `p`, taking a suffix written right after it.
Result<void> Lexer::lex_suffixed(Lexed& tok, const char* p) {
  form_token(tok, Lexeme::Literal, is_ident_start_at(p) ? ident_end(p) : p);
  return {};
}

// `//` to the end of the line; `///` and `//!` are docs, `////` is not.
Result<void> Lexer::lex_line_comment(Lexed& tok) {
  const char* p = cur_ + 2;
  const char* line_end = std::find(p, end_, '\n');
  Lexeme kind = Lexeme::Trivia;
  if (at(p) == '!') kind = Lexeme::InnerDoc;
  if (at(p) == '/' && at(p + 1) != '/') kind = Lexeme::OuterDoc;
  if (kind == Lexeme::Trivia) {
    form_token(tok, kind, line_end);
    return {};
  }
  // A CRLF line ends before its CR, as the compiler normalises it away.
  const char* text_end = line_end != p + 1 && line_end[-1] == '\r' ? line_end - 1 : line_end;
  VEXIL_TRY(form_doc(tok, kind, std::string_view(p + 1, text_end - p - 1), line_end));
  tok.end = text_end;
  return {};
}

// `/* … */`, nested; `/** */` and `/*! */` are docs, `/**/` and `/***/` not.
Result<void> Lexer::lex_block_comment(Lexed& tok) {
  const char* p = cur_ + 2;
  Lexeme kind = Lexeme::Trivia;
  if (at(p) == '!') kind = Lexeme::InnerDoc;
  if (at(p) == '*' && at(p + 1) != '*' && at(p + 1) != '/') kind = Lexeme::OuterDoc;
  const char* text = kind == Lexeme::Trivia ? p : p + 1;
  for (int depth = 1; depth > 0;) {
    if (end_ - p < 2)
      return error(kind == Lexeme::Trivia ? "unterminated block comment"
                                          : "unterminated block doc-comment");
    if (p[0] == '/' && p[1] == '*') {
      ++depth;
      p += 2;
    } else if (p[0] == '*' && p[1] == '/') {
      --depth;
      p += 2;
    } else {
      ++p;
    }
  }
  if (kind == Lexeme::Trivia) {
    form_token(tok, kind, p);
    return {};
  }
  return form_doc(tok, kind, std::string_view(text, p - 2 - text), p);
}

// A doc comment ending at `end`; its text becomes a string literal, so it
// must be UTF-8.
Result<void> Lexer::form_doc(Lexed& tok, Lexeme kind, std::string_view text, const char* end) {
  for (const char* p = text.data(); p != text.data() + text.size();) {
    uint32_t cp;
    size_t len = decode_utf8(p, text.data() + text.size(), cp);
    if (len == 0) return error("invalid UTF-8 in source");
    p += len;
  }
  form_token(tok, kind, text.data(), text.data() + text.size());
  tok.end = end;
  cur_ = end;
  return {};
}

// ---- Trees ----

void Lexer::locate(Span span, const char* begin, const char* end) const {
  if (!ranges_) return;
  if (ranges_->size() <= span.a) ranges_->resize(span.a + 1);
  (*ranges_)[span.a] = {static_cast<uint32_t>(begin - source_),
                        static_cast<uint32_t>(end - source_)};
}

// The one place trees are numbered: origins count trees, spans tokens.
TokenTree Lexer::leaf(TokenKind kind) {
  TokenTree t;
  t.kind = kind;
  t.origin = next_origin_++;
  t.span = Span::input(next_span_++);
  locate(t.span, tree_begin_, tree_end_);
  return t;
}

// All three spans stand on the token that opens the group; `push_close`
// moves the closing one, and the end of the whole, to its delimiter.
TokenTree Lexer::group(Delimiter delimiter) {
  TokenTree t = leaf(TokenKind::Group);
  t.delimiter = delimiter;
  t.open = Span::input(next_span_++);
  t.close = Span::input(next_span_++);
  locate(t.open, tree_begin_, tree_end_);
  locate(t.close, tree_begin_, tree_end_);
  return t;
}

void Lexer::push_text(TokenStream& out, TokenKind kind, const Lexed& tok) {
  TokenTree t = leaf(kind);
  t.text = tok.text;
  t.raw = tok.raw;
  out.push_tree(t);
}

void Lexer::push_punct(TokenStream& out, char ch, Spacing spacing) {
  TokenTree t = leaf(TokenKind::Punct);
  t.ch = ch;
  t.spacing = spacing;
  out.push_tree(t);
}

// A doc comment is the attribute `#[doc = "text"]`, or `#![doc = "text"]`
// for an inner one, as the compiler hands it to a macro.
void Lexer::push_doc(TokenStream& out, const Lexed& doc) {
  bool inner = doc.kind == Lexeme::InnerDoc;
  push_punct(out, '#', inner ? Spacing::Joint : Spacing::Alone);
  if (inner) push_punct(out, '!', Spacing::Alone);
  out.push_tree(group(Delimiter::Bracket));
  TokenTree word = leaf(TokenKind::Ident);
  word.text = "doc";
  out.push_tree(word);
  push_punct(out, '=', Spacing::Alone);
  TokenTree text = leaf(TokenKind::Literal);
  std::string literal = string_literal(doc.text);
  text.text = literal;
  text.owned = true;  // the stream keeps a copy
  out.push_tree(text);
  out.close_group();
}

void Lexer::push_open(TokenStream& out, char ch) {
  Delimiter d = ch == '('   ? Delimiter::Parenthesis
                : ch == '[' ? Delimiter::Bracket
                            : Delimiter::Brace;
  out.push_tree(group(d));
}

Result<void> Lexer::push_close(TokenStream& out, char ch) {
  const TokenTree* innermost = out.innermost_open_group();
  if (!innermost) {
    Span here = Span::input(next_span_);  // the delimiter, which is lexed already
    locate(here, tree_begin_, tree_end_);
    return Error::at(here, std::string("unexpected closing delimiter: `") + ch + "`");
  }
  char closing = innermost->delimiter == Delimiter::Parenthesis ? ')'
                 : innermost->delimiter == Delimiter::Bracket   ? ']'
                                                                : '}';
  locate(innermost->close, tree_begin_, tree_end_);
  if (closing != ch)
    return error_at(innermost->close, std::string("mismatched closing delimiter: `") + ch + "`");
  if (ranges_) (*ranges_)[innermost->span.a].end = (*ranges_)[innermost->close.a].end;
  out.close_group();
  return {};
}

Result<TokenStream> Lexer::lex_all() {
  TokenStream out;
  for (Lexed tok;;) {
    VEXIL_TRY(next(tok));
    tree_begin_ = tok.begin;
    tree_end_ = tok.end;
    switch (tok.kind) {
      case Lexeme::End:
        if (const TokenTree* innermost = out.innermost_open_group())
          return error_at(innermost->open, "this file contains an unclosed delimiter");
        return out;
      case Lexeme::Trivia:  // skipped by `next`
        break;
      case Lexeme::Ident:
        push_text(out, TokenKind::Ident, tok);
        break;
      case Lexeme::Lifetime:
        tree_end_ = tok.begin + 1;
        push_punct(out, '\'', Spacing::Joint);
        tree_begin_ = tree_end_;
        tree_end_ = tok.end;
        push_text(out, TokenKind::Ident, tok);
        break;
      case Lexeme::Punct:
        push_punct(out, tok.ch, tok.spacing);
        break;
      case Lexeme::Literal:
        push_text(out, TokenKind::Literal, tok);
        break;
      case Lexeme::Open:
        push_open(out, tok.ch);
        break;
      case Lexeme::Close:
        VEXIL_TRY(push_close(out, tok.ch));
        break;
      case Lexeme::OuterDoc:
      case Lexeme::InnerDoc:
        push_doc(out, tok);
        break;
    }
  }
}

}  // namespace

Result<TokenStream> lex(std::string_view source) { return Lexer(source, nullptr).lex_all(); }

Result<TokenStream> lex_with_ranges(std::string_view source, std::vector<SourceRange>& ranges) {
  ranges.clear();
  ranges.emplace_back();  // span 0, the call site, is nowhere in the source
  return Lexer(source, &ranges).lex_all();
}

}  // namespace vexil
