// The records of a cursor in the cursor's order, read as record objects. The cursor keeps each
// record as its number in the record store (four bytes a record); this view turns a number into
// its record as it is read. It follows the list it views: a record posted, or a sort, shows in
// it at once (an iterator stands for a place in the list, as an index does).
//
// Threads: as its cursor (see TVolgaCursor.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "TVolgaRecordStore.h"

class TVolgaRecordList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TVolgaRecord*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TVolgaRecord*;

        iterator() = default;
        iterator(const TVolgaRecordList* list, size_t at) : list_(list), at_(at) {}
        TVolgaRecord* operator*() const { return (*list_)[at_]; }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++at_;
            return old;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        const TVolgaRecordList* list_ = nullptr;
        size_t at_ = 0;
    };

    TVolgaRecordList(const std::vector<uint32_t>& numbers, const TVolgaRecordStore& store)
        : numbers_(&numbers), store_(&store) {}

    size_t size() const { return numbers_->size(); }
    bool empty() const { return numbers_->empty(); }
    TVolgaRecord* operator[](size_t i) const { return store_->At((*numbers_)[i]); }
    TVolgaRecord* back() const { return (*this)[size() - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    const std::vector<uint32_t>* numbers_;
    const TVolgaRecordStore* store_;
};
