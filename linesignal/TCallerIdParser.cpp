/*
 * Parses caller-ID messages into a TCallerId, taking either FSK bytes framed as type, length, body
 * and checksum, or DTMF digit strings framed by start and end letters. ParseFsk checks the frame
 * and the checksum, then passes the body to ParseSdmf or ParseMdmf according to the type byte.
 * ParseDtmf checks the framing letters and the absence codes before the digits themselves. Every
 * refusal goes through Refused, which pairs a status with a reason text from LineSignalTexts, and
 * every number, name and date passes through Text.
 */
#include "TCallerIdParser.h"

#include "LineSignalTexts.h"

namespace {

constexpr uint8_t kSingleDataMessage = 0x04;
constexpr uint8_t kMultipleDataMessage = 0x80;
constexpr uint8_t kParamDate = 0x01;
constexpr uint8_t kParamNumber = 0x02;
constexpr uint8_t kParamNumberAbsent = 0x04;
constexpr uint8_t kParamName = 0x07;
constexpr uint8_t kParamNameAbsent = 0x08;
constexpr size_t kDateLength = 8;

TCallerId Refused(TCallerId::Status status, const char* problem) {
    TCallerId id;
    id.Result = status;
    id.Problem = problem;
    return id;
}

// Line text as UTF-8: the bytes are Latin-1 (plain ASCII on most lines); control characters,
// which have no place in a number or name, become "?".
std::string Text(const uint8_t* data, size_t size) {
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            out += '?';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A byte from 0xA0 up becomes two UTF-8 bytes, e.g. 0xE9 gives 0xC0|3 = 0xC3 and
            // 0x80|0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

TCallerId ParseSdmf(const uint8_t* body, size_t size) {
    // The body is 8 date bytes and then the number, so a 9-byte body holds a one-byte number and a
    // bare date is refused.
    if (size < kDateLength + 1)
        return Refused(TCallerId::Status::Malformed, LineSignalTexts::kNoNumber);
    TCallerId id;
    id.Result = TCallerId::Status::Ok;
    id.Date = Text(body, kDateLength);
    id.Number = Text(body + kDateLength, size - kDateLength);
    return id;
}

TCallerId ParseMdmf(const uint8_t* body, size_t size) {
    TCallerId id;
    bool hasNumber = false;
    for (size_t i = 0; i < size;) {
        // Each parameter is a type byte, a length byte and the value; writing the test as a
        // subtraction cannot overflow, since i never passes size.
        if (size - i < 2)
            return Refused(TCallerId::Status::Malformed, LineSignalTexts::kParameterOverrun);
        const uint8_t type = body[i];
        const size_t length = body[i + 1];
        // E.g. size 5, i 0 and length 4: 5 - 0 - 2 = 3 < 4, so the message is refused.
        if (size - i - 2 < length)
            return Refused(TCallerId::Status::Malformed, LineSignalTexts::kParameterOverrun);
        const uint8_t* value = body + i + 2;
        switch (type) {
            case kParamDate:
                id.Date = Text(value, length);
                break;
            case kParamNumber:
            // An absence parameter fills Number with its code text, and a later parameter of the
            // same kind overwrites an earlier one.
            case kParamNumberAbsent:
                id.Number = Text(value, length);
                hasNumber = true;
                break;
            case kParamName:
            case kParamNameAbsent:
                id.Name = Text(value, length);
                break;
            default:
                break;  // parameters the program does not use
        }
        i += 2 + length;
    }
    if (!hasNumber) return Refused(TCallerId::Status::Malformed, LineSignalTexts::kNoNumber);
    id.Result = TCallerId::Status::Ok;
    return id;
}

bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

TCallerId TCallerIdParser::ParseFsk(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 3)
        return Refused(TCallerId::Status::Malformed, LineSignalTexts::kTooShort);
    const size_t length = data[1];
    // The length byte counts the body only; with the type, length and checksum bytes, a length of
    // 11 needs exactly 14 bytes.
    if (size < length + 3)
        return Refused(TCallerId::Status::Malformed, LineSignalTexts::kLengthOverrun);
    if (size > length + 3)
        return Refused(TCallerId::Status::Malformed, LineSignalTexts::kTrailingBytes);
    unsigned sum = 0;
    // The checksum byte makes the sum of all bytes a multiple of 256.
    for (size_t i = 0; i < size; ++i) sum += data[i];
    if ((sum & 0xFF) != 0)
        return Refused(TCallerId::Status::BadChecksum, LineSignalTexts::kBadChecksum);
    switch (data[0]) {
        case kSingleDataMessage:
            return ParseSdmf(data + 2, length);
        case kMultipleDataMessage:
            return ParseMdmf(data + 2, length);
        default:
            return Refused(TCallerId::Status::Malformed, LineSignalTexts::kUnknownType);
    }
}

TCallerId TCallerIdParser::ParseDtmf(std::string_view digits) {
    if (digits.empty() || (digits.front() != 'A' && digits.front() != 'B' && digits.front() != 'D'))
        return Refused(TCallerId::Status::Malformed, LineSignalTexts::kNoStartDigit);
    // Requiring two characters keeps the substr below from underflowing on a lone start letter.
    if (digits.size() < 2 || digits.back() != 'C')
        return Refused(TCallerId::Status::Malformed, LineSignalTexts::kNoEndDigit);
    const char start = digits.front();
    const std::string_view body = digits.substr(1, digits.size() - 2);
    TCallerId id;
    id.Result = TCallerId::Status::Ok;
    // For B and D, "00" gives "O" and "10" gives "P", and so does "1" after B; any other B body is
    // refused, while a D body goes on to the digit check like an A body.
    if (start != 'A') {
        if (body == "00") {
            id.Number = "O";
            return id;
        }
        if (body == "10" || (start == 'B' && body == "1")) {
            id.Number = "P";
            return id;
        }
        if (start == 'B')
            return Refused(TCallerId::Status::Malformed, LineSignalTexts::kUnknownAbsence);
    }
    // An empty body such as "AC" is refused here, because IsDigits rejects an empty string.
    if (!IsDigits(body)) return Refused(TCallerId::Status::Malformed, LineSignalTexts::kBadDigit);
    id.Number = std::string(body);
    return id;
}
