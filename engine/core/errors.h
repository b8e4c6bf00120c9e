// Exception types for operations that raise errors rather than answer a
// Status: one type per kind, so a caller can tell a corrupt file from a bad
// argument or a closed stream. what() is the text the caller shows or logs,
// kept byte for byte; argument errors also carry the parameter's name and a
// disposed-object error the object's name.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

/// A bad argument.
class ArgumentError : public std::invalid_argument {
 public:
  explicit ArgumentError(const std::string& message, std::string param_name = {})
      : std::invalid_argument(message), param_name_(std::move(param_name)) {}
  /// The parameter at fault; empty when the text says it all.
  const std::string& param_name() const { return param_name_; }

 private:
  std::string param_name_;
};

/// A required argument that is missing.
class ArgumentNullError : public ArgumentError {
 public:
  explicit ArgumentNullError(const std::string& param_name)
      : ArgumentError("value cannot be null (parameter '" + param_name + "')", param_name) {}
  ArgumentNullError(const std::string& param_name, const std::string& message)
      : ArgumentError(message, param_name) {}
};

/// An argument outside the range the operation accepts.
class ArgumentOutOfRangeError : public ArgumentError {
 public:
  explicit ArgumentOutOfRangeError(const std::string& param_name)
      : ArgumentError("argument out of range (parameter '" + param_name + "')", param_name) {}
  ArgumentOutOfRangeError(const std::string& param_name, const std::string& message)
      : ArgumentError(message, param_name) {}
};

/// A key, tag or cipher check that failed.
class CryptographicError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Stored data that is not of the expected form.
class InvalidDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An input/output failure.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A stream that ended before the bytes asked for.
class EndOfStreamError : public IoError {
 public:
  using IoError::IoError;
};

/// Arithmetic whose result does not fit its type.
class OverflowError : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

/// A member called after the object was disposed.
class ObjectDisposedError : public std::logic_error {
 public:
  explicit ObjectDisposedError(const std::string& object_name)
      : std::logic_error("cannot access a disposed object: " + object_name), object_name_(object_name) {}
  const std::string& object_name() const { return object_name_; }

 private:
  std::string object_name_;
};

/// An operation the object does not offer (writing a read-only stream).
class NotSupportedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace engine
