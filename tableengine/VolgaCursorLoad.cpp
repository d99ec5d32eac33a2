// TVolgaCursor: loading a table image (the header, the field descriptions, the password of a
// protected table and the records, read whole, checked, streamed or salvaged).
#include "TVolgaCursor.h"

#include <algorithm>
#include <cstring>

#include "EVolgaError.h"
#include "TSapphire.h"
#include "TVolgaSession.h"
#include "VolgaRecordWalk.h"

using namespace VolgaWalk;

namespace {

const char kCorrupt[] = "Buffer structure corruption!";
const char kBadSection[] = "Error in buffer structure (field description section)";
constexpr uint32_t kMaxSectionLength = 99999;

bool BlockFits(const uint8_t block[40], const std::string& candidate, std::string& dataKey) {
    uint8_t copy[40];
    std::memcpy(copy, block, 40);
    TSapphire cipher(candidate);
    cipher.Decipher(copy, 38);
    if (VolgaCrc16(copy, 40) != 0 || copy[0] != '{' || copy[37] != '}') return false;
    dataKey.assign(reinterpret_cast<const char*>(copy), 38);
    return true;
}

// Copies a fixed-size value (at most 255 bytes) in a few wide moves. A memcpy of a length the
// compiler knows to be small may be expanded into "rep movsb", which takes tens of cycles per
// call on many processors: too slow for the millions of values of a large table.
inline void CopyValue(uint8_t* dst, const uint8_t* src, size_t n) {
    auto move = [](uint8_t* d, const uint8_t* s, auto word) {
        std::memcpy(&word, s, sizeof word);
        std::memcpy(d, &word, sizeof word);
    };
    if (n >= 16) {
        struct Block {
            uint64_t a, b;
        };
        for (size_t i = 0; i + 16 < n; i += 16) move(dst + i, src + i, Block{});
        move(dst + n - 16, src + n - 16, Block{});
    } else if (n >= 8) {  // two moves that may overlap
        move(dst, src, uint64_t{});
        move(dst + n - 8, src + n - 8, uint64_t{});
    } else if (n >= 4) {
        move(dst, src, uint32_t{});
        move(dst + n - 4, src + n - 4, uint32_t{});
    } else if (n >= 2) {
        move(dst, src, uint16_t{});
        move(dst + n - 2, src + n - 2, uint16_t{});
    } else if (n == 1) {
        *dst = *src;
    }
}

// Places each record read in the cursor's store and keeps those the load hook accepts; a kept
// record joins the cursor's indexes (while it is still in the cache).
class KeepRecords {
public:
    // The indexes a kept record joins (a null field: none).
    struct Indexes {
        TVolgaGroupIndex& Group;
        const TVolgaField* GroupField;
        TVolgaKeyIndex& Keys;
        const TVolgaField* KeyField;
    };
    KeepRecords(TVolgaCursor& cursor, TVolgaRecordStore& store, std::vector<uint32_t>& records,
                uint32_t declared, const Indexes& indexes)
        : cursor_(cursor), store_(store), records_(records), declared_(declared), in_(indexes) {}

