// A value, or a readable reason why there is none: what every parse and decode step returns
// instead of throwing (command lines, level files and sources, replays, sandbox and remote
// settings), so each failure reaches the caller as one clear line. A result that carries more
// (a parse's warnings, the line of an error) derives from it and adds those fields.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace ws {

template <typename T>
class Result {
 public:
  static Result Ok(T value) {
    Result r;
    r.Succeed(std::move(value));
    return r;
  }
  static Result Fail(std::string error) {
    Result r;
    r.Refuse(std::move(error));
    return r;
  }

  bool ok() const { return value_.has_value(); }
  // Only when ok().
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  // Why there is no value; empty when ok().
  const std::string& error() const { return error_; }

  // Filling a result in place (a derived result sets its own fields beside): the last call wins.
  void Succeed(T value) {
    value_ = std::move(value);
    error_.clear();
  }
  void Refuse(std::string error) {
    value_.reset();
    error_ = std::move(error);
  }

 private:
  std::optional<T> value_;
  std::string error_;
};

}  // namespace ws
