// A bounds-checked reader over a table image, for the loading of a cursor and the record walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace VolgaWalk {

// Bounds-checked reader over an image.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), size_(size) {}
    size_t Left() const { return size_ - pos_; }
    size_t Pos() const { return pos_; }
    size_t Size() const { return size_; }
    void Back(size_t n) { pos_ -= n; }
    void Seek(size_t pos) { pos_ = pos; }
    const uint8_t* Data() const { return p_; }
    const uint8_t* Here() const { return p_ + pos_; }
    bool Skip(size_t n) {
        if (Left() < n) return false;
        pos_ += n;
        return true;
    }
    bool U8(uint8_t& v) {
        if (Left() < 1) return false;
        v = p_[pos_++];
        return true;
    }
    bool I16(int16_t& v) { return Raw(&v, 2); }
    bool I32(int32_t& v) { return Raw(&v, 4); }
    bool U32(uint32_t& v) { return Raw(&v, 4); }
    bool Raw(void* dst, size_t n) {
        if (Left() < n) return false;
        std::memcpy(dst, p_ + pos_, n);
        pos_ += n;
        return true;
    }

private:
    const uint8_t* p_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace VolgaWalk
