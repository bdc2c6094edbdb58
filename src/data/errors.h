#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

// An index outside a list: "List index out of bounds (n)".
class EListError : public std::out_of_range {
 public:
  explicit EListError(int32_t index)
      : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}
};

// A second interface element with a name already taken under the same parent.
class EComponentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value outside the range of the field it is written to.
class ERangeError : public std::out_of_range {
 public:
  ERangeError() : std::out_of_range("Range check error") {}
};
