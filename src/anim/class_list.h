#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// A list of loaded classes that owns its items, found by the key each item carries
// (`ClassIndex` of the slide sets, `IDName` of the cursor, effect and gauge classes). A class
// is loaded once and kept until the list is cleared; the loaders decide what may join it.
template <typename T, auto Key>
class TClassList {
 public:
  T* Find(int32_t key) const {
    for (const auto& item : items_) {
      if ((*item).*Key == key) return item.get();
    }
    return nullptr;
  }
  T* Add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return items_.back().get();
  }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};
