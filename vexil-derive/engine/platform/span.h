// Spans name source locations by index into the bridge's table; the engine
// never sees a location itself.
#ifndef VEXIL_PLATFORM_SPAN_H_
#define VEXIL_PLATFORM_SPAN_H_

#include <cstdint>

namespace vexil {

enum class SpanOp : uint8_t {
  Input,       // input span `a` (0 is the call site)
  ResolvedAt,  // location of `a`, name resolution of `b`
  Join,        // `a` joined with `b`
};

/// A span handed over by the bridge, or one derived from two of them.
/// Derived spans are resolved on the Rust side, so a span is a plain value.
struct Span {
  uint32_t a = 0;
  uint32_t b = 0;
  SpanOp op = SpanOp::Input;

  static constexpr Span call_site() { return {}; }
  static constexpr Span input(uint32_t index) { return {index, 0, SpanOp::Input}; }
  /// Keeps `loc`'s location and resolves names as `res` does.
  static constexpr Span resolved_at(Span loc, Span res) {
    return {loc.a, res.a, SpanOp::ResolvedAt};
  }
  /// At `loc` in messages, resolving names as call-site code does: for
  /// generated code that mentions `self` or its own locals but points at
  /// the user's tokens, which may come from a macro with other hygiene.
  static constexpr Span call_site_at(Span loc) {
    return loc == call_site() ? loc : resolved_at(loc, call_site());
  }
  static constexpr Span joined(Span first, Span last) { return {first.a, last.a, SpanOp::Join}; }

  friend constexpr bool operator==(Span x, Span y) {
    return x.a == y.a && x.b == y.b && x.op == y.op;
  }
};

}  // namespace vexil

#endif  // VEXIL_PLATFORM_SPAN_H_
