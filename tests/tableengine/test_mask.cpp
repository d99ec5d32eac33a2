// LIKE patterns: compiling, the wildcard-item limit and matching.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <vector>

#include "EVolgaError.h"
#include "TVolgaMask.h"

namespace {

// Compiles and matches in one step, so a compile error surfaces here as EVolgaError.
bool Like(const std::string& text, const std::string& pattern,
          char32_t escape = TVolgaMask::kNoEscape) {
    return TVolgaMask(pattern, escape).Matches(text);
}

// Only constructs the mask; "(compiled)" means the constructor raised no EVolgaError.
std::string MaskError(const std::string& pattern, char32_t escape = TVolgaMask::kNoEscape) {
    try {
        TVolgaMask m(pattern, escape);
    } catch (const EVolgaError& e) {
        return e.what();
    }
    return "(compiled)";
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

TEST(MaskCompile, ItemsAndTheirFlags) {
    // Each literal becomes an item holding its upper-cased character, and "_" becomes an AnyChar
    // item. "%" adds no item of its own; it flags the next item AfterWildcard. An End item always
    // closes the list.
    TVolgaMask m("a_%c");
    ASSERT_EQ(m.Items().size(), 4u);
    EXPECT_EQ(m.Items()[0].Char, U'A');
    EXPECT_TRUE(m.Items()[1].AnyChar);
    EXPECT_TRUE(m.Items()[2].AfterWildcard);
    EXPECT_EQ(m.Items()[2].Char, U'C');
    // The end marker follows the literal "c" directly, so it is not flagged.
    EXPECT_TRUE(m.Items()[3].End);
    EXPECT_FALSE(m.Items()[3].AfterWildcard);

    // "_" right after "%" is dropped; a trailing "%" flags the end marker.
    TVolgaMask dropped("%_c%");
    // For "%_c%" the "_" produces nothing, leaving C flagged AfterWildcard and End flagged by the
    // trailing "%".
    ASSERT_EQ(dropped.Items().size(), 2u);
    EXPECT_TRUE(dropped.Items()[0].AfterWildcard);
    EXPECT_TRUE(dropped.Items()[1].End);
    EXPECT_TRUE(dropped.Items()[1].AfterWildcard);

    // An empty pattern compiles to the End item alone.
    TVolgaMask empty("");
    ASSERT_EQ(empty.Items().size(), 1u);
    EXPECT_TRUE(empty.Items()[0].End);
}

TEST(MaskMatch, SingleCharacterWildcard) {
    EXPECT_TRUE(Like("abc", "a_c"));
    EXPECT_FALSE(Like("ac", "a_c"));
    EXPECT_FALSE(Like("abbc", "a_c"));
    // "?" is a second single-character wildcard, so it also matches a literal "?".
    EXPECT_TRUE(Like("a?c", "a?c"));
    EXPECT_TRUE(Like("axc", "a?c"));
    EXPECT_FALSE(Like("ab", "a__"));
}

TEST(MaskMatch, UnderscoreAfterPercentBehavesLikePercentAlone) {
    // Because the "_" is dropped, "%_c" matches the one-character text "c", which a strict
    // one-character reading would refuse.
    for (const char* text : {"c", "bc", "abc", "cc", "", "cb"})
        EXPECT_EQ(Like(text, "%_c"), Like(text, "%c")) << text;
    EXPECT_TRUE(Like("c", "%_c"));
}

TEST(MaskMatch, PercentAndStar) {
    // "*" acts like "%". A run of wildcards matches the empty text, and an empty pattern matches
    // only the empty text.
    EXPECT_TRUE(Like("", "%"));
    EXPECT_TRUE(Like("anything at all", "%"));
    EXPECT_TRUE(Like("", "*"));
    EXPECT_TRUE(Like("", "%%"));
    EXPECT_TRUE(Like("", ""));
    EXPECT_FALSE(Like("x", ""));
    // Letters match ignoring case, and the pattern must cover the whole text unless it ends in a
    // wildcard.
    EXPECT_TRUE(Like("xxABCyy", "%abc%"));
    EXPECT_TRUE(Like("abc", "%abc%"));
    EXPECT_FALSE(Like("ab", "%abc%"));
    EXPECT_FALSE(Like("a-b-c", "%abc%"));
    EXPECT_TRUE(Like("abc", "abc"));
    EXPECT_FALSE(Like("abcd", "abc"));
    EXPECT_FALSE(Like("xabc", "abc"));
    EXPECT_TRUE(Like("abcd", "abc*"));
    EXPECT_TRUE(Like("file.wav", "*.wav"));
    EXPECT_FALSE(Like("file.wav.bak", "*.wav"));
}

TEST(MaskMatch, BacktracksToLaterOccurrences) {
    // The matcher must retry later positions. For "aaab" against "%aab", the try at position 0
    // meets "a" where "b" is needed; the try at position 1 matches "aab" up to the end.
    EXPECT_TRUE(Like("aaab", "%aab"));
    EXPECT_TRUE(Like("abab", "%ab%ab"));
    // "ab" holds only one occurrence, so the second "ab" has nothing left to match.
    EXPECT_FALSE(Like("ab", "%ab%ab"));
    EXPECT_TRUE(Like("aXbYaZc", "%a%c"));
    EXPECT_TRUE(Like("mississippi", "m%iss%ppi"));
    EXPECT_TRUE(Like("mississippi", "%s_s%"));
    EXPECT_FALSE(Like("mississippi", "m%iss%ppx"));
    EXPECT_TRUE(Like("abcabd", "%ab_"));
    EXPECT_TRUE(Like("xyz", "%_%"));
}

TEST(MaskMatch, IgnoresLetterCaseIncludingNonAsciiLetters) {
    EXPECT_TRUE(Like("ABC", "abc"));
    EXPECT_TRUE(Like("abc", "ABC"));
    EXPECT_TRUE(Like("x\xC3\xA4\xC3\xB6y", "%\xC3\x84\xC3\x96%"));                // äö / ÄÖ
    EXPECT_TRUE(Like("\xD0\x9F\xD0\xA0\xD0\x98 \xD0\xBC", "\xD0\xBF\xD1\x80\xD0\xB8%"));  // ПРИ / при
    // Case folding does not equate a multi-byte character with a one-byte letter.
    EXPECT_FALSE(Like("\xC3\xA4", "a"));
}

TEST(MaskMatch, OneWildcardCharacterIsOneCodePoint) {
    // Text is read as UTF-8 code points, so one "_" covers a whole character of two, three or four
    // bytes.
    EXPECT_TRUE(Like("a\xC3\xA4" "c", "a_c"));
    EXPECT_FALSE(Like("a\xC3\xA4\xC3\xA4" "c", "a_c"));
    EXPECT_TRUE(Like("\xE2\x82\xAC", "_"));
    EXPECT_TRUE(Like("\xF0\x9F\x93\x9E", "_"));  // four-byte character
    EXPECT_FALSE(Like("\xE2\x82\xAC", "__"));
}

TEST(MaskMatch, MalformedUtf8IsMatchedBytewise) {
    // A byte that does not start a valid sequence counts as one character, and so does a truncated
    // sequence, so "_" matches either.
    EXPECT_TRUE(Like("a\xFF" "b", "a_b"));
    EXPECT_TRUE(Like("\xC3", "_"));       // truncated sequence
    // The lone first byte of a sequence does not equal the complete two-byte character.
    EXPECT_FALSE(Like("\xC3", "\xC3\xA4"));
    EXPECT_TRUE(Like("x\xE2\x82", "x%"));
    EXPECT_TRUE(Like("\x80\x80", "__"));
}

TEST(MaskCompile, AtMostThirtyItemsAfterWildcards) {
    // Thirty "%a" pairs give thirty items after a wildcard, which is the limit. The End item
    // follows a literal and is not counted.
    std::string thirty = Repeat("%a", 30);
    EXPECT_EQ(MaskError(thirty), "(compiled)");
    EXPECT_TRUE(Like(std::string(40, 'a'), thirty));
    // Adding "%b" makes a 31st counted item. The pattern has 62 characters, and "b" sits at
    // 1-based position 62.
    EXPECT_EQ(MaskError(thirty + "%b"), "'" + thirty + "%b' is an invalid mask at (62)");
    // The end marker counts too; its position is just past the last character.
    EXPECT_EQ(MaskError(thirty + "%"), "'" + thirty + "%' is an invalid mask at (62)");
    // Items without a wildcard before them do not count.
    EXPECT_EQ(MaskError(thirty + "bcd_"), "(compiled)");
    // Positions count characters, not bytes.
    std::string wide = Repeat("%\xC3\xA4", 31);
    // The pattern is 31 pairs of "%" and a two-byte character: 62 characters but 124 bytes. The
    // 31st counted item is reported at character 62.
    EXPECT_EQ(MaskError(wide), "'" + wide + "' is an invalid mask at (62)");
}

TEST(MaskMatch, AfterTheEscapeCharacterEveryCharacterStandsForItself) {
    struct Case {
        const char* Text;
        const char* Pattern;
        char32_t Escape;
        bool Matches;
    };
    // After the escape character the next pattern character is literal, even a wildcard or the
    // escape itself. An escaped letter still ignores case, and an escaped "_" after "%" is kept,
    // not dropped. A backslash is ordinary when "!" is the escape, and with "%" as the escape "%%"
    // is one literal percent.
    const Case cases[] = {
        {"50%", "50\\%", U'\\', true},
        {"500", "50\\%", U'\\', false},
        {"50% off", "%50\\%%", U'\\', true},
        {"50 calls", "%50\\%%", U'\\', false},
        {"a_b", "a\\_b", U'\\', true},
        {"axb", "a\\_b", U'\\', false},
        {"a*b", "a\\*b", U'\\', true},
        {"axxb", "a\\*b", U'\\', false},
        {"a?b", "a\\?b", U'\\', true},
        {"axb", "a\\?b", U'\\', false},
        {"a\\b", "a\\\\b", U'\\', true},
        {"a\\b", "a\\b", U'\\', false},
        {"ABC", "a\\bc", U'\\', true},  // an escaped letter ignores case too
        {"x_", "%\\_", U'\\', true},
        {"xy", "%\\_", U'\\', false},  // not "%_"
        {"a%b", "a!%b", U'!', true},
        {"a\\%b", "a\\%b", U'!', true},
        {"50%", "50%%", U'%', true},
        {"500", "50%%", U'%', false},  // "%" escapes itself
        {"a\xE2\x82\xAC"
         "b", "a\xE2\x82\xAC\xE2\x82\xAC_", U'\u20AC', true},
        {"a%b", "a\xE2\x82\xAC%_", U'\u20AC', true},
        {"axb", "a\xE2\x82\xAC%_", U'\u20AC', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Like(c.Text, c.Pattern, c.Escape), c.Matches)
            << "'" << c.Text << "' LIKE '" << c.Pattern << "'";
}

TEST(MaskCompile, EscapeCharacterAndItsErrors) {
    // EscapeCharacter decodes a text of exactly one UTF-8 character into its code point.
    EXPECT_EQ(TVolgaMask::EscapeCharacter("!"), U'!');
    EXPECT_EQ(TVolgaMask::EscapeCharacter("\xE2\x82\xAC"), U'\u20AC');
    // An empty text, two characters, or a truncated sequence all throw.
    for (const char* bad : {"", "ab", "\xE2\x82"})
        EXPECT_THROW(TVolgaMask::EscapeCharacter(bad), EVolgaError) << bad;
    // A pattern cannot end with the escape character; the error gives its position.
    EXPECT_EQ(MaskError("ab\\", U'\\'), "'ab\\' is an invalid mask at (3)");
    // An escaped escape at the end is a complete literal.
    EXPECT_EQ(MaskError("ab\\\\", U'\\'), "(compiled)");
    // Escaped characters after a wildcard count towards the limit.
    EXPECT_EQ(MaskError(Repeat("%!%", 31), U'!'),
              "'" + Repeat("%!%", 31) + "' is an invalid mask at (93)");
}

TEST(MaskMatch, HostilePatternsStayFast) {
    // The classic blow-up for naive backtracking: many wildcards and a text that almost matches.
    std::string pattern = Repeat("%a", 29) + "%b";
    std::string text(20000, 'a');
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Like(text, pattern));
    EXPECT_TRUE(Like(text + "b", pattern));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    // The limit covers both calls together. Twenty-nine "%a" and one "%b" give thirty counted
    // items, within the compile limit, against 20000 characters.
    EXPECT_LT(ms, 1000);
}

namespace {

// Reference matcher: dynamic programming over the pattern with the "_ after %" rule and the
// escape character applied.
bool ReferenceLike(const std::string& text, const std::string& pattern, char escape) {
    // The wildcard codes are negative, so they never collide with the upper-cased byte values
    // stored beside them in p.
    constexpr int kMany = -1, kOne = -2;
    std::vector<int> p;
    // pending stays true after "%" until a literal comes, so any "_" or "?" directly after one or
    // more wildcards is dropped, as TVolgaMask does.
    bool pending = false;
    for (size_t k = 0; k < pattern.size(); ++k) {
        char c = pattern[k];
        // With the escape '\0' nothing is escaped, since the generated patterns hold no NUL. The
        // generator never leaves a trailing '!', so reading pattern[++k] stays inside the string.
        const bool escaped = c == escape;
        if (escaped) c = pattern[++k];
        if (!escaped && (c == '%' || c == '*')) {
            pending = true;
            p.push_back(kMany);
        } else if (!escaped && (c == '_' || c == '?')) {
            if (!pending) p.push_back(kOne);
        } else {
            p.push_back(toupper(static_cast<unsigned char>(c)));
            pending = false;
        }
    }
    std::string t;
    for (char c : text) t += static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // m[i][j] is true when the pattern items from i match the text from j to its end.
    std::vector<std::vector<bool>> m(p.size() + 1, std::vector<bool>(t.size() + 1, false));
    // Only the end of the pattern at the end of the text starts out true.
    m[p.size()][t.size()] = true;
    for (size_t i = p.size(); i-- > 0;) {
        for (size_t j = t.size() + 1; j-- > 0;) {
            // A "%" either matches nothing and moves to the next item, or consumes one text
            // character and stays on the same item.
            if (p[i] == kMany)
                m[i][j] = m[i + 1][j] || (j < t.size() && m[i][j + 1]);
            else if (j < t.size() && (p[i] == kOne || p[i] == t[j]))
                m[i][j] = m[i + 1][j + 1];
        }
    }
    return m[0][0];
}

}  // namespace

TEST(MaskMatch, AgreesWithAReferenceMatcherOnRandomCases) {
    uint32_t seed = 12345;
    // A linear congruential step; the high bits are reduced to a value below n.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // Every other round with "!" as the escape character, and texts holding the wildcard
    // characters themselves.
    const char patternChars[] = "abA%_*?!";
    // next(7) draws from the first seven characters, leaving out '!', and next(8) includes it.
    // Non-escaping rounds build texts from "a", "b" and "B" only; escaping rounds also use the
    // wildcard characters.
    const char textChars[] = "abB%_*?!";
    for (int round = 0; round < 20000; ++round) {
        const bool escaping = round % 2;
        std::string pattern, text;
        for (uint32_t k = next(9); k > 0; --k) pattern += patternChars[next(escaping ? 8 : 7)];
        bool dangling = false;  // the pattern ends with an escape character that escapes nothing
        // A '!' that follows an unpaired '!' is itself escaped and clears the flag. So "a!!" ends
        // false and "a!" ends true.
        for (char c : pattern) dangling = escaping && !dangling && c == '!';
        // A non-'!' character gives the trailing escape something to escape, so both matchers see
        // a well-formed pattern.
        if (dangling) pattern += patternChars[next(7)];
        for (uint32_t k = next(11); k > 0; --k) text += textChars[next(escaping ? 8 : 3)];
        ASSERT_EQ(Like(text, pattern, escaping ? U'!' : TVolgaMask::kNoEscape),
                  ReferenceLike(text, pattern, escaping ? '!' : '\0'))
            << "text '" << text << "' pattern '" << pattern << "' escape " << escaping;
    }
}
