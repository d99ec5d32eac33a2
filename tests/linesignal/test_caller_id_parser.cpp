// The caller-ID messages as the line sends them, and what the parser makes of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineSignalTexts.h"
#include "TCallerIdParser.h"
#include "TLineSignalGenerator.h"

namespace {

using Status = TCallerId::Status;
using Bytes = std::vector<uint8_t>;

// Type, length and body with the checksum that makes the sum of all bytes 0 modulo 256.
Bytes Message(uint8_t type, Bytes body) {
    // Prepends the type and a length byte holding the body's size before the insert, so the length
    // covers only the parameters. For example, type 0x80 with a 12-byte body gives 0x80, 12, then
    // those 12 bytes.
    body.insert(body.begin(), {type, static_cast<uint8_t>(body.size())});
    Bytes m = std::move(body);
    unsigned sum = 0;
    for (uint8_t b : m) sum += b;
    // The negated sum is taken modulo 256, so the whole message sums to 0. For example, bytes
    // 0x80, 0x01, 0x02 sum to 0x83; -0x83 & 0xFF is 0x7D, and 0x83 + 0x7D = 0x100.
    m.push_back(static_cast<uint8_t>(-sum & 0xFF));
    return m;
}

// Works on a copy, so the intact message stays usable by other cases. Toggling one bit moves the
// byte sum by exactly 1 modulo 256, so the checksum can no longer match.
Bytes Flipped(Bytes m, size_t at) {
    m[at] ^= 0x01;
    return m;
}

// Truncates a copy to its first size bytes, for messages that end early.
Bytes Cut(Bytes m, size_t size) {
    m.resize(size);
    return m;
}

// A whole parameter: type 0x01, length 8, then the eight characters that the Sdmf and Mdmf calls
// below also pass. It opens the multiple-message bodies built by hand.
const Bytes kDate = {0x01, 8, '0', '1', '0', '2', '1', '2', '3', '4'};

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Expected outcome of one message; number, name and problem stay empty where the parser must
// reject the message.
struct FskCase {
    const char* what;
    Bytes message;
    Status status;
    std::string number, name, problem;
};

TEST(CallerIdParser, FskMessages) {
    // Both come from the generator used for line audio, so the parser is checked against the same
    // bytes the detector hears; the corrupted cases are built from them.
    const Bytes sdmf = TLineSignalGenerator::Sdmf("01021234", "5551234567");
    const Bytes mdmf = TLineSignalGenerator::Mdmf("01021234", "0123456789", "SMITH JOHN");
    // The hand-built cases each break one rule. Parameter 0x03 must be stepped over by its length.
    // The name byte 0xF6 must come back as the two UTF-8 bytes C3 B6. A length of 9 with two bytes
    // left, or a lone parameter type, overruns. Type 0x04 with only the date body, taken from
    // kDate without its two header bytes, has no number. Type 0x06 is refused as an unknown type.
    const FskCase cases[] = {
        {"single data message", sdmf, Status::Ok, "5551234567", "", ""},
        {"single, private", TLineSignalGenerator::Sdmf("01021234", "P"), Status::Ok, "P", "", ""},
        {"multiple data message", mdmf, Status::Ok, "0123456789", "SMITH JOHN", ""},
        {"absence codes", TLineSignalGenerator::Mdmf("01021234", "O", "P"), Status::Ok, "O", "P",
         ""},
        {"unknown parameter skipped",
         Message(0x80, Join({kDate, {0x03, 2, '4', '2'}, {0x02, 3, '1', '2', '3'}})), Status::Ok,
         "123", "", ""},
        {"Latin-1 name as UTF-8", Message(0x80, Join({{0x02, 1, '7'}, {0x07, 3, 'J', 0xF6, 'e'}})),
         Status::Ok, "7",
         "J\xC3\xB6"
         "e",
         ""},
        {"body byte changed", Flipped(mdmf, 10), Status::BadChecksum, "", "",
         LineSignalTexts::kBadChecksum},
        {"checksum byte changed", Flipped(sdmf, sdmf.size() - 1), Status::BadChecksum, "", "",
         LineSignalTexts::kBadChecksum},
        {"last byte missing", Cut(mdmf, mdmf.size() - 1), Status::Malformed, "", "",
         LineSignalTexts::kLengthOverrun},
        {"byte after the checksum", Join({sdmf, {0}}), Status::Malformed, "", "",
         LineSignalTexts::kTrailingBytes},
        {"type and length only", Cut(sdmf, 2), Status::Malformed, "", "",
         LineSignalTexts::kTooShort},
        {"parameter past the end", Message(0x80, Join({kDate, {0x02, 9, '1', '2'}})),
         Status::Malformed, "", "", LineSignalTexts::kParameterOverrun},
        {"parameter header cut", Message(0x80, Join({kDate, {0x02}})), Status::Malformed, "", "",
         LineSignalTexts::kParameterOverrun},
        {"no number", Message(0x80, Join({kDate, {0x07, 1, 'X'}})), Status::Malformed, "", "",
         LineSignalTexts::kNoNumber},
        {"single message without number", Message(0x04, Bytes(kDate.begin() + 2, kDate.end())),
         Status::Malformed, "", "", LineSignalTexts::kNoNumber},
        {"message waiting, not caller ID", Message(0x06, {0x42, 0x42, 0x42}), Status::Malformed, "",
         "", LineSignalTexts::kUnknownType},
    };
    // All four fields are compared even for failures, which also checks that a rejected message
    // leaves number and name empty.
    for (const FskCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TCallerId id = TCallerIdParser::ParseFsk(c.message.data(), c.message.size());
        EXPECT_EQ(id.Result, c.status);
        EXPECT_EQ(id.Number, c.number);
        EXPECT_EQ(id.Name, c.name);
        EXPECT_EQ(id.Problem, c.problem);
    }
}

TEST(CallerIdParser, DtmfDigits) {
    struct Case {
        const char* digits;
        Status status;
        std::string number, problem;
    };
    // A or D opens a number and C closes it; after B or D, the codes 00 and 10 (or just 1) give
    // the absence letters O and P. An empty number ("AC"), a '#' and an unknown code (22) are
    // errors. A string with neither start nor end reports the missing start first.
    const Case cases[] = {
        {"A0123456789C", Status::Ok, "0123456789", ""},
        {"D0123456789C", Status::Ok, "0123456789", ""},
        {"B00C", Status::Ok, "O", ""},
        {"D00C", Status::Ok, "O", ""},
        {"B10C", Status::Ok, "P", ""},
        {"D10C", Status::Ok, "P", ""},
        {"B1C", Status::Ok, "P", ""},
        {"0123456789C", Status::Malformed, "", LineSignalTexts::kNoStartDigit},
        {"A0123456789", Status::Malformed, "", LineSignalTexts::kNoEndDigit},
        {"A", Status::Malformed, "", LineSignalTexts::kNoEndDigit},
        {"AC", Status::Malformed, "", LineSignalTexts::kBadDigit},
        {"A01#23C", Status::Malformed, "", LineSignalTexts::kBadDigit},
        {"B22C", Status::Malformed, "", LineSignalTexts::kUnknownAbsence},
        {"", Status::Malformed, "", LineSignalTexts::kNoStartDigit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        const TCallerId id = TCallerIdParser::ParseDtmf(c.digits);
        EXPECT_EQ(id.Result, c.status);
        EXPECT_EQ(id.Number, c.number);
        EXPECT_EQ(id.Problem, c.problem);
    }
}

}  // namespace
