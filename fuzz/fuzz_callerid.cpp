// Fuzzes the caller-ID path: any bytes must be read without a crash, as a message (type, length,
// body, checksum), as DTMF digits, and sent over the line as an FSK transmission for the
// detector to hear. Checked on the way:
// - a message the parser accepts has a number, and refusals say why;
// - a transmission of a message the parser accepts (as far as its length byte reaches) is heard by
// the detector with the same
//   number and name, and starts no call; one it refuses never yields a caller ID.
//
// The first byte picks the mode (0: message, 1: digits, 2: the message on the line, Bell 202
// or V.23 by the second byte's lowest bit).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "TCallerIdParser.h"
#include "TLineDetector.h"
#include "TLineSignalGenerator.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_callerid: %s\n", what);
    std::abort();
}

void CheckResult(const TCallerId& id) {
    if (id.Result == TCallerId::Status::Ok) {
        if (id.Number.empty()) Fail("an accepted message has no number");
        if (!id.Problem.empty()) Fail("an accepted message has a problem");
    } else if (id.Problem.empty()) {
        Fail("a refused message does not say why");
    }
}

// A transmission longer than any caller ID (258 bytes) is no more instructive, only slower.
constexpr size_t kLongestOnTheLine = 300;

void OnTheLine(const uint8_t* data, size_t size) {
    if (size < 1 || size > kLongestOnTheLine) return;
    const bool v23 = data[0] & 1;
    const std::vector<uint8_t> message(data + 1, data + size);
    // A receiver takes as many bytes as the length byte says; what follows is not read.
    const size_t read = message.size() >= 2 ? std::min(message.size(), size_t(message[1]) + 3) : 0;
    const TCallerId parsed = TCallerIdParser::ParseFsk(message.data(), read);
    CheckResult(parsed);

    TLineSignalGenerator g;
    g.Silence(0.3);
    if (v23)
        g.V23(message, -20);
    else
        g.Bell202(message, -20);
    g.Silence(1);
    TLineDetector d;
    std::vector<TLineEvent> events;
    d.Process(g.Samples().data(), g.Samples().size(), events);

    int heard = 0;
    for (const TLineEvent& e : events) {
        if (e.Type == TLineEvent::Kind::CallStarted)
            Fail("a caller-ID transmission started a call");
        if (e.Type != TLineEvent::Kind::CallerId) continue;
        ++heard;
        if (parsed.Result != TCallerId::Status::Ok) Fail("a refused message gave a caller ID");
        if (e.Number != parsed.Number || e.Name != parsed.Name)
            Fail("the caller ID heard differs from the message sent");
    }
    if (parsed.Result == TCallerId::Status::Ok && heard != 1)
        Fail("an accepted message was not heard once");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    switch (mode) {
        case 0:
            CheckResult(TCallerIdParser::ParseFsk(data, size));
            break;
        case 1:
            CheckResult(TCallerIdParser::ParseDtmf(
                std::string_view(reinterpret_cast<const char*>(data), size)));
            break;
        default:
            OnTheLine(data, size);
            break;
    }
    return 0;
}
