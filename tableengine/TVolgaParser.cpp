/*
 * Turns query text into tokens and reads the comparisons of a condition list from them. Tokenize
 * trims the input, then reads quoted texts, runs of number characters, one- and two-character
 * symbols and words. It upper-cases reserved words and folds an aggregate name with the "("
 * directly after it into one token, whose argument may hold only words, quotes, numbers and dots.
 * ParseConditions walks that token list from a given index, building one TVolgaCField per
 * comparison linked by AND, and reports where a GROUP BY begins. Both steps throw EVolgaError on
 * malformed input.
 */
#include "TVolgaParser.h"

#include <array>
#include <string>

#include "EVolgaError.h"
#include "TVolgaMask.h"
#include "VolgaText.h"

namespace {

// These words are matched case-insensitively, and a word among them never becomes an Identifier
// token.
constexpr std::array<std::string_view, 22> kReserved = {
    "SELECT", "FROM", "WHERE", "AS",  "AND", "OR",   "NOT",   "NULL",     "JOIN",  "LEFT", "ON",
    "LIKE",   "GROUP", "BY",   "SUM", "MAX", "MIN",  "TRUE",  "FALSE",    "AVG",   "DISTINCT",
    "COUNT"};

// '$' counts as a word character but cannot start an identifier, so a word beginning with it fails
// the identifier check in Tokenize.
bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '$';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Only a-z are changed; every other byte, UTF-8 ones included, passes through unchanged.
std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Kind of a single-character symbol, or 0 when the character is none.
int SymbolKind(char c) {
    switch (c) {
        case '(': return static_cast<int>(TVolgaTokenKind::LParen);
        case ')': return static_cast<int>(TVolgaTokenKind::RParen);
        case '*': return static_cast<int>(TVolgaTokenKind::Star);
        case '+':
        case '-':
        case '/': return static_cast<int>(TVolgaTokenKind::Arith);
        case ',': return static_cast<int>(TVolgaTokenKind::Comma);
        case '.': return static_cast<int>(TVolgaTokenKind::Dot);
        case '<':
        case '=':
        case '>': return static_cast<int>(TVolgaTokenKind::Compare);
        default: return 0;
    }
}

[[noreturn]] void ComparisonError() { throw EVolgaError("Error in comparison expression"); }

bool Is(const TVolgaToken& t, TVolgaTokenKind kind, std::string_view text) {
    return t.Kind == kind && t.Text == text;
}

}  // namespace

// Expects an already upper-cased word, as Tokenize passes it, and searches kReserved linearly.
bool TVolgaParser::IsReservedWord(std::string_view upperWord) {
    for (std::string_view w : kReserved)
        if (w == upperWord) return true;
    return false;
}

