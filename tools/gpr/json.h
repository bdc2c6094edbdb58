#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// A small JSON value for the data tool's output. Objects keep their keys in insertion order.
// Strings are bytes: valid UTF-8 passes through unchanged, and a byte that is not part of a
// valid UTF-8 sequence is written as the code point of the same number (\u00XX), so archive
// texts in a single-byte encoding still come out readable and the output is always valid.
class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;

  Json() = default;  // null
  Json(std::nullptr_t) {}
  Json(bool v) : value_(v) {}
  Json(int32_t v) : value_(int64_t{v}) {}
  Json(uint32_t v) : value_(int64_t{v}) {}
  Json(int64_t v) : value_(v) {}
  Json(uint8_t v) : value_(int64_t{v}) {}
  Json(double v) : value_(v) {}
  Json(std::string v) : value_(std::move(v)) {}
  Json(std::string_view v) : value_(std::string(v)) {}
  Json(const char* v) : value_(std::string(v)) {}
  Json(Array v) : value_(std::move(v)) {}
  Json(Object v) : value_(std::move(v)) {}

  static Json MakeArray() { return Json(Array{}); }
  static Json MakeObject() { return Json(Object{}); }
  // Appends to an array or adds a key to an object; returns the added value.
  Json& Push(Json v);
  Json& Set(std::string key, Json v);

  std::string Dump() const;

 private:
  void DumpTo(std::string& out) const;
  std::variant<std::nullptr_t, bool, int64_t, double, std::string, Array, Object> value_;
};

// A JSON string literal of `bytes`, quotes included.
std::string JsonQuote(std::string_view bytes);
