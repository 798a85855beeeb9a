// Takes typed values off the front of a fuzz input; past the end every value is zero or
// empty, so any input, however short, gives a whole case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace velmora::fuzz {

class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Left() const { return size_ - pos_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool Bool() { return (Byte() & 1) != 0; }
    // 0..range-1 (range > 0).
    unsigned Pick(unsigned range) { return Byte() % range; }

    template <class T> T Raw() {
        unsigned char bytes[sizeof(T)] = {};
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    // A text of up to `max` bytes, its length first.
    std::string Text(size_t max) {
        const size_t n = max == 0 ? 0 : Byte() % (max + 1);
        std::string out;
        while (out.size() < n && pos_ < size_)
            out += static_cast<char>(data_[pos_++]);
        return out;
    }

    // Everything not taken yet.
    std::string Rest() {
        std::string out(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
        pos_ = size_;
        return out;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace velmora::fuzz
