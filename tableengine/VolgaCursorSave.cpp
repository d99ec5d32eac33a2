// TVolgaCursor: building the image of a table (the field descriptions written again, a
// protected table enciphered) and saving it to its file.
#include "TVolgaCursor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "EVolgaError.h"
#include "TSapphire.h"
#include "TVolgaEnv.h"
#include "TVolgaSession.h"

namespace {

// Appends the four bytes of v as they lie in memory, so the byte order is the machine's own;
// PutI16 and SetU32 do the same for two bytes and for overwriting four bytes already in place.
void PutU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void PutI16(std::string& out, int16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
// Overwrites a placeholder written earlier by PutU32; `at` must leave four bytes inside `out`.
void SetU32(std::string& out, size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); }

// Encodes a SmallStr length as one character: 5 gives '5', 12 gives 'C', 35 gives 'Z'.
char SmallStrLengthChar(int len) {
    return static_cast<char>(len < 10 ? '0' + len : 'A' + (len - 10));
}

// One description entry: "XXX.Name t", with the attribute part when default or extra is set.
void AppendEntry(std::string& out, const std::string& alias, const std::string& name,
                 TVolgaFieldType type, int size, const std::string& def, const std::string& extra,
                 bool unknownType) {
    out += alias;
    out += '.';
    // Spaces in the name become underscores because the space after the name separates it from the
    // type part.
    for (char c : name) out += (c == ' ') ? '_' : c;
    out += ' ';
    // A SmallStr entry carries its length in the type character itself, not as a letter plus a
    // number.
    if (type == TVolgaFieldType::SmallStr) {
        out += SmallStrLengthChar(size);
    } else if (unknownType) {
        // A type the engine cannot map is written with 's' instead of asking VolgaTypeLetter.
        out += 's';
    } else {
        out += VolgaTypeLetter(type);
        // Only String entries get their size as decimal digits after the letter, e.g. a size of 20
        // adds "20".
        if (type == TVolgaFieldType::String) out += std::to_string(size);
    }
    // The two '~' parts are written together or not at all, so an entry with a default but no
    // extra ends in a bare '~'.
    if (!def.empty() || !extra.empty()) {
        out += '~';
        out += def;
        out += '~';
        out += extra;
    }
    // '\x12' ends each entry; the whole section is closed by '\x14' in the callers.
    out += '\x12';
}

// Returns a new brace-enclosed random identifier as text: 2 braces, 32 hex digits and 4 dashes
// make exactly 38 characters, the length the password block relies on.
std::string NewGuidText() {
    // One generator per thread, seeded once from random_device, so threads do not share generator
    // state.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    uint64_t a = rng(), b = rng();
    a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x4000ull;          // version 4
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant
    char buf[40];
    // The 40-byte buffer holds the 38 characters and the terminating zero; the returned string
    // leaves the zero out.
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return std::string(buf, 38);
}

}  // namespace

// Builds the file image of a table with no records straight from field definitions, in the same
// layout BuildImage writes for an unprotected table; at least one definition is required.
std::string TVolgaCursor::BuildEmptyImage(const std::vector<TVolgaFieldDef>& defs) {
    if (defs.empty()) throw EVolgaError("Error creating table (no field descriptions)");
    std::string section;
    for (const TVolgaFieldDef& d : defs) {
        // Field definitions carry declared types, so each one is mapped to the engine type first;
        // a type with no mapping is written with 's'.
        TVolgaFieldType t = EngineTypeOf(d.DataType, d.Size);
        AppendEntry(section, "XXX", d.Name, t, d.Size, std::string(), std::string(),
                    t == TVolgaFieldType::Unknown);
    }
    // Marks the end of the description section.
    section += '\x14';
    std::string image;
    // The total length counts itself: 4 length bytes, 1 type byte and three 4-byte counters make
    // 17, plus the section.
    PutU32(image, static_cast<uint32_t>(section.size() + 17));
    image += 'S';
    PutU32(image, 0);
    // Header order is record count (zero here), field count, then section length, as BuildImage
    // writes it.
    PutU32(image, static_cast<uint32_t>(defs.size()));
    PutU32(image, static_cast<uint32_t>(section.size()));
    image += section;
    return image;
}

