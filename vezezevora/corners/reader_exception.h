// Exceptions of the finder-pattern search. They derive from std::exception,
// which is all the corner-mark reader catches.
#pragma once

#include <stdexcept>
#include <string>

namespace zxing {

// The search ended without a result.
class ReaderException : public std::runtime_error {
 public:
  explicit ReaderException(const std::string& message) : std::runtime_error(message) {}
};

// The image gave nothing to search, e.g. too little contrast to binarise.
class NotFoundException : public ReaderException {
 public:
  explicit NotFoundException(const std::string& message) : ReaderException(message) {}
};

// A caller passed a value outside what a routine accepts.
class IllegalArgumentException : public std::invalid_argument {
 public:
  explicit IllegalArgumentException(const std::string& message) : std::invalid_argument(message) {}
};

}  // namespace zxing
