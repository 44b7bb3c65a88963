#include "platform/syntax/lit.h"

#include <string>

#include "platform/syntax/steps.h"

namespace vexil::syntax {
namespace {

// What a quoted literal may hold, and so which escapes it allows.
enum class Text { Str, Bytes, CStr };

// A quoted literal's contents and what follows its closing quote.
struct Quoted {
  std::string_view body;
  std::string_view suffix;
};

// `text` starts at the opening quote. Scanned through a pointer: unoptimized,
// each `operator[]` of a view is a call, and this sees every character.
Quoted split_escaped(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
  char quote = p[0];
  size_t i = 1;
  while (i < n && p[i] != quote) i += p[i] == '\\' ? 2 : 1;
  size_t end = i < n ? i : n;
  size_t after = i + 1 < n ? i + 1 : n;
  return {std::string_view(p + 1, end - 1), std::string_view(p + after, n - after)};
}

// `text` starts at the `#`s or the quote after `r`; the body ends at the
// first quote followed by as many `#`s.
Quoted split_raw(std::string_view text) {
  size_t hashes = text.find('"');
  size_t end = hashes + 1;
  for (;; ++end) {
    end = text.find('"', end);
    if (end == std::string_view::npos) return {text.substr(hashes + 1), {}};
    size_t n = 0;
    while (n < hashes && end + 1 + n < text.size() && text[end + 1 + n] == '#') ++n;
    if (n == hashes) break;
  }
  return {text.substr(hashes + 1, end - hashes - 1), text.substr(end + 1 + hashes)};
}

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Decoded text, written where the arena gave room for at least as many
// bytes as the source has: no escape decodes to more than it is written in.
struct Buffer {
  char* data;
  size_t size;

