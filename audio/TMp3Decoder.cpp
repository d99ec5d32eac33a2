/*
 * Wraps one libmpg123 feed handle per decoder that is limited to signed 16-bit mono output at
 * every rate the library lists. Convert hands over all its input at once, then drains decoded PCM
 * in fixed-size pieces until the library wants more bytes, and records the stream rate whenever a
 * new format is reported.
 */
#include "TMp3Decoder.h"

#include <mpg123.h>

#include <mutex>
#include <string>

#include "EAudioError.h"

namespace {
void InitLibrary() {
    static std::once_flag once;
    // The library is initialised once per process, however many decoders are made, before any
    // handle is created.
    std::call_once(once, [] { mpg123_init(); });
}
}  // namespace

TMp3Decoder::TMp3Decoder() {
    InitLibrary();
    int err = MPG123_OK;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_) throw EAudioError("The MP3 decoder could not be created.");
    mpg123_param(mh_, MPG123_FLAGS, MPG123_QUIET | MPG123_MONO_MIX, 0.0);
    // Only 16-bit mono output, at whatever rate the stream has.
    mpg123_format_none(mh_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(mh_, rates[i], MPG123_MONO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh_) != MPG123_OK) {
        mpg123_delete(mh_);
        throw EAudioError("The MP3 decoder could not be opened.");
    }
}

TMp3Decoder::~TMp3Decoder() {
    mpg123_close(mh_);
    mpg123_delete(mh_);
}

size_t TMp3Decoder::MaxOutputBytes(size_t inputBytes) const {
    // Example: 100 input bytes give (100 / 48 + 1) × 1152 × 2 = 3 × 2304 = 6912 bytes.
    return inputBytes == 0 ? 0 : (inputBytes / 48 + 1) * 1152 * 2;
}

size_t TMp3Decoder::Convert(std::span<const uint8_t> in, std::vector<uint8_t>& out) {
    const unsigned char* feed = in.data();
    size_t feedSize = in.size();
    for (;;) {
        constexpr size_t kRoom = 1152 * 2 * 4;
        const size_t at = out.size();
        out.resize(at + kRoom);
        size_t done = 0;
        const int rc = mpg123_decode(mh_, feed, feedSize, out.data() + at, kRoom, &done);
        out.resize(at + done);
        // The input goes in only on the first call; later calls pass nothing, so the library only
        // drains what it already holds.
        feed = nullptr;
        feedSize = 0;
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh_, &rate, &channels, &encoding);
            rate_ = rate;
            continue;
        }
        if (rc == MPG123_OK) {
            if (done == 0) break;  // nothing more now; the rest comes with the next bytes
            continue;
        }
        if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) break;
        throw EAudioError(std::string("The MP3 decoder failed: ") + mpg123_plain_strerror(rc));
    }
    // Every byte counts as consumed, since libmpg123 keeps what it has not decoded yet.
    return in.size();
}
