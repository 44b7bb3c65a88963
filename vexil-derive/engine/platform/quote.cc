#include "platform/quote.h"

namespace vexil {

namespace {

using detail::OpKind;
using detail::TemplateOp;

/// Marks ops expanded outside a repetition.
constexpr size_t kNoElement = SIZE_MAX;

/// One expansion of a template: its holes resolved to their bindings.
class Expansion {
 public:
  Expansion(TokenStream& out, Span span, TemplateRef code, std::initializer_list<Binding> bindings)
      : out_(out), span_(span), code_(code) {
    bind(bindings);
  }

  /// Expands ops [begin, end); holes print element `element` of their
  /// ranges, or their whole values for `kNoElement`.
  void run(size_t begin, size_t end, size_t element) {
    for (size_t i = begin; i < end; ++i) {
      const TemplateOp& op = code_.ops[i];
      switch (op.kind) {
        case OpKind::Ident:
          out_.push_ident(text(op), span_);
          break;
        case OpKind::RawIdent:
          out_.push_ident(text(op), span_, true);
          break;
        case OpKind::Punct:
          out_.push_punct(op.ch, op.spacing, span_);
          break;
        case OpKind::Literal:
          out_.push_literal(text(op), span_);
          break;
        case OpKind::Open:
          out_.open_group(op.delimiter, span_);
          break;
        case OpKind::Close:
          out_.close_group();
          break;
        case OpKind::Hole:
          interpolate(*slots_[op.pos], element);
          break;
        case OpKind::Repeat:
          repeat(i + 1, op.pos, op.ch);
          i = op.pos - 1;
          break;
      }
    }
  }

 private:
  std::string_view text(const TemplateOp& op) const { return {code_.text + op.pos, op.len}; }

  void bind(std::initializer_list<Binding> bindings) {
    [[maybe_unused]] size_t bound = 0;
    for (size_t slot = 0; slot < code_.hole_count; ++slot) {
      std::string_view name(code_.text + code_.holes[slot].pos, code_.holes[slot].len);
      for (const Binding& binding : bindings) {
        if (binding.name() != name) continue;
        assert(!slots_[slot] && "a hole is bound twice");
        slots_[slot] = &binding;
        ++bound;
      }
      assert(slots_[slot] && "a hole has no binding");
    }
    assert(bound == bindings.size() && "a binding names no hole");
  }

  void interpolate(const Binding& binding, size_t element) {
    if (element == kNoElement) {
      binding.interpolate(out_);
    } else {
      binding.interpolate_element(element, out_);
    }
  }

  void repeat(size_t begin, size_t end, char separator) {
    size_t count = repetitions(begin, end);
    for (size_t element = 0; element < count; ++element) {
      if (element > 0 && separator) out_.push_punct(separator, Spacing::Alone, span_);
      run(begin, end, element);
    }
  }

  /// The common length of the ranges bound to the holes in [begin, end).
  size_t repetitions(size_t begin, size_t end) const {
    size_t count = kNoElement;
    for (size_t i = begin; i < end; ++i) {
      if (code_.ops[i].kind != OpKind::Hole) continue;
      const Binding& binding = *slots_[code_.ops[i].pos];
      assert(binding.is_range() &&
             "a value that is not a range is bound to a hole in a repetition");
      assert((count == kNoElement || count == binding.size()) &&
             "ranges in one repetition differ in length");
      count = binding.size();
    }
    return count;
  }

  TokenStream& out_;
  Span span_;
  TemplateRef code_;
  const Binding* slots_[detail::kMaxHoles] = {};
};

}  // namespace

void quote(TokenStream& out, Span span, TemplateRef code, std::initializer_list<Binding> bindings) {
  out.reserve_more(code.op_count);
  Expansion(out, span, code, bindings).run(0, code.op_count, kNoElement);
}

}  // namespace vexil
