#include "platform/syntax/lit.h"

#include <algorithm>
#include <utility>

namespace vexil::syntax {
namespace {

// What a quoted literal may hold, and so which escapes it allows.
enum class Text { Str, Bytes, CStr };

// A quoted literal's contents and what follows its closing quote.
struct Quoted {
  std::string_view body;
  std::string_view suffix;
};

// `text` starts at the opening quote.
Quoted split_escaped(std::string_view text) {
  char quote = text[0];
  size_t i = 1;
  while (i < text.size() && text[i] != quote) i += text[i] == '\\' ? 2 : 1;
  return {text.substr(1, i - 1), text.substr(std::min(i + 1, text.size()))};
}

// `text` starts at the `#`s or the quote after `r`.
Quoted split_raw(std::string_view text) {
  size_t hashes = text.find('"');
  std::string close = "\"" + std::string(hashes, '#');
  size_t end = text.find(close, hashes + 1);
  if (end == std::string_view::npos) end = text.size();
  return {text.substr(hashes + 1, end - hashes - 1),
          text.substr(std::min(end + close.size(), text.size()))};
}

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

void push_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// The code point that starts `s` (valid UTF-8, as the lexer checked), and
// its length in bytes.
std::pair<char32_t, size_t> first_utf8(std::string_view s) {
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

  Result<std::string> run(std::string_view body) {
    std::string out;
    for (size_t i = 0; i < body.size();) {
      // Raw text has no escapes, but a byte string is still ASCII and a C
      // string still has no NUL.
      if (raw_ || body[i] != '\\') {
        if (text_ == Text::Bytes && static_cast<unsigned char>(body[i]) >= 0x80)
          return fail("non-ASCII character in byte literal");
        out += body[i++];
        continue;
      }
      VEXIL_TRY(escape(body, i, out));
    }
    if (text_ == Text::CStr && out.find('\0') != std::string::npos)
      return fail("null characters in C string literals are not supported");
    return out;
  }

 private:
  Error fail(std::string message) const { return Error::at(token_.span, std::move(message)); }

  // `body[at]` is a backslash; decodes the escape and moves past it.
  Result<void> escape(std::string_view body, size_t& at, std::string& out) {
    char kind = at + 1 < body.size() ? body[at + 1] : '\0';
    at += 2;
    switch (kind) {
      case 'n':
        out += '\n';
        return {};
      case 'r':
        out += '\r';
        return {};
      case 't':
        out += '\t';
        return {};
      case '\\':
        out += '\\';
        return {};
      case '0':
        out += '\0';
        return {};
      case '\'':
        out += '\'';
        return {};
      case '"':
        out += '"';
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

  Result<void> hex_escape(std::string_view body, size_t& at, std::string& out) {
    int high = at < body.size() ? hex_digit(body[at]) : -1;
    int low = at + 1 < body.size() ? hex_digit(body[at + 1]) : -1;
    if (high < 0 || low < 0) return fail("invalid hex escape");
    int value = high * 16 + low;
    if (text_ == Text::Str && value > 0x7f) return fail("out of range hex escape");
    out += static_cast<char>(value);
    at += 2;
    return {};
  }

  Result<void> unicode_escape(std::string_view body, size_t& at, std::string& out) {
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
    push_utf8(out, value);
    return {};
  }

  const TokenTree& token_;
  Text text_;
  bool raw_;
};

bool is_decimal(char ch) { return ch >= '0' && ch <= '9'; }

// Takes digits allowed by `base` and underscores from `s` at `at`.
void take_digits(std::string_view s, size_t& at, uint32_t base, std::string& digits) {
  for (; at < s.size(); ++at) {
    char ch = s[at];
    if (ch == '_') continue;
    if (base == 16 ? hex_digit(ch) < 0 : !is_decimal(ch)) break;
    digits += ch;
  }
}

}  // namespace

Result<Lit> Lit::decode_quoted(const TokenTree& token) {
  std::string_view s = token.text;
  Text text = s[0] == 'b' ? Text::Bytes : s[0] == 'c' ? Text::CStr : Text::Str;
  size_t prefix = text == Text::Str ? 0 : 1;
  bool raw = s[prefix] == 'r';
  Quoted q = raw ? split_raw(s.substr(prefix + 1)) : split_escaped(s.substr(prefix));
  Result<std::string> value = Unescaper(token, text, raw).run(q.body);
  if (!value.ok()) return std::move(value.error());
  if (raw || s[prefix] == '"') {
    switch (text) {
      case Text::Str: {
        LitStr lit;
        lit.token = &token;
        lit.suffix = q.suffix;
        lit.value_ = std::move(*value);
        return Lit(std::move(lit));
      }
      case Text::Bytes: {
        LitByteStr lit;
        lit.token = &token;
        lit.suffix = q.suffix;
        lit.value_ = std::move(*value);
        return Lit(std::move(lit));
      }
      case Text::CStr: {
        LitCStr lit;
        lit.token = &token;
        lit.suffix = q.suffix;
        lit.value_ = std::move(*value);
        return Lit(std::move(lit));
      }
    }
  }
  if (value->empty()) return Error::at(token.span, "empty character literal");
  if (text == Text::Bytes) {
    if (value->size() != 1) return Error::at(token.span, "byte literal must be one byte");
    LitByte lit;
    lit.token = &token;
    lit.suffix = q.suffix;
    lit.value_ = static_cast<uint8_t>((*value)[0]);
    return Lit(std::move(lit));
  }
  auto [cp, len] = first_utf8(*value);
  if (len != value->size())
    return Error::at(token.span, "character literal may only contain one codepoint");
  LitChar lit;
  lit.token = &token;
  lit.suffix = q.suffix;
  lit.value_ = cp;
  return Lit(std::move(lit));
}

namespace {

// An integer or float literal: `1_000u32`, `0xff`, `1.5e-3f64`, `2f32`.
Lit decode_number(const TokenTree& token, const TokenTree* minus) {
  std::string_view s = token.text;
  uint32_t base = 10;
  size_t at = 0;
  if (s.size() >= 2 && s[0] == '0') {
    base = s[1] == 'x' ? 16 : s[1] == 'o' ? 8 : s[1] == 'b' ? 2 : 10;
    if (base != 10) at = 2;
  }
  std::string digits;
  take_digits(s, at, base, digits);
  bool is_float = false;
  if (base == 10 && at < s.size() && s[at] == '.') {
    is_float = true;
    digits += s[at++];
    take_digits(s, at, base, digits);
  }
  if (base == 10 && at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    size_t exp = at + 1;
    std::string exponent(1, s[at]);
    if (exp < s.size() && (s[exp] == '+' || s[exp] == '-')) exponent += s[exp++];
    size_t sign_end = exponent.size();
    take_digits(s, exp, base, exponent);
    if (exponent.size() > sign_end) {  // else `e` starts the suffix
      is_float = true;
      digits += exponent;
      at = exp;
    }
  }
  std::string_view suffix = s.substr(at);
  // Rust reads an integer with a float suffix as a float.
  if (base == 10 && (suffix == "f32" || suffix == "f64")) is_float = true;
  if (is_float) {
    LitFloat lit;
    lit.minus = minus;
    lit.token = &token;
    lit.digits = std::move(digits);
    lit.suffix = suffix;
    return lit;
  }
  LitInt lit;
  lit.minus = minus;
  lit.token = &token;
  lit.digits = std::move(digits);
  lit.base = base;
  lit.suffix = suffix;
  return lit;
}

bool is_string_text(std::string_view text) {
  return text[0] == '"' ||
         (text[0] == 'r' && text.size() > 1 && (text[1] == '"' || text[1] == '#'));
}

bool is_number(const TokenTree* t) {
  return t && t->kind == TokenKind::Literal && is_decimal(t->text[0]);
}

}  // namespace

Result<u128> LitInt::value_up_to(u128 max) const {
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
  return value;
}

Result<uint32_t> LitInt::to_u32() const {
  Result<u128> v = value_up_to(UINT32_MAX);
  if (!v.ok()) return std::move(v.error());
  return static_cast<uint32_t>(*v);
}

Result<uint64_t> LitInt::to_u64() const {
  Result<u128> v = value_up_to(UINT64_MAX);
  if (!v.ok()) return std::move(v.error());
  return static_cast<uint64_t>(*v);
}

Result<u128> LitInt::to_u128() const { return value_up_to(~u128(0)); }

bool LitStr::peek(const Cursor& c) {
  const TokenTree* t = c.peek();
  if (t && t->is_group(Delimiter::None)) {
    TokenRange inside = TokenRange::inside(*t);
    if (inside.empty() || inside.begin->next() != inside.end) return false;
    t = inside.begin;
  }
  return t && t->kind == TokenKind::Literal && is_string_text(t->text);
}

Result<LitStr> LitStr::parse(Cursor& c) {
  if (!peek(c)) return error_at(c, "expected string literal");
  Result<Lit> lit = Lit::parse(c);
  if (!lit.ok()) return std::move(lit.error());
  return std::get<LitStr>(std::move(*lit));
}

bool Lit::peek(const Cursor& c) {
  const TokenTree* t = c.peek();
  if (t && t->is_group(Delimiter::None)) return peek(Cursor::inside(*t));
  return t && (t->kind == TokenKind::Literal || t->is_word("true") || t->is_word("false") ||
               (t->is_punct('-') && is_number(c.peek(1))));
}

Result<Lit> Lit::parse(Cursor& c) {
  const TokenTree* start = c.position();
  Result<Lit> lit = read(c);
  if (lit.ok()) std::visit([&](auto& node) { node.tokens = c.since(start); }, *lit);
  return lit;
}

Result<Lit> Lit::read(Cursor& c) {
  if (const TokenTree* group = peek_invisible_group(c)) {
    c.bump();
    return parse_all(Cursor::inside(*group), &Lit::parse);
  }
  if (c.peek_word("true") || c.peek_word("false")) {
    LitBool lit;
    lit.token = c.bump();
    return Lit(lit);
  }
  const TokenTree* minus = is_number(c.peek(1)) ? optional_punct(c, '-') : nullptr;
  const TokenTree* t = c.peek();
  if (!t || t->kind != TokenKind::Literal) return error_at(c, "expected literal");
  c.bump();
  if (is_decimal(t->text[0])) return decode_number(*t, minus);
  return decode_quoted(*t);
}

TokenRange Lit::tokens() const {
  return std::visit([](const auto& node) { return node.tokens; }, *this);
}

}  // namespace vexil::syntax
