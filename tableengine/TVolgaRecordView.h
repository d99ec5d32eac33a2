// A read-only look at the values of one record: a stored record (its fixed bytes and its
// store's text area) or an edit buffer. Cheap to make and to pass by value; it stays valid while
// the record or buffer it was made from is neither changed nor freed. A default-made view shows
// no record (false).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TVolgaRecordData.h"
#include "TVolgaRecordStore.h"

class TVolgaRecordView {
public:
    TVolgaRecordView() = default;
    TVolgaRecordView(const TVolgaRecordData& buffer)  // NOLINT: a buffer reads as a record
        : bytes_(buffer.Bytes.data()), byteCount_(buffer.Bytes.size()), vars_(&buffer.Vars) {}
    TVolgaRecordView(const TVolgaRecordBody& body)  // NOLINT: so does a stored record
        : bytes_(body.Bytes()), store_(&TVolgaRecordStore::Of(body)) {
        byteCount_ = store_->RecordSize();
    }

    explicit operator bool() const { return bytes_ != nullptr; }
    const uint8_t* Bytes() const { return bytes_; }
    size_t ByteCount() const { return byteCount_; }
    size_t VarCount() const { return store_ ? store_->VarCount() : vars_ ? vars_->size() : 0; }
    // The value of String/BLOB-family field number `var` (TVolgaField::VarIndex); empty when it
    // has no data. `var` must be below VarCount().
    std::string_view Var(size_t var) const {
        return store_ ? store_->Var(bytes_, var) : std::string_view((*vars_)[var]);
    }
    // A copy as an edit buffer.
    TVolgaRecordData Copy() const;

private:
    const uint8_t* bytes_ = nullptr;
    size_t byteCount_ = 0;
    const std::vector<std::string>* vars_ = nullptr;
    const TVolgaRecordStore* store_ = nullptr;
};
