// Fixed arrays whose every index is checked: a bad index is the platform's error 9,
// reported like any other failure, never a read or write outside the array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/errors.h"

namespace velmora {

template <class T, std::size_t N> struct Checked {
    T v[N]{};

    T& operator[](long i) {
        if (i < 0 || static_cast<std::size_t>(i) >= N) throw VbError(kErrSubscript);
        return v[i];
    }
    const T& operator[](long i) const {
        if (i < 0 || static_cast<std::size_t>(i) >= N) throw VbError(kErrSubscript);
        return v[i];
    }
    static constexpr std::size_t size() { return N; }
    T* begin() { return v; }
    T* end() { return v + N; }
    const T* begin() const { return v; }
    const T* end() const { return v + N; }
    bool operator==(const Checked&) const = default;
};

// A resizable array indexed 0..Upper(); resizing keeps the existing elements.
template <class T> class CheckedVector {
  public:
    T& operator[](long i) {
        if (i < 0 || static_cast<std::size_t>(i) >= items_.size()) throw VbError(kErrSubscript);
        return items_[static_cast<std::size_t>(i)];
    }
    const T& operator[](long i) const {
        if (i < 0 || static_cast<std::size_t>(i) >= items_.size()) throw VbError(kErrSubscript);
        return items_[static_cast<std::size_t>(i)];
    }
    // Resizes to 0..upper (upper < 0 leaves no element), preserving what is there.
    void Redim(long upper) { items_.resize(upper < 0 ? 0 : static_cast<std::size_t>(upper) + 1); }
    long Upper() const { return static_cast<long>(items_.size()) - 1; }
    void Clear() { items_.clear(); }

  private:
    std::vector<T> items_;
};

} // namespace velmora
