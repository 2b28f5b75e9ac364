// A short list of what was learnt most recently, newest first, that holds at
// most N entries: finding an entry makes it the newest, adding one past N
// drops the oldest. For the answers kept by a file's content key.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace services {

template <class T, std::size_t N>
class Recent {
 public:
  // The first entry that matches, made the newest; null when none does.
  template <class Match>
  T* find(Match match) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), match);
    if (it == entries_.end()) return nullptr;
    std::rotate(entries_.begin(), it, it + 1);
    return &entries_.front();
  }
  // Adds an entry as the newest, after dropping those that match drop.
  template <class Drop>
  void add(T entry, Drop drop) {
    std::erase_if(entries_, drop);
    entries_.insert(entries_.begin(), std::move(entry));
    if (entries_.size() > N) entries_.pop_back();
  }
  void add(T entry) {
    add(std::move(entry), [](const T&) { return false; });
  }
  void clear() { entries_.clear(); }

 private:
  std::vector<T> entries_;
};

}  // namespace services