    void Begin() {
        Abandon();
        mark_ = store_.MarkNow();
        rec_ = store_.NewRecord();
    }
    void Fixed(const FieldStep& s, const uint8_t* bytes, size_t length) {
        CopyValue(rec_->Data.Bytes() + s.Offset, bytes, length);
    }
    void Var(const FieldStep& s, const uint8_t* bytes, size_t count) {
        store_.SetVar(rec_->Data.Bytes(), static_cast<size_t>(s.VarIndex),
                      std::string_view(reinterpret_cast<const char*>(bytes), count));
    }
    void End(uint32_t read, int32_t storedSize) {
        rec_->Status = TVolgaRecordStatus::rsUnchanged;
        rec_->StoredSize = storedSize;
        if (!cursor_.OnLoadRecord || cursor_.OnLoadRecord(cursor_, *rec_)) {
            const uint32_t number = store_.Number(rec_);
            records_.push_back(number);
            if (in_.GroupField) in_.Group.Add(in_.GroupField->TextView(rec_->Data), number);
            if (in_.KeyField) in_.Keys.Next(in_.KeyField->TextView(rec_->Data));
        } else {
            store_.DropNewest(rec_, mark_);
        }
        rec_ = nullptr;
        if (cursor_.OnProgress && declared_ > 0) {
            int percent = static_cast<int>((uint64_t{read} * 100 + declared_ / 2) / declared_);
            if (percent != lastPercent_) {
                lastPercent_ = percent;
                cursor_.OnProgress(percent);
            }
        }
    }
    // A record begun but not ended (the walk found it damaged) is taken back.
    void Abandon() {
        if (rec_) store_.DropNewest(rec_, mark_);
        rec_ = nullptr;
    }

private:
    TVolgaCursor& cursor_;
    TVolgaRecordStore& store_;
    std::vector<uint32_t>& records_;
    TVolgaRecord* rec_ = nullptr;
    TVolgaRecordStore::Mark mark_;
    uint32_t declared_;
    int lastPercent_ = -1;
    Indexes in_;
};

// Builds nothing: the walk only checks the records and counts them.
struct CountRecords {
    void Begin() {}
    void Fixed(const FieldStep&, const uint8_t*, size_t) {}
    void Var(const FieldStep&, const uint8_t*, size_t) {}
    void End(uint32_t, int32_t) {}
};

// Fills one record again for every record and shows it to the visitor.
class VisitRecords {
public:
    // `layout`: the cursor's own store, laid out for its fields.
    VisitRecords(const TVolgaRecordStore& layout, const TVolgaCursor::RecordVisitor& each,
                 uint32_t declared)
        : each_(each), declared_(declared) {
        std::vector<uint32_t> varOffsets(layout.VarCount());
        for (size_t i = 0; i < varOffsets.size(); ++i)
            varOffsets[i] = static_cast<uint32_t>(layout.VarOffset(i));
        store_.Reset(layout.RecordSize(), std::move(varOffsets));
        mark_ = store_.MarkNow();
        rec_ = store_.NewRecord();
    }

    void Begin() {
        store_.DropNewest(rec_, mark_);
        rec_ = store_.NewRecord();
    }
    void Fixed(const FieldStep& s, const uint8_t* bytes, size_t length) {
        CopyValue(rec_->Data.Bytes() + s.Offset, bytes, length);
    }
    void Var(const FieldStep& s, const uint8_t* bytes, size_t count) {
        store_.SetVar(rec_->Data.Bytes(), static_cast<size_t>(s.VarIndex),
                      std::string_view(reinterpret_cast<const char*>(bytes), count));
    }
    void End(uint32_t read, int32_t storedSize) {
        rec_->StoredSize = storedSize;
        each_(*rec_, read, declared_);
    }

private:
    const TVolgaCursor::RecordVisitor& each_;
    uint32_t declared_;
    TVolgaRecordStore store_;
    TVolgaRecordStore::Mark mark_;
    TVolgaRecord* rec_ = nullptr;
};

}  // namespace

bool TVolgaCursor::ParseSection(std::string_view section, uint32_t fieldCount) {
    size_t pos = 0;
    for (uint32_t i = 0; i < fieldCount; ++i) {
        size_t end = section.find('\x12', pos);
        if (end == std::string_view::npos || end == pos) return false;
        std::string_view entry = section.substr(pos, end - pos);
        pos = end + 1;
        size_t space = entry.find(' ');
        if (space == std::string_view::npos || space + 1 >= entry.size()) return false;
        std::string_view namePart = entry.substr(0, space);
        std::string_view typePart = entry.substr(space + 1);
        auto f = std::make_unique<TVolgaField>();
        size_t dot = namePart.find('.');
        if (dot == std::string_view::npos) {
            f->Alias = "XXX";
            f->Name = std::string(namePart);
        } else {
            f->Alias = std::string(namePart.substr(0, dot));
            f->Name = std::string(namePart.substr(dot + 1));
        }
        if (f->Name.empty()) return false;
        // Attributes: "~default~extra"; a single tilde introduces the extra text.
        size_t t1 = typePart.find('~');
        std::string_view typeText = typePart.substr(0, t1);
        if (t1 != std::string_view::npos) {
            std::string_view attrs = typePart.substr(t1 + 1);
            size_t t2 = attrs.find('~');
            if (t2 == std::string_view::npos) {
                f->Extra = std::string(attrs);
            } else {
                f->DefaultValue = std::string(attrs.substr(0, t2));
                f->Extra = std::string(attrs.substr(t2 + 1));
            }
        }
        if (typeText.empty()) return false;
        char tc = typeText[0];
        if (const std::optional<TVolgaFieldType> t = VolgaTypeOfLetter(tc)) {
            f->SetType(*t, 0);
            AddField(std::move(f));
            continue;
        }
        switch (tc) {
            case 's': {
                int len = 100;
                if (typeText.size() > 1) {
                    len = 0;
                    for (size_t k = 1; k < typeText.size(); ++k) {
                        char c = typeText[k];
                        if (c < '0' || c > '9' || len > 100000) return false;
                        len = len * 10 + (c - '0');
                    }
                    if (len > 32767) return false;
                }
                f->SetType(TVolgaFieldType::String, len);
                break;
            }
            default: {
                auto uc = static_cast<unsigned char>(tc);
                int len = (uc >= '0' && uc <= '9') ? uc - 48 : uc - 55;
                // A length outside what a record header byte can describe cannot be valid.
                if (len < 0 || len > 254) return false;
                f->SetType(TVolgaFieldType::SmallStr, len);
                break;
            }
        }
        AddField(std::move(f));
    }
    return true;
}