std::vector<TVolgaToken> TVolgaParser::Tokenize(std::string_view input, char decimalSeparator) {
    std::string trimmed = VolgaTrim(input);
    std::string_view s = trimmed;
    std::vector<TVolgaToken> out;
    bool inAggregate = false;  // between an aggregate's "(" and its ")"
    int opened = 0, closed = 0;
    size_t i = 0;
    const size_t n = s.size();
    auto add = [&out](std::string text, TVolgaTokenKind kind) {
        out.push_back(TVolgaToken{std::move(text), kind});
    };
    while (i < n) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c == '\'' || c == '"') {
            // Quoted text; a doubled quote inside stands for one quote character.
            std::string text;
            size_t j = i + 1;
            for (;;) {
                if (j >= n) throw EVolgaError("Unmatched quote");
                // A doubled quote such as 'it''s' yields it's; a lone matching quote ends the
                // text, and the other quote character inside is plain text.
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        text.push_back(c);
                        j += 2;
                        continue;
                    }
                    break;
                }
                text.push_back(s[j++]);
            }
            add(std::move(text), TVolgaTokenKind::Quoted);
            i = j + 1;
            continue;
        }
        // A minus sign before the first digit is not part of the run: -5 becomes an Arith token
        // and then the Number 5, which ParseConditions joins back together.
        if (IsDigit(c)) {
            // Digits, "-" and the decimal separator run together: 1-2 and 01-02-2005 are one
            // number each.
            size_t j = i + 1;
            while (j < n && (IsDigit(s[j]) || s[j] == '-' || s[j] == decimalSeparator)) ++j;
            add(std::string(s.substr(i, j - i)), TVolgaTokenKind::Number);
            i = j;
            continue;
        }
        if (int kind = SymbolKind(c)) {
            std::string sym(1, c);
            // Two-character operators are taken greedily, and *= becomes a Compare token (the
            // outer-join comparison) instead of a Star.
            if (i + 1 < n && ((c == '>' && s[i + 1] == '=') || (c == '<' && s[i + 1] == '=') ||
                              (c == '<' && s[i + 1] == '>') || (c == '*' && s[i + 1] == '='))) {
                sym.push_back(s[i + 1]);
                kind = static_cast<int>(TVolgaTokenKind::Compare);
            }
            i += sym.size();
            // Inside an aggregate's argument only "." and the closing ")" are allowed. That ")" is
            // not counted in closed, just as the aggregate's "(" is not counted in opened, so the
            // final balance check stays even.
            if (inAggregate) {
                if (c == ')') {
                    inAggregate = false;  // closes the aggregate; no token
                    continue;
                }
                if (c != '.')
                    throw EVolgaError(VolgaFormat(
                        "Symbol %s is not supported in aggregate function argument", sym.c_str()));
            }
            if (c == '(') ++opened;
            if (c == ')') ++closed;
            add(std::move(sym), static_cast<TVolgaTokenKind>(kind));
            continue;
        }
        if (!IsWordChar(c))
            throw EVolgaError("Invalid symbol in parameter/identificator/reserved word");
        size_t j = i + 1;
        while (j < n && IsWordChar(s[j])) ++j;
        std::string word(s.substr(i, j - i));
        i = j;
        std::string upper = AsciiUpper(word);
        if (IsReservedWord(upper)) {
            // The "(" must come right after the name: COUNT ( with a space gives a Reserved COUNT
            // token and an LParen, and any other reserved word directly followed by "(" throws
            // Unsupported function.
            if (i < n && s[i] == '(') {
                TVolgaTokenKind agg;
                if (upper == "COUNT") agg = TVolgaTokenKind::Count;
                else if (upper == "SUM") agg = TVolgaTokenKind::Sum;
                else if (upper == "MAX") agg = TVolgaTokenKind::Max;
                else if (upper == "MIN") agg = TVolgaTokenKind::Min;
                else if (upper == "AVG") agg = TVolgaTokenKind::Avg;
                else
                    throw EVolgaError(
                        VolgaFormat("Unsupported function %s in query", upper.c_str()));
                // An aggregate cannot nest: its "(" is a symbol of the outer argument.
                if (inAggregate)
                    throw EVolgaError(
                        "Symbol ( is not supported in aggregate function argument");
                ++i;  // the parenthesis belongs to the aggregate token
                inAggregate = true;
                add(std::move(upper), agg);
                continue;
            }
            TVolgaTokenKind kind = TVolgaTokenKind::Reserved;
            if (upper == "AND" || upper == "OR" || upper == "NOT") kind = TVolgaTokenKind::Logic;
            else if (upper == "NULL") kind = TVolgaTokenKind::Null;
            else if (upper == "TRUE") kind = TVolgaTokenKind::True;
            else if (upper == "FALSE") kind = TVolgaTokenKind::False;
            add(std::move(upper), kind);
            continue;
        }
        // Only words starting with '$' fail here, since words led by a digit were read as numbers
        // earlier.
        if (!IsLetter(word[0]) && word[0] != '_')
            throw EVolgaError(
                VolgaFormat("Parameter %s is not valid identifier", word.c_str()));
        // Identifiers keep their original case; only reserved words are upper-cased.
        add(std::move(word), TVolgaTokenKind::Identifier);
    }
    // An aggregate left open counts as an unmatched parenthesis too.
    if (opened != closed || inAggregate) throw EVolgaError("Unmatched parentheses");
    return out;
}

