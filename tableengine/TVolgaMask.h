// A compiled LIKE pattern.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TVolgaMask {
public:
    // No escape character: every wildcard character is a wildcard.
    static constexpr char32_t kNoEscape = 0xFFFFFFFF;

    // Compiles a pattern ("%" / "*" many, "_" / "?" one character). The character after
    // `escape` (an ESCAPE clause's character) stands for itself, whatever it is. Throws
    // EVolgaError "'%s' is an invalid mask at (%d)" when more than 30 items follow a
    // multi-character wildcard, or when the pattern ends with the escape character (at its
    // position).
    explicit TVolgaMask(std::string_view pattern, char32_t escape = kNoEscape);
    // The character of an ESCAPE clause. Throws EVolgaError "'%s' is an invalid escape
    // character" unless the text is exactly one character.
    static char32_t EscapeCharacter(std::string_view text);
    // True when the whole text matches the whole pattern, ignoring case.
    bool Matches(std::string_view text) const;

    struct Item {
        bool AfterWildcard = false;  // a multi-character wildcard precedes it
        bool AnyChar = false;        // any single character
        bool End = false;            // the end-of-text marker
        char32_t Char = 0;           // upper-cased literal
    };
    const std::vector<Item>& Items() const { return items_; }

private:
    std::vector<Item> items_;
};
