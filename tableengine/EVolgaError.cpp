/*
 * Builds a std::string from printf-style arguments: one vsnprintf pass measures the length, a
 * second pass writes into an exactly sized buffer.
 */
#include "EVolgaError.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string VolgaFormat(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    // A format error (negative n) or empty output gives an empty string.
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, ap2);
        out.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(ap2);
    return out;
}
