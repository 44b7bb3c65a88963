// A located error and the result of a fallible step. Nothing throws: every
// step returns its value or one error, and callers pass the error up.
#ifndef VEXIL_PLATFORM_ERROR_H_
#define VEXIL_PLATFORM_ERROR_H_

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/token.h"

namespace vexil {

class Error {
 public:
  /// An error at one token.
  static Error at(Span span, std::string message) { return Error(span, span, std::move(message)); }
  /// An error over a node: its first to its last token; the call site when
  /// the node has no tokens.
  static Error spanning(TokenRange node, std::string message);

  const std::string& message() const { return message_; }
  Span start() const { return start_; }
  Span end() const { return end_; }

  /// `::core::compile_error! { "message" }`, with the path and `!` at the
  /// start span and the braces and literal at the end span, so the compiler
  /// underlines the whole range.
  TokenStream to_compile_error() const;

 private:
  Error(Span start, Span end, std::string message)
      : message_(std::move(message)), start_(start), end_(end) {}
  std::string message_;
  Span start_, end_;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& operator*() { return std::get<0>(v_); }
  const T& operator*() const { return std::get<0>(v_); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  Error& error() { return std::get<1>(v_); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  Error& error() { return *error_; }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

}  // namespace vexil

// Returns the error of a failed step from the enclosing function.
#define VEXIL_TRY(expr)                                                                   \
  do {                                                                                    \
    if (auto vexil_try_ = (expr); !vexil_try_.ok()) return std::move(vexil_try_.error()); \
  } while (0)

#endif  // VEXIL_PLATFORM_ERROR_H_