// Only a reservation hint for BuildImage: header bytes, the last built section, a 40-byte password
// block when protected, notes with their 3-byte prefix, and each live record's stored size.
size_t TVolgaCursor::EstimatedImageSize() const {
    size_t size = 5 + 12 + sectionText_.size() + (Password.empty() ? 0 : 40);
    if (!Notes.empty()) size += Notes.size() + 3;
    // A record whose stored size is unknown has it computed from its data here; deleted records
    // add nothing.
    for (const TVolgaRecord* r : Records())
        if (r->IsLive())
            size += static_cast<size_t>(r->StoredSize == TVolgaStoredSize::kUnknown
                                            ? ComputeStoredSize(r->Data)
                                            : r->StoredSize);
    return size;
}

// Appends the table's full image to `out` and returns its byte count; placeholders for total
// length and record count are filled in after the records, and for a protected table everything
// after the description section is enciphered last.
size_t TVolgaCursor::BuildImage(std::string& out) {
    const size_t start = out.size();
    // Reserves from `start`, since `out` may already hold data before this image.
    out.reserve(start + EstimatedImageSize());
    const bool protectedTable = !Password.empty();
    // Placeholder for the image length, overwritten at the end.
    PutU32(out, 0);
    out += protectedTable ? 'P' : 'S';
    std::string dataKey;
    if (protectedTable) {
        // Each save of a protected table draws a new random data key, so the records are
        // enciphered differently every time.
        dataKey = NewGuidText();
        uint8_t block[40];
        std::memcpy(block, dataKey.data(), 38);
        // The CRC is taken over the plain key text before enciphering and is stored after it low
        // byte first.
        uint16_t crc = VolgaCrc16(block, 38);
        // The key text is enciphered with the table password; the CRC bytes stay plain.
        TSapphire cipher(Password);
        cipher.Encipher(block, 38);
        block[38] = static_cast<uint8_t>(crc & 0xFF);
        block[39] = static_cast<uint8_t>(crc >> 8);
        // The cursor keeps a copy of the block it has just written.
        std::memcpy(PasswordBlock, block, 40);
        out.append(reinterpret_cast<const char*>(block), 40);
        // The password is recorded with the session after a protected image is built.
        TVolgaSession::Instance().AddPassword(Password);
    }
    // Remembers where the record count goes, since only live records are counted and that number
    // is known after the loop.
    const size_t countPos = out.size();
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(fields_.size()));
    std::string section;
    for (const auto& f : fields_)
        AppendEntry(section, f->Alias, f->Name, f->DataType, f->Size, f->DefaultValue, f->Extra,
                    false);
    section += '\x14';
    // Kept for EstimatedImageSize on the next save.
    sectionText_ = section;
    PutU32(out, static_cast<uint32_t>(section.size()));
    out += section;
    // Notes and records from here on are what gets enciphered; header, password block and
    // descriptions stay readable.
    const size_t cipherStart = out.size();
    // A first record whose first header byte is the notes marker (a SmallStr declared longer
    // than 35 holding 42 bytes) would be read back as notes: an empty notes block in front of
    // it keeps the records readable.
    bool markerClash = false;
    if (Notes.empty() && !fields_.empty()) {
        // Only the first live record matters, since only it follows the notes position directly.
        for (const TVolgaRecord* rp : Records()) {
            if (!rp->IsLive()) continue;
            const TVolgaField& f0 = *fields_[0];
            if (f0.DataType == TVolgaFieldType::SmallStr) {
                const char* p = reinterpret_cast<const char*>(rp->Data.Bytes() + f0.Offset);
                markerClash = strnlen(p, f0.DataSize) == 0x2A;
            }
            break;
        }
    }
    // The empty notes block is a '*' and a zero 16-bit length.
    if (markerClash) {
        out += '*';
        PutI16(out, 0);
    }
    if (!Notes.empty()) {
        out += '*';
        // Notes are cut to 32767 bytes so the length fits the signed 16-bit prefix; 40000 bytes of
        // notes store 32767.
        size_t len = std::min<size_t>(Notes.size(), 32767);
        PutI16(out, static_cast<int16_t>(len));
        out.append(Notes, 0, len);
    }
    uint32_t written = 0;
    const size_t n = fields_.size();
    size_t handled = 0;
    // Progress is reported only when the whole percent changes, so a callback sees each value at
    // most once.
    int lastPercent = -1;
    for (const TVolgaRecord* rp : Records()) {
        ++handled;
        if (!rp->IsLive()) continue;
        const TVolgaRecordView d = rp->Data;
        const size_t headerPos = out.size();
        // Reserves one length byte per field, filled in as each value is written; a zero length
        // means the value is zero or empty and no bytes follow.
        out.append(n, '\0');
        for (size_t i = 0; i < n; ++i) {
            const TVolgaField& f = *fields_[i];
            uint8_t len = 0;
            switch (f.DataType) {
                case TVolgaFieldType::SmallInt:
                case TVolgaFieldType::Boolean:
                case TVolgaFieldType::Integer:
                case TVolgaFieldType::Date:
                case TVolgaFieldType::Time:
                case TVolgaFieldType::AutoInc:
                case TVolgaFieldType::Int64:
                    // Integer-like fields store their DataSize bytes only when nonzero.
                    if (f.GetInt(d) != 0) {
                        len = static_cast<uint8_t>(f.DataSize);
                        out.append(reinterpret_cast<const char*>(d.Bytes() + f.Offset), len);
                    }
                    break;
                case TVolgaFieldType::Double:
                case TVolgaFieldType::Currency:
                case TVolgaFieldType::DateTime:
                    if (f.GetFloat(d) != 0.0) {
                        len = 8;
                        out.append(reinterpret_cast<const char*>(d.Bytes() + f.Offset), 8);
                    }
                    break;
                case TVolgaFieldType::SmallStr: {
                    const char* p = reinterpret_cast<const char*>(d.Bytes() + f.Offset);
                    size_t tl = strnlen(p, f.DataSize);
                    // A SmallStr stores its text without the terminating zero, and its header byte
                    // holds the text length.
                    if (tl > 0) {
                        len = static_cast<uint8_t>(tl);
                        out.append(p, tl);
                    }
                    break;
                }
                default: {
                    // Every other type is read as variable data: the header byte is 4, then a
                    // 4-byte size and the bytes follow.
                    const std::string_view v = d.Var(static_cast<size_t>(f.VarIndex));
                    if (!v.empty()) {
                        len = 4;
                        PutU32(out, static_cast<uint32_t>(v.size()));
                        out += v;
                    }
                    break;
                }
            }
            out[headerPos + i] = static_cast<char>(len);
        }
        ++written;
        if (OnProgress) {
            // Uses the count of records handled, deleted ones included, so the percent follows the
            // position in the record list.
            int percent = static_cast<int>(handled * 100 / records_.size());
            if (percent != lastPercent) {
                lastPercent = percent;
                OnProgress(percent);
            }
        }
    }
    // Fills in the two placeholders; the total length counts from `start` and includes its own 4
    // bytes.
    SetU32(out, countPos, written);
    SetU32(out, start, static_cast<uint32_t>(out.size() - start));
    // Enciphering runs last, after the length fields are in place, over notes and records only.
    if (protectedTable) {
        TSapphire cipher(dataKey);
        cipher.Encipher(reinterpret_cast<uint8_t*>(out.data()) + cipherStart,
                        out.size() - cipherStart);
    }
    return out.size() - start;
}

