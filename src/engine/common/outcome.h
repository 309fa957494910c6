#pragma once
// A value, or what says why there is none: a message of the table (messages.h) for the engine's
// refusals, or a text for the command line's arguments.

#include <concepts>
#include <optional>
#include <string>
#include <utility>

#include "engine/common/messages.h"

namespace lantaro {

template <class T, class Refusal = Message>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}  // NOLINT: an outcome is its value when ok
  Outcome(Refusal refusal) : refusal_(std::move(refusal)) {}  // NOLINT: or the refusal
  // A refusal whose text says more than the message's own (a pattern's error and where it is).
  Outcome(Refusal refusal, std::string text)
      : refusal_(std::move(refusal)), text_(std::move(text)) {}
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Meaningful only when !ok().
  const Refusal& refusal() const { return refusal_; }
  // The whole text to show for a refusal of the message table, UTF-8.
  std::string refusal_text() const requires std::same_as<Refusal, Message> {
    return text_.empty() ? std::string(message_text(refusal_)) : text_;
  }

 private:
  std::optional<T> value_;
  Refusal refusal_{};
  std::string text_;
};

}  // namespace lantaro
