#include "platform/literal.h"

namespace vexil {
namespace {

// The codepoint of a text-direction control at the start of `rest`
// (U+202A to U+202E, U+2066 to U+2069), or 0. The compiler denies these
// unescaped in a literal, as they make source read other than it runs.
uint32_t direction_control_at(std::string_view rest) {
  if (rest.size() < 3 || rest[0] != '\xe2') return 0;
  unsigned char mid = static_cast<unsigned char>(rest[1]),
                last = static_cast<unsigned char>(rest[2]);
  if (mid == 0x80 && last >= 0xaa && last <= 0xae) return 0x2000 + (last - 0x80);
  if (mid == 0x81 && last >= 0xa6 && last <= 0xa9) return 0x2040 + (last - 0x80);
  return 0;
}

// A byte `string_literal` escapes (a control, `"`, `\`) or may (0xe2 leads
// a direction control).
bool may_escape(unsigned char u) {
  return u < 0x20 || u == 0x7f || u == '"' || u == '\\' || u == 0xe2;
}

}  // namespace

bool writes_as_is(std::string_view value) {
  const char* end = value.data() + value.size();
  for (const char* at = value.data(); at < end; ++at)
    if (may_escape(static_cast<unsigned char>(*at))) return false;
  return true;
}

std::string string_literal(std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  for (size_t i = 0; i < value.size(); ++i) {
    // Most text needs no escape: copied a run at a time, up to a byte that
    // may.
    size_t run = i;
    while (run < value.size() && !may_escape(static_cast<unsigned char>(value[run]))) ++run;
    if (run > i) out.append(value.data() + i, run - i);
    if (run == value.size()) break;
    i = run;
    char c = value[i];
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (u < 0x20 || u == 0x7f) {
          out += "\\x";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else if (uint32_t control = direction_control_at(value.substr(i))) {
          out += "\\u{";
          for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(control >> shift) & 15];
          out += '}';
          i += 2;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

Literal Literal::unsuffixed(uint64_t value, Span span) { return {std::to_string(value), span}; }

Literal Literal::string(std::string_view value, Span span) { return {string_literal(value), span}; }

}  // namespace vexil
