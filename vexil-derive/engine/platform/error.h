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
struct ErrorData;
class ResultBase;
}  // namespace detail

/// A message and where it points, behind one pointer: an error is passed up
/// through every level of a parse, and each pass moves a pointer.
class Error {
 public:
  /// An error at one token.
  static Error at(Span span, std::string message);
  /// An error from the token at `start` to the one at `end`.
  static Error between(Span start, Span end, std::string message);
  /// An error over a node: its first to its last token; the call site when
  /// the node has no tokens.
  static Error spanning(TokenRange node, std::string message);

  Error(Error&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  Error(const Error& other);
  Error& operator=(Error&& other) noexcept;
  Error& operator=(const Error& other);
  ~Error();

  const std::string& message() const;
  Span start() const;
  Span end() const;
  /// Whether the error lies over `node` as `spanning` puts it there. Each
  /// input token has a span of its own, so this tells the node apart.
  bool spans(TokenRange node) const;

  /// `::core::compile_error! { "message" }`, with the path and `!` at the
  /// start span and the braces and literal at the end span, so the compiler
  /// underlines the whole range.
  TokenStream to_compile_error() const;

 private:
  friend class detail::ResultBase;
  Error() = default;  // for a result that holds a value
  explicit Error(detail::ErrorData* data) : data_(data) {}
  detail::ErrorData* data_ = nullptr;
};

namespace detail {

/// What every `Result` has whatever its value: whether it holds one, and
/// the error if not. Not a template, so its code is made once.
class ResultBase {
 public:
  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  Error& error() {
    assert(!ok_);
    return error_;
  }
  const Error& error() const {
    assert(!ok_);
    return error_;
  }

 protected:
  ResultBase() = default;
  explicit ResultBase(Error&& error) : error_(static_cast<Error&&>(error)), ok_(false) {}

  Error error_;
  bool ok_ = true;
};

}  // namespace detail

/// A value or an error. A hand-written union rather than a std::variant,
/// over a base that holds the error: every translation unit instantiates it
/// for many types, and each adds only what depends on its value.
template <class T>
class [[nodiscard]] Result : public detail::ResultBase {
 public:
  Result(T value) : value_(static_cast<T&&>(value)) {}
  Result(Error error) : ResultBase(static_cast<Error&&>(error)) {}
  Result(Result&& other) : ResultBase(static_cast<ResultBase&&>(other)) {
    if (ok_) new (&value_) T(static_cast<T&&>(other.value_));
  }
  Result(const Result& other) : ResultBase(other) {
    if (ok_) new (&value_) T(other.value_);
  }
  Result& operator=(Result&& other) { return assign(static_cast<Result&&>(other)); }
  Result& operator=(const Result& other) { return assign(other); }
  ~Result() {
    if (ok_) value_.~T();
  }

  T& operator*() {
    assert(ok_);
    return value_;
  }
  const T& operator*() const {
    assert(ok_);
    return value_;
  }
  T* operator->() {
    assert(ok_);
    return &value_;
  }
  const T* operator->() const {
    assert(ok_);
    return &value_;
  }

 private:
  template <class Other>
  Result& assign(Other&& other) {
    if (this != &other) {
      if (ok_) value_.~T();
      error_ = static_cast<Other&&>(other).error_;
      ok_ = other.ok_;
      if (ok_) new (&value_) T(static_cast<Other&&>(other).value_);
    }
    return *this;
  }

  union {
    T value_;
  };
};

template <>
class [[nodiscard]] Result<void> : public detail::ResultBase {
 public:
  Result() = default;
  Result(Error error) : ResultBase(static_cast<Error&&>(error)) {}
};

}  // namespace vexil

// Returns the error of a failed step from the enclosing function.
#define VEXIL_TRY(expr)                                                                   \
  do {                                                                                    \
    if (auto vexil_try_ = (expr); !vexil_try_.ok()) return std::move(vexil_try_.error()); \
  } while (0)

#endif  // VEXIL_PLATFORM_ERROR_H_
