// A located error and the result of a fallible step. Nothing throws: every
// step returns its value or one error, and callers pass the error up.
#ifndef VEXIL_PLATFORM_ERROR_H_
#define VEXIL_PLATFORM_ERROR_H_

#include <cassert>
#include <new>  // placement new, to switch a result's alternative
#include <string>
#include <utility>

#include "platform/token.h"

namespace vexil {

namespace detail {

/// An error's message behind one pointer. An error is passed up through
/// every level of a parse, and here each pass moves a pointer where a
/// string would copy its characters.
class ErrorText {
 public:
  explicit ErrorText(std::string text) : text_(new std::string(std::move(text))) {}
  ErrorText(ErrorText&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  ErrorText(const ErrorText& other) : text_(new std::string(*other.text_)) {}
  ErrorText& operator=(ErrorText other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }
  ~ErrorText() { delete text_; }

  const std::string& str() const { return *text_; }
  operator std::string_view() const { return *text_; }

 private:
  std::string* text_;
};

}  // namespace detail

class Error {
 public:
  /// An error at one token.
  static Error at(Span span, std::string message) { return Error(span, span, std::move(message)); }
  /// An error from the token at `start` to the one at `end`.
  static Error between(Span start, Span end, std::string message) {
    return Error(start, end, std::move(message));
  }
  /// An error over a node: its first to its last token; the call site when
  /// the node has no tokens.
  static Error spanning(TokenRange node, std::string message);

  const std::string& message() const { return message_.str(); }
  Span start() const { return start_; }
  Span end() const { return end_; }
  /// Whether the error lies over `node` as `spanning` puts it there. Each
  /// input token has a span of its own, so this tells the node apart.
  bool spans(TokenRange node) const;

  /// `::core::compile_error! { "message" }`, with the path and `!` at the
  /// start span and the braces and literal at the end span, so the compiler
  /// underlines the whole range.
  TokenStream to_compile_error() const;

 private:
  Error(Span start, Span end, std::string message)
      : message_(std::move(message)), start_(start), end_(end) {}
  detail::ErrorText message_;
  Span start_, end_;
};

/// A value or an error. A hand-written union rather than a std::variant:
/// every translation unit instantiates it for many types, and this costs
/// the compiler little.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)), ok_(true) {}
  Result(Error error) : error_(std::move(error)), ok_(false) {}
  Result(Result&& other) : ok_(other.ok_) { take(std::move(other)); }
  Result(const Result& other) : ok_(other.ok_) { take(other); }
  Result& operator=(Result&& other) { return assign(std::move(other)); }
  Result& operator=(const Result& other) { return assign(other); }
  ~Result() { destroy(); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  T& operator*() { return value(); }
  const T& operator*() const { return const_cast<Result*>(this)->value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &**this; }
  Error& error() {
    assert(!ok_);
    return error_;
  }
  const Error& error() const { return const_cast<Result*>(this)->error(); }

 private:
  T& value() {
    assert(ok_);
    return value_;
  }
  // Constructs the alternative of `other`, which `ok_` already names.
  template <class Other>
  void take(Other&& other) {
    if (ok_)
      new (&value_) T(std::forward<Other>(other).value_);
    else
      new (&error_) Error(std::forward<Other>(other).error_);
  }
  template <class Other>
  Result& assign(Other&& other) {
    if (this != &other) {
      destroy();
      ok_ = other.ok_;
      take(std::forward<Other>(other));
    }
    return *this;
  }
  void destroy() {
    if (ok_)
      value_.~T();
    else
      error_.~Error();
  }

  union {
    T value_;
    Error error_;
  };
  bool ok_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() : ok_(true) {}
  Result(Error error) : error_(std::move(error)), ok_(false) {}
  Result(Result&& other) : ok_(other.ok_) { take(std::move(other)); }
  Result(const Result& other) : ok_(other.ok_) { take(other); }
  Result& operator=(Result&& other) { return assign(std::move(other)); }
  Result& operator=(const Result& other) { return assign(other); }
  ~Result() { destroy(); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  Error& error() {
    assert(!ok_);
    return error_;
  }
  const Error& error() const { return const_cast<Result*>(this)->error(); }

 private:
  template <class Other>
  void take(Other&& other) {
    if (!ok_) new (&error_) Error(std::forward<Other>(other).error_);
  }
  template <class Other>
  Result& assign(Other&& other) {
    if (this != &other) {
      destroy();
      ok_ = other.ok_;
      take(std::forward<Other>(other));
    }
    return *this;
  }
  void destroy() {
    if (!ok_) error_.~Error();
  }

  union {
    Error error_;
  };
  bool ok_;
};

}  // namespace vexil

// Returns the error of a failed step from the enclosing function.
#define VEXIL_TRY(expr)                                                                   \
  do {                                                                                    \
    if (auto vexil_try_ = (expr); !vexil_try_.ok()) return std::move(vexil_try_.error()); \
  } while (0)

#endif  // VEXIL_PLATFORM_ERROR_H_