bool TVolgaCursor::FindPassword(std::string& dataKey) {
    if (!Password.empty() && BlockFits(PasswordBlock, Password, dataKey)) {
        TVolgaSession::Instance().AddPassword(Password);
        return true;
    }
    for (const std::string& p : TVolgaSession::Instance().Passwords()) {
        if (BlockFits(PasswordBlock, p, dataKey)) {
            Password = p;
            return true;
        }
    }
    if (OnPasswordPrompt) {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            std::string entered;
            if (!OnPasswordPrompt(entered, attempt)) break;
            if (BlockFits(PasswordBlock, entered, dataKey)) {
                Password = entered;
                TVolgaSession::Instance().AddPassword(entered);
                return true;
            }
        }
    }
    return false;
}

bool TVolgaCursor::LoadFromImage(std::string_view image, std::string& message) {
    return LoadInternal(image, message, LoadMode::Records, nullptr);
}

bool TVolgaCursor::LoadHeader(std::string_view image, std::string& message) {
    return LoadInternal(image, message, LoadMode::Header, nullptr);
}

bool TVolgaCursor::CheckImage(std::string_view image, std::string& message, int& recordCount) {
    uint32_t read = 0;
    const bool ok = LoadInternal(image, message, LoadMode::Check, &read);
    recordCount = ok ? static_cast<int>(read) : 0;
    return ok;
}

bool TVolgaCursor::StreamImage(std::string_view image, std::string& message,
                               const RecordVisitor& each) {
    uint32_t read = 0;
    return LoadInternal(image, message, LoadMode::Stream, &read, &each);
}