// Writes the table to a file: optional backup of the existing file, optional sort, then the image,
// written atomically.
void TVolgaCursor::SaveToFile(const std::string& fileName, TVolgaSaveOptions options,
                              bool caseInsensitive, const std::string& indexFieldNames) {
    // With no environment set on the cursor, the default one is used.
    TVolgaEnv* env = Env ? Env : TVolgaEnv::Default();
    std::string error;
    // The backup is made before sorting and building, so it holds the file as it was.
    if ((options & savAutoBackup) && env->FileExists(fileName)) {
        std::string backup = fileName;
        size_t slash = backup.rfind('/');
        size_t dot = backup.rfind('.');
        // Only an extension after the last slash is dropped: "/d/t.vdb" gives "/d/t.~d", while
        // "/d.x/t" gives "/d.x/t.~d".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            backup.resize(dot);
        backup += ".~d";
        if (!env->CopyFile(fileName, backup, error))
            throw EVolgaError(VolgaFormat("Cannot create file \"%s\". %s", backup.c_str(),
                                          error.c_str()));
    }
    // Sorting reorders the records themselves, so they are written in index order.
    if (options & savSortOnIndex) SortRecords(indexFieldNames, caseInsensitive);
    std::string image;
    BuildImage(image);
    // The whole image is built in memory and written in one atomic call; on failure the error text
    // from the environment goes into the exception.
    if (!env->WriteFileAtomic(fileName, image, error))
        throw EVolgaError(
            VolgaFormat("Cannot create file \"%s\". %s", fileName.c_str(), error.c_str()));
}
