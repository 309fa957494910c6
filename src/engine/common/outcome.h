#pragma once
// A value, or what says why there is none: a message of the table (messages.h) for the engine's
// refusals, or a text for the command line's arguments.

#include <optional>
#include <utility>

#include "engine/common/messages.h"

namespace lantaro {

template <class T, class Refusal = Message>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}  // NOLINT: an outcome is its value when ok
  Outcome(Refusal refusal) : refusal_(std::move(refusal)) {}  // NOLINT: or the refusal
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Meaningful only when !ok().
  const Refusal& refusal() const { return refusal_; }

 private:
  std::optional<T> value_;
  Refusal refusal_{};
};

}  // namespace lantaro