  void push(char ch) { data[size++] = ch; }
  void push_utf8(char32_t cp) {
    if (cp < 0x80) {
      push(static_cast<char>(cp));
    } else if (cp < 0x800) {
      push(static_cast<char>(0xc0 | (cp >> 6)));
      push(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
      push(static_cast<char>(0xe0 | (cp >> 12)));
      push(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
      push(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
      push(static_cast<char>(0xf0 | (cp >> 18)));
      push(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
      push(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
      push(static_cast<char>(0x80 | (cp & 0x3f)));
    }
  }
};

struct CodePoint {
  char32_t value;
  size_t length;  // in bytes
};

// The code point that starts `s` (valid UTF-8, as the lexer checked).
CodePoint first_utf8(std::string_view s) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(0);
  size_t len = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
  char32_t cp = len == 1 ? lead : lead & (0x3f >> (len - 1));
  for (size_t i = 1; i < len && i < s.size(); ++i) cp = (cp << 6) | (byte(i) & 0x3f);
  return {cp, len};
}

// Decodes the escapes of one quoted literal; errors point at the literal.
class Unescaper {
 public:
  Unescaper(const TokenTree& token, Text text, bool raw) : token_(token), text_(text), raw_(raw) {}

  // The body itself when it has no escapes, which is the common case;
  // otherwise its decoded text, kept in `arena`.
  Result<void> run(std::string_view body, Arena& arena, std::string_view& out) {
    if (raw_ || body.find('\\') == std::string_view::npos) {
      // Raw text has no escapes, but a byte string is still ASCII and a C
      // string still has no NUL.
      if (text_ == Text::Bytes)
        for (char ch : body)
          if (static_cast<unsigned char>(ch) >= 0x80)
            return fail("non-ASCII character in byte literal");
      if (text_ == Text::CStr) VEXIL_TRY(check_nul(body));
      out = body;
      return {};
    }
    Buffer decoded{arena.allocate_array<char>(body.size()), 0};
    for (size_t i = 0; i < body.size();) {
      if (body[i] != '\\') {
        if (text_ == Text::Bytes && static_cast<unsigned char>(body[i]) >= 0x80)
          return fail("non-ASCII character in byte literal");
        decoded.push(body[i++]);
        continue;
      }
      VEXIL_TRY(escape(body, i, decoded));
    }
    std::string_view value(decoded.data, decoded.size);
    VEXIL_TRY(check_nul(value));
    out = value;
    return {};
  }

 private:
  Error fail(std::string message) const { return Error::at(token_.span, std::move(message)); }

  Result<void> check_nul(std::string_view value) const {
    if (text_ == Text::CStr && value.find('\0') != std::string_view::npos)
      return fail("null characters in C string literals are not supported");
    return {};
  }

  // `body[at]` is a backslash; decodes the escape and moves past it.
  Result<void> escape(std::string_view body, size_t& at, Buffer& out) {
    char kind = at + 1 < body.size() ? body[at + 1] : '\0';
    at += 2;
    switch (kind) {
      case 'n':
        out.push('\n');
        return {};
      case 'r':
        out.push('\r');
        return {};
      case 't':
        out.push('\t');
        return {};
      case '\\':
        out.push('\\');
        return {};
      case '0':
        out.push('\0');
        return {};
      case '\'':
        out.push('\'');
        return {};
      case '"':
        out.push('"');
        return {};
      case 'x':
        return hex_escape(body, at, out);
      case 'u':
        return unicode_escape(body, at, out);
      case '\n':
        // A line continuation: the line break and the next line's indent go.
        while (at < body.size() &&
               (body[at] == ' ' || body[at] == '\t' || body[at] == '\n' || body[at] == '\r'))
          ++at;
        return {};
      default:
        return fail("unknown character escape");
    }
  }

  Result<void> hex_escape(std::string_view body, size_t& at, Buffer& out) {
    int high = at < body.size() ? hex_digit(body[at]) : -1;
    int low = at + 1 < body.size() ? hex_digit(body[at + 1]) : -1;
    if (high < 0 || low < 0) return fail("invalid hex escape");
    int value = high * 16 + low;
    if (text_ == Text::Str && value > 0x7f) return fail("out of range hex escape");
    out.push(static_cast<char>(value));
    at += 2;
    return {};
  }

  Result<void> unicode_escape(std::string_view body, size_t& at, Buffer& out) {
    if (text_ == Text::Bytes) return fail("unicode escape in byte string");
    if (at >= body.size() || body[at] != '{') return fail("invalid unicode escape");
    char32_t value = 0;
    size_t digits = 0;
    for (++at; at < body.size() && body[at] != '}'; ++at) {
      if (body[at] == '_' && digits > 0) continue;
      int d = hex_digit(body[at]);
      if (d < 0 || ++digits > 6) return fail("invalid unicode escape");
      value = value * 16 + static_cast<char32_t>(d);
    }
    if (at >= body.size() || digits == 0) return fail("invalid unicode escape");
    ++at;  // `}`
    if (value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
      return fail("invalid unicode character escape");
    out.push_utf8(value);
    return {};
  }

  const TokenTree& token_;
  Text text_;
  bool raw_;
};

bool is_decimal(char ch) { return ch >= '0' && ch <= '9'; }

// Moves `at` past the digits allowed by `base` and underscores in `s`.
void skip_digits(std::string_view s, size_t& at, uint32_t base) {
  for (; at < s.size(); ++at) {
    char ch = s[at];
    if (ch != '_' && (base == 16 ? hex_digit(ch) < 0 : !is_decimal(ch))) break;
  }
}

// `text` without underscores: itself when it has none.
std::string_view without_underscores(std::string_view text, Arena& arena) {
  if (text.find('_') == std::string_view::npos) return text;
  Buffer out{arena.allocate_array<char>(text.size()), 0};
  for (char ch : text)
    if (ch != '_') out.push(ch);
  return {out.data, out.size};
}

// Sets what every literal has.
void set_token(Lit& lit, const TokenTree& token, std::string_view suffix) {
  lit.token = &token;
  lit.suffix = suffix;
}

Result<void> decode_quoted(const TokenTree& token, Arena& arena, Lit*& out) {
  std::string_view s = token.text;
  const char* p = s.data();
  Text text = p[0] == 'b' ? Text::Bytes : p[0] == 'c' ? Text::CStr : Text::Str;
  size_t prefix = text == Text::Str ? 0 : 1;
  bool raw = p[prefix] == 'r';
  std::string_view rest(p + prefix + raw, s.size() - prefix - raw);
  Quoted q = raw ? split_raw(rest) : split_escaped(rest);
  std::string_view value;
  VEXIL_TRY(Unescaper(token, text, raw).run(q.body, arena, value));
  if (raw || p[prefix] == '"') {
    switch (text) {
      case Text::Str: {
        auto* lit = make_node<LitStr>(arena);
        set_token(*lit, token, q.suffix);
        lit->value = value;
        out = lit;
        return {};
      }
      case Text::Bytes: {
        auto* lit = make_node<LitByteStr>(arena);
        set_token(*lit, token, q.suffix);
        lit->value = value;
        out = lit;
        return {};
      }
      case Text::CStr: {
        auto* lit = make_node<LitCStr>(arena);
        set_token(*lit, token, q.suffix);
        lit->value = value;
        out = lit;
        return {};
      }
    }
  }
  if (value.empty()) return Error::at(token.span, "empty character literal");
  if (text == Text::Bytes) {
    if (value.size() != 1) return Error::at(token.span, "byte literal must be one byte");
    auto* lit = make_node<LitByte>(arena);
    set_token(*lit, token, q.suffix);
    lit->value = static_cast<uint8_t>(value[0]);
    out = lit;
    return {};
  }
  CodePoint cp = first_utf8(value);
  if (cp.length != value.size())
    return Error::at(token.span, "character literal may only contain one codepoint");
  auto* lit = make_node<LitChar>(arena);
  set_token(*lit, token, q.suffix);
  lit->value = cp.value;
  out = lit;
  return {};
}

// An integer or float literal: `1_000u32`, `0xff`, `1.5e-3f64`, `2f32`.
Lit* decode_number(const TokenTree& token, const TokenTree* minus, Arena& arena) {
  std::string_view s = token.text;
  uint32_t base = 10;
  size_t start = 0;
  if (s.size() >= 2 && s[0] == '0') {
    base = s[1] == 'x' ? 16 : s[1] == 'o' ? 8 : s[1] == 'b' ? 2 : 10;
    if (base != 10) start = 2;
  }
  size_t at = start;
  skip_digits(s, at, base);
  bool is_float = false;
  if (base == 10 && at < s.size() && s[at] == '.') {
    is_float = true;
    skip_digits(s, ++at, base);
  }
  if (base == 10 && at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    size_t exp = at + 1;
    if (exp < s.size() && (s[exp] == '+' || s[exp] == '-')) ++exp;
    size_t exp_digits = exp;
    skip_digits(s, exp, base);
    bool has_digit = false;
    for (size_t i = exp_digits; i < exp; ++i) has_digit = has_digit || s[i] != '_';
    if (has_digit) {  // else `e` starts the suffix
      is_float = true;
      at = exp;
    }
  }
  std::string_view digits = without_underscores(s.substr(start, at - start), arena);
  std::string_view suffix = s.substr(at);
  // Rust reads an integer with a float suffix as a float.
  if (base == 10 && (suffix == "f32" || suffix == "f64")) is_float = true;
  if (is_float) {
    auto* lit = make_node<LitFloat>(arena);
    set_token(*lit, token, suffix);
    lit->minus = minus;
    lit->digits = digits;
    return lit;
  }
  auto* lit = make_node<LitInt>(arena);
  set_token(*lit, token, suffix);
  lit->minus = minus;
  lit->digits = digits;
  lit->base = base;
  return lit;
}

// Whether a literal's text has a form the decoders know: a number, or a
// quote after the prefixes `b`, `c` and `r` (with a raw literal's `#`s).
// The compiler hands over nothing else, but the C interface may.
bool has_literal_form(std::string_view s) {
  size_t n = s.size();
  if (n == 0) return false;
  const char* p = s.data();
  if (is_decimal(p[0])) return true;
  size_t at = p[0] == 'b' || p[0] == 'c' ? 1 : 0;
  if (at < n && p[at] == 'r') {
    size_t quote = at + 1;
    while (quote < n && p[quote] == '#') ++quote;
    return quote < n && p[quote] == '"';
  }
  return at < n && (p[at] == '"' || (p[at] == '\'' && p[0] != 'c'));
}

bool is_string_text(std::string_view text) {
  return has_literal_form(text) && (text[0] == '"' || text[0] == 'r');
}

bool is_number(const TokenTree* t) {
  return t && t->kind == TokenKind::Literal && !t->text.empty() && is_decimal(t->text[0]);
}

Result<void> read_lit_tokens(Cursor& c, Arena& arena, Lit*& out);

// The literal without its tokens, which `read_lit_tokens` sets.
Result<void> read_lit_value(Cursor& c, Arena& arena, Lit*& out) {
  const TokenTree* t = c.peek();
  if (t && t->is_group(Delimiter::None)) {
    c.bump();
    Cursor inside = Cursor::inside(*t);
    VEXIL_TRY(read_lit_tokens(inside, arena, out));
    return expect_end(inside);
  }
  if (is_word_at(t, "true") || is_word_at(t, "false")) {
    auto* lit = make_node<LitBool>(arena);
    set_token(*lit, *c.bump(), {});
    out = lit;
    return {};
  }
  const TokenTree* minus = nullptr;
  if (is_punct_at(t, '-') && is_number(c.peek(1))) {
    minus = c.bump();
    t = c.peek();
  }
  if (!t || t->kind != TokenKind::Literal || !has_literal_form(t->text))
    return error_at(c, "expected literal");
  c.bump();
  if (!is_decimal(t->text.data()[0])) return decode_quoted(*t, arena, out);
  out = decode_number(*t, minus, arena);
  return {};
}

Result<void> read_lit_tokens(Cursor& c, Arena& arena, Lit*& out) {
  const TokenTree* start = c.position();
  VEXIL_TRY(read_lit_value(c, arena, out));
  out->tokens = c.since(start);
  return {};
}

}  // namespace

Result<void> LitInt::value_up_to(u128 max, u128& out) const {
  if (digits.empty()) return Error::at(span(), "cannot parse integer from empty string");
  if (minus) return Error::at(span(), "invalid digit found in string");
  u128 value = 0;
  for (char ch : digits) {
    int d = hex_digit(ch);
    if (d < 0 || static_cast<uint32_t>(d) >= base)
      return Error::at(span(), "invalid digit found in string");
    if (value > (max - static_cast<u128>(d)) / base)
      return Error::at(span(), "number too large to fit in target type");
    value = value * base + static_cast<u128>(d);
  }
  out = value;
  return {};
}

Result<uint32_t> LitInt::to_u32() const {
  u128 value = 0;
  VEXIL_TRY(value_up_to(UINT32_MAX, value));
  return static_cast<uint32_t>(value);
}

Result<uint64_t> LitInt::to_u64() const {
  u128 value = 0;
  VEXIL_TRY(value_up_to(UINT64_MAX, value));
  return static_cast<uint64_t>(value);
}

Result<u128> LitInt::to_u128() const {
  u128 value = 0;
  VEXIL_TRY(value_up_to(~u128(0), value));
  return value;
}

bool LitStr::peek(const Cursor& c) {
  const TokenTree* t = c.peek();
  if (t && t->is_group(Delimiter::None)) {
    TokenRange inside = TokenRange::inside(*t);
    if (inside.empty() || inside.begin->next() != inside.end) return false;
    t = inside.begin;
  }
  return t && t->kind == TokenKind::Literal && is_string_text(t->text);
}

Result<const LitStr*> LitStr::parse(Cursor& c, Arena& arena) {
  if (!peek(c)) return error_at(c, "expected string literal");
  const Lit* lit = nullptr;
  VEXIL_TRY(Lit::read(c, arena, lit));
  return lit->as<LitStr>();
}

bool Lit::peek(const Cursor& c) {
  const TokenTree* t = c.peek();
  if (t && t->is_group(Delimiter::None)) return peek(Cursor::inside(*t));
  return t && (t->kind == TokenKind::Literal || t->is_word("true") || t->is_word("false") ||
               (t->is_punct('-') && is_number(c.peek(1))));
}

Result<void> Lit::read(Cursor& c, Arena& arena, const Lit*& out) {
  Lit* lit = nullptr;
  VEXIL_TRY(read_lit_tokens(c, arena, lit));
  out = lit;
  return {};
}

Result<const Lit*> Lit::parse(Cursor& c, Arena& arena) {
  const Lit* lit = nullptr;
  VEXIL_TRY(read(c, arena, lit));
  return lit;
}

}  // namespace vexil::syntax