bool TVolgaCursor::LoadInternal(std::string_view imageIn, std::string& message, LoadMode mode,
                                uint32_t* checked, const RecordVisitor* each) {
    Clear();
    message.clear();
    // The image is deciphered in place for protected tables, so work on a copy then.
    std::string owned;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(imageIn.data());
    Reader rd(data, imageIn.size());
    auto fail = [&](const std::string& why) {
        message = why;
        Clear();
        return false;
    };

    uint32_t totalLength;
    uint8_t kind;
    if (!rd.U32(totalLength) || !rd.U8(kind)) return fail(kCorrupt);
    if (kind == 'E') {
        std::string text(imageIn.substr(rd.Pos()));
        return fail(text.empty() ? std::string(kCorrupt) : text);
    }
    if (kind != 'P' && kind != 'S') return fail(kCorrupt);
    if (kind == 'P') {
        if (!rd.Raw(PasswordBlock, 40)) return fail(kCorrupt);
    } else {
        std::memset(PasswordBlock, 0, sizeof PasswordBlock);
    }
    std::string dataKey;
    if (kind == 'P' && mode != LoadMode::Header) {
        std::string keepPassword = Password;
        if (!FindPassword(dataKey)) {
            Password = keepPassword;
            return fail("Invalid password. Table cannot be open");
        }
    }
    uint32_t declared, fieldCount, sectionLength;
    if (!rd.U32(declared) || !rd.U32(fieldCount) || !rd.U32(sectionLength)) return fail(kCorrupt);
    if (sectionLength > kMaxSectionLength) return fail(kCorrupt);
    if (rd.Left() < sectionLength) return fail(kCorrupt);
    std::string_view section(reinterpret_cast<const char*>(rd.Here()), sectionLength);
    rd.Skip(sectionLength);
    // Each entry takes at least two bytes, so a count beyond that cannot be right.
    if (fieldCount == 0 || fieldCount > sectionLength / 2 || !ParseSection(section, fieldCount))
        return fail(kBadSection);
    sectionText_ = std::string(section);
    Layout();
    if (mode == LoadMode::Header) return true;

    if (kind == 'P') {
        size_t start = rd.Pos();
        owned.assign(imageIn.data(), imageIn.size());
        data = reinterpret_cast<const uint8_t*>(owned.data());
        TSapphire cipher(dataKey);
        cipher.Decipher(reinterpret_cast<uint8_t*>(owned.data()) + start, owned.size() - start);
        rd = Reader(data, owned.size());
        rd.Skip(start);
    }

    const size_t n = fieldCount;
    // Notes block.
    if (rd.Left() >= (declared == 0 ? 3 : n) && rd.Left() >= 1 && *rd.Here() == '*') {
        rd.Skip(1);
        int16_t notesLength;
        if (!rd.I16(notesLength) || notesLength < 0 ||
            rd.Left() < static_cast<size_t>(notesLength))
            return fail(kCorrupt);
        Notes.assign(reinterpret_cast<const char*>(rd.Here()), static_cast<size_t>(notesLength));
        rd.Skip(static_cast<size_t>(notesLength));
    }

    const RecordPlan plan(fields_);
    const size_t recordsStart = rd.Pos();
    // A partial open reads an image that loads whole just as a load does: only when a check of
    // it finds a fault are its records read the salvage way (and the fault is the message).
    std::string error;
    bool salvage = false;
    if (PartialOpen) {
        Reader probe = rd;
        CountRecords none;
        salvage = WalkRecords(probe, declared, plan, none, error) != declared || !error.empty();
    }
    SalvageTally tally;
    auto walk = [&](auto& sink) {
        if (salvage)
            SalvageRecords(rd, declared, plan, sink, tally);
        else
            tally.Read = WalkRecords(rd, declared, plan, sink, error);
    };
    if (mode == LoadMode::Check) {
        CountRecords sink;
        walk(sink);
    } else if (mode == LoadMode::Stream) {
        VisitRecords sink(*store_, *each, declared);
        walk(sink);
    } else {
        // Never reserve more than the bytes left could hold.
        const size_t expected = std::min<size_t>(declared, rd.Left() / n + 1);
        records_.reserve(expected);
        StartIndexes(static_cast<uint32_t>(expected));
        KeepRecords sink(*this, *store_, records_, declared,
                         {group_, groupField_, keys_, keyField_});
        walk(sink);
        sink.Abandon();
    }
    const uint32_t read = tally.Read;
    if (error.empty() && read != declared) {
        error = VolgaFormat("Number of records read (%d) does not match declared record count (%d)",
                            static_cast<int>(read), static_cast<int>(declared));
    }
    if (!error.empty()) {
        if (PartialOpen && read > 0) {
            message = error;
            // The declared records not read, but no more than the bytes not read (with those the
            // image lacks of its own length) could hold: a damaged count cannot make them up.
            const size_t unread = (rd.Size() - recordsStart - tally.RecordBytes) +
                                  (totalLength > rd.Size() ? totalLength - rd.Size() : 0);
            const uint64_t missing = declared > read ? declared - read : 0;
            skippedRecords_ = static_cast<int>(std::min<uint64_t>(missing, unread / n));
        } else {
            return fail(error);
        }
    }
    if (mode == LoadMode::Check || mode == LoadMode::Stream) {
        *checked = read;
        return true;
    }
    records_.shrink_to_fit();

    if (autoIncField_) {
        const TVolgaField* ai = autoIncField_;
        const TVolgaRecordStore& store = *store_;
        std::stable_sort(records_.begin(), records_.end(), [&](uint32_t a, uint32_t b) {
            return ai->GetInt(store.At(a)->Data) < ai->GetInt(store.At(b)->Data);
        });
        lastAutoInc_ = 0;
        if (!records_.empty()) {
            int64_t last = ai->GetInt(store.At(records_.back())->Data);
            lastAutoInc_ = last < 0 ? 0 : static_cast<int32_t>(last);
        }
        RecordOrderChanged();
    }
    FinishIndexes();
    return true;
}
