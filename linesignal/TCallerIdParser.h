// Reads caller-ID messages: the FSK messages of Bell 202 and V.23 lines (the single data message
// format and the multiple data message format, which carry a type byte, a length byte, the body
// and a checksum that makes the sum of all bytes 0 modulo 256) and the DTMF digits some lines
// send between the rings ("A0123456789C"; "B00C" or "D00C" out of area, "B10C", "D10C" or "B1C"
// private). Any bytes are safe to give: nothing is read outside them. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct TCallerId {
    enum class Status { Ok, BadChecksum, Malformed };
    Status Result = Status::Malformed;
    // The number, or the absence code "P" (private) or "O" (out of area).
    std::string Number;
    // The name (UTF-8), an absence code, or empty when the message has none.
    std::string Name;
    // MMDDHHMM, or empty.
    std::string Date;
    // Why the message was refused (empty when Ok).
    std::string Problem;
};

class TCallerIdParser {
public:
    static TCallerId ParseFsk(const uint8_t* data, size_t size);
    static TCallerId ParseDtmf(std::string_view digits);
};
