/*
 * Converts, compares, trims and splits UTF-8 field texts. VolgaDecodeUtf8 and Encode form a round
 * trip: a byte that does not start a well-formed sequence becomes one code point in
 * U+DC80..U+DCFF, and Encode writes that code point back as the same byte. This lets VolgaUpper
 * case-map any byte string. The comparisons and upper-casing take a byte-wise ASCII path when no
 * byte is 0x80 or above, and use the shared locale only otherwise.
 */
#include "VolgaText.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>

// The locale is built on the first call and shared by every later caller, and the language runs
// the static initializer once even if first calls happen at the same time. When C.UTF-8 cannot be
// created, it falls back to the plain C locale for character types only.
locale_t VolgaUtf8Locale() {
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK | LC_COLLATE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
        return l;
    }();
    return loc;
}

// Requires i < s.size(). Example: "é" (C3 A9) at i=0 takes the two-byte branch with cp = 0x03,
// then (0x03 << 6) | 0x29 = 0xE9, and leaves i at 2.
char32_t VolgaDecodeUtf8(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        len = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xDC00 + c;  // lone byte: kept distinct and round-tripped by Encode
    }
    // Rejects a sequence whose last continuation byte would lie at or past the end. Example: a
    // three-byte lead E2 at i=4 in a six-byte text would need s[5] and s[6], and 4+2 >= 6 sends it
    // to the lone-byte path.
    if (i + len >= s.size()) {
        ++i;
        return 0xDC00 + c;
    }
    for (int k = 1; k <= len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is consumed, so the bytes after it are decoded again from their own
        // position.
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xDC00 + c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len + 1;
    return cp;
}

namespace {

// U+DC80..U+DCFF is tested first, so a lone byte goes back out as that single raw byte (0xDCB5
// writes 0xB5). Every other value gets its 1- to 4-byte UTF-8 form.
void Encode(char32_t cp, std::string& out) {
    if (cp >= 0xDC80 && cp <= 0xDCFF) {
        out.push_back(static_cast<char>(cp - 0xDC00));
    } else if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

// The result can differ from the input in byte length, because a code point and its upper form may
// need different UTF-8 lengths, so the reserve is only a starting size.
std::string VolgaUpper(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    if (IsAscii(s)) {
        for (char c : s) out.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
        return out;
    }
    locale_t loc = VolgaUtf8Locale();
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = VolgaDecodeUtf8(s, i);
        // Lone-byte code points skip towupper_l, so they stay in their range and Encode restores
        // the original byte.
        if (cp < 0xDC80 || cp > 0xDCFF) cp = static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), loc));
        Encode(cp, out);
    }
    return out;
}

// Turns the sign-only result of std::string_view::compare into exactly -1, 0 or 1.
int VolgaCompareTextCS(std::string_view a, std::string_view b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// For pure ASCII it folds a-z to A-Z byte by byte, so "abc" vs "ABD" gives -1 at the third byte
// and "ab" vs "ABC" gives -1 by length. Otherwise both texts are upper-cased through VolgaUpper
// and their bytes are compared.
int VolgaCompareTextCI(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x >= 'a' && x <= 'z') x -= 32;
            if (y >= 'a' && y <= 'z') y -= 32;
            if (x != y) return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
    return VolgaCompareTextCS(VolgaUpper(a), VolgaUpper(b));
}

// Example: "ab" vs "ABC", ignoring case, compares the two-byte prefixes "ab" and "AB", finds them
// equal and returns -1 because "ab" is shorter. "" vs "x" returns -1 without any comparison.
int VolgaCompareText(std::string_view a, std::string_view b, bool caseInsensitive) {
    if (a.empty() || b.empty()) {
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
    size_t n = std::min(a.size(), b.size());
    int c = caseInsensitive ? VolgaCompareTextCI(a.substr(0, n), b.substr(0, n))
                            : VolgaCompareTextCS(a.substr(0, n), b.substr(0, n));
    if (c != 0) return c;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Example: "aé" (61 C3 A9) cut to 2 finds s[2] is a continuation byte, so cut steps back to 1 and
// "a" is returned. The result can be shorter than maxBytes but never longer.
std::string VolgaCutUtf8(std::string_view s, size_t maxBytes) {
    if (s.size() <= maxBytes) return std::string(s);
    size_t cut = maxBytes;
    // Step back over continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return std::string(s.substr(0, cut));
}

// Texts of different byte length are never equal here, even when their upper-cased forms would
// match.
bool VolgaSameTextCI(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return VolgaCompareTextCI(a, b) == 0;
}

// Every byte at or below the space is dropped from both ends, which includes tabs, line ends and
// other control bytes. Bytes of 0x80 and above are kept, so UTF-8 characters are not cut into.
std::string VolgaTrim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// The loop runs while pos <= size, so the piece after the last ';' is read too, even when it is
// empty. Example: "a; b;;c;" gives a, b, c, and an empty string gives an empty list.
std::vector<std::string> VolgaSplitNames(const std::string& names) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= names.size()) {
        size_t end = names.find(';', pos);
        if (end == std::string::npos) end = names.size();
        std::string n = VolgaTrim(std::string_view(names).substr(pos, end - pos));
        if (!n.empty()) out.push_back(n);
        pos = end + 1;
    }
    return out;
}
