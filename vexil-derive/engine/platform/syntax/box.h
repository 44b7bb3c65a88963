// An owning pointer that copies what it holds, for nodes that contain nodes
// of their own kind (a reference's type, a path's generic arguments).
#ifndef VEXIL_PLATFORM_SYNTAX_BOX_H_
#define VEXIL_PLATFORM_SYNTAX_BOX_H_

#include <memory>
#include <utility>

namespace vexil::syntax {

template <class T>
class Box {
 public:
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}
  Box(const Box& other) : p_(std::make_unique<T>(*other.p_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) p_ = std::make_unique<T>(*other.p_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace vexil::syntax

#endif  // VEXIL_PLATFORM_SYNTAX_BOX_H_