// Reads comparisons of the form [alias.]left op [alias.][-]right [ESCAPE 'c'] linked by AND,
// starting at tokens[start]. For example, x = -5 AND t.y LIKE 'A%' ESCAPE '!' GROUP BY z yields
// two fields: the first has RightText -5, and the second has LeftAlias t, Like and Escape '!'. The
// return value is the index of BY.
size_t TVolgaParser::ParseConditions(const std::vector<TVolgaToken>& tokens, size_t start,
                                     std::vector<TVolgaCField>& out) {
    const size_t n = tokens.size();
    size_t i = start;
    // An alias is an Identifier followed directly by a Dot; both tokens are consumed and the name
    // follows them.
    auto aliasAt = [&](size_t k) {
        return k + 1 < n && tokens[k].Kind == TVolgaTokenKind::Identifier &&
               tokens[k + 1].Kind == TVolgaTokenKind::Dot;
    };
    // Each step below stops quietly when the tokens run out: a comparison cut short by the end
    // of the text is dropped.
    while (i < n) {
        TVolgaCField c;
        if (aliasAt(i)) {
            c.LeftAlias = tokens[i].Text;
            i += 2;
            if (i >= n) break;
        }
        const TVolgaToken& left = tokens[i];
        // The left side may be a field name or a quoted text; a number, NULL or any other token
        // there throws.
        if (left.Kind != TVolgaTokenKind::Identifier && left.Kind != TVolgaTokenKind::Quoted)
            ComparisonError();
        c.LeftName = left.Text;
        c.LeftKind = left.Kind;
        if (++i >= n) break;

        const TVolgaToken& op = tokens[i];
        if (op.Kind == TVolgaTokenKind::Compare) {
            if (op.Text == "=") c.Op = TVolgaCompareOp::Equal;
            else if (op.Text == ">") c.Op = TVolgaCompareOp::Greater;
            else if (op.Text == "<") c.Op = TVolgaCompareOp::Less;
            else if (op.Text == ">=") c.Op = TVolgaCompareOp::GreaterEqual;
            else if (op.Text == "<=") c.Op = TVolgaCompareOp::LessEqual;
            else if (op.Text == "<>") c.Op = TVolgaCompareOp::NotEqual;
            else if (op.Text == "*=") c.Op = TVolgaCompareOp::OuterJoin;
            else ComparisonError();
        } else if (Is(op, TVolgaTokenKind::Reserved, "LIKE")) {
            c.Op = TVolgaCompareOp::Like;
        } else if (Is(op, TVolgaTokenKind::Logic, "NOT")) {
            // NOT is accepted here only as the first half of NOT LIKE, which takes two tokens.
            if (i + 1 >= n) break;
            if (!Is(tokens[i + 1], TVolgaTokenKind::Reserved, "LIKE")) ComparisonError();
            c.Op = TVolgaCompareOp::NotLike;
            ++i;
        } else {
            ComparisonError();
        }
        if (++i >= n) break;

        if (aliasAt(i)) {
            c.RightAlias = tokens[i].Text;
            i += 2;
            if (i >= n) break;
        }
        bool negative = false;
        // A minus is read as a sign only before a Number token and is glued back onto its text; a
        // minus before anything else throws.
        if (Is(tokens[i], TVolgaTokenKind::Arith, "-")) {
            if (i + 1 >= n) break;
            if (tokens[i + 1].Kind != TVolgaTokenKind::Number) ComparisonError();
            negative = true;
            ++i;
        }
        const TVolgaToken& right = tokens[i];
        switch (right.Kind) {
            case TVolgaTokenKind::Identifier:
            case TVolgaTokenKind::Quoted:
            case TVolgaTokenKind::Number:
            case TVolgaTokenKind::Null:
            case TVolgaTokenKind::True:
            case TVolgaTokenKind::False: break;
            default: ComparisonError();
        }
        c.RightText = negative ? "-" + right.Text : right.Text;
        c.RightKind = right.Kind;
        ++i;
        // LIKE and NOT LIKE may name an escape character: ESCAPE "c". ESCAPE is no reserved
        // word, so a field may still be called so.
        const bool like = c.Op == TVolgaCompareOp::Like || c.Op == TVolgaCompareOp::NotLike;
        // EscapeCharacter throws unless the quoted text is exactly one character, so ESCAPE '' or
        // ESCAPE 'ab' fails here.
        if (like && i < n && tokens[i].Kind == TVolgaTokenKind::Identifier &&
            AsciiUpper(tokens[i].Text) == "ESCAPE") {
            if (i + 1 >= n || tokens[i + 1].Kind != TVolgaTokenKind::Quoted) ComparisonError();
            c.Escape = TVolgaMask::EscapeCharacter(tokens[i + 1].Text);
            i += 2;
        }
        // A field is stored only once it is complete, so every break above leaves its partial
        // comparison out of out.
        out.push_back(std::move(c));
        if (i >= n) break;

        const TVolgaToken& link = tokens[i];
        if (Is(link, TVolgaTokenKind::Logic, "AND")) {
            ++i;
            continue;
        }
        // Only AND links comparisons, so OR or any other token here throws. On GROUP BY the index
        // returned is that of BY, not of GROUP.
        if (Is(link, TVolgaTokenKind::Reserved, "GROUP") && i + 1 < n &&
            Is(tokens[i + 1], TVolgaTokenKind::Reserved, "BY"))
            return i + 1;
        ComparisonError();
    }
    // 0 means the tokens ran out without a GROUP BY; every complete comparison is already in out.
    return 0;
}
