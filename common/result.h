// Errors as values: what went wrong, where (file and line), and a result that holds either
// a value or such an error. Shared by the settings file, the scheme formats and the programs.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace zoreva {

struct Error {
  std::string source;  // a file name as the user gave it, or a description such as "<stdin>"
  int line = 0;        // 1-based; 0 when no line applies
  std::string message;

  // "source:line: message", or "source: message" without a line.
  std::string Text() const {
    std::string text = source;
    if (line > 0) text += ":" + std::to_string(line);
    return text + ": " + message;
  }
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T &value() & { return std::get<0>(state_); }
  const T &value() const & { return std::get<0>(state_); }
  T &&value() && { return std::get<0>(std::move(state_)); }
  T &operator*() & { return value(); }
  const T &operator*() const & { return value(); }
  T *operator->() { return &value(); }
  const T *operator->() const { return &value(); }

  const Error &error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// A result that carries no value: done, or an error.
struct Done {};
using Status = Result<Done>;

}  // namespace zoreva
