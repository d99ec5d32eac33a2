// The filter and query language: tokens, their errors and the condition list.
#include <gtest/gtest.h>

#include "EVolgaError.h"
#include "TVolgaFilter.h"
#include "TVolgaParser.h"

namespace {

using K = TVolgaTokenKind;
using Op = TVolgaCompareOp;

// Tokenizes with the given decimal separator, the character a number may run over; the default '.'
// is the one the parser tests use.
std::vector<TVolgaToken> Tok(const std::string& text, char sep = '.') {
    return TVolgaParser::Tokenize(text, sep);
}

// "kind:text" for each token, space-separated.
std::string Dump(const std::string& text, char sep = '.') {
    std::string out;
    for (const TVolgaToken& t : Tok(text, sep)) {
        if (!out.empty()) out += ' ';
        // The kind is printed as the integer value of TVolgaTokenKind, so every expected string
        // below depends on the enum's numbering. The text is the token's normalized text: reserved
        // words upper-cased and quotes removed.
        out += std::to_string(static_cast<int>(t.Kind)) + ":" + t.Text;
    }
    return out;
}

// Only EVolgaError is caught; any other exception leaves the helper and fails the test.
std::string TokError(const std::string& text) {
    try {
        Tok(text);
    } catch (const EVolgaError& e) {
        return e.what();
    }
    return "(no error)";
}

std::vector<TVolgaCField> Conds(const std::string& text, size_t* groupAt = nullptr) {
    std::vector<TVolgaCField> out;
    // Tokens come from Tok with the default separator, and parsing starts at token 0. The returned
    // position is written through groupAt only when a pointer is given.
    size_t g = TVolgaParser::ParseConditions(Tok(text), 0, out);
    if (groupAt) *groupAt = g;
    return out;
}

// Conds runs both the tokenizer and the condition parser, so this returns the message of whichever
// of the two fails first.
std::string CondError(const std::string& text) {
    try {
        Conds(text);
    } catch (const EVolgaError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(Tokenize, KindsOfAStatement) {
    // Reserved words come out upper-cased whatever their spelling, so "or" becomes OR and "null"
    // becomes NULL. Quotes are stripped from 'q', and "1.5" stays one number because '.' is the
    // default separator.
    EXPECT_EQ(Dump("SELECT a, t.B FROM x WHERE c >= 1.5 AND d <> 'q' or NOT e *= null"),
              "5:SELECT 1:a 3:, 1:t 4:. 1:B 5:FROM 1:x 5:WHERE 1:c 10:>= 6:1.5 9:AND 1:d 10:<> "
              "2:q 9:OR 9:NOT 1:e 10:*= 13:NULL");
    // Each mark is a token of its own. "+", "-" and "/" share one kind, as do all the comparison
    // operators.
    EXPECT_EQ(Dump("( ) * + - / , . < = > >= <= <> *="),
              "11:( 12:) 7:* 8:+ 8:- 8:/ 3:, 4:. 10:< 10:= 10:> 10:>= 10:<= 10:<> 10:*=");
    // Operators split adjoining names without blanks, and ">=" is taken as one token rather than
    // ">" followed by "=".
    EXPECT_EQ(Dump("a>=b<c"), "1:a 10:>= 1:b 10:< 1:c");
    // TRUE and FALSE each get a kind of their own, while all the other words here share the
    // reserved-word kind.
    EXPECT_EQ(Dump("true False select distinct group by as join left on like from where"),
              "20:TRUE 21:FALSE 5:SELECT 5:DISTINCT 5:GROUP 5:BY 5:AS 5:JOIN 5:LEFT 5:ON 5:LIKE "
              "5:FROM 5:WHERE");
    // A "$" after the first character belongs to the identifier. COUNT and SUM without a
    // parenthesis after them are plain reserved words.
    EXPECT_EQ(Dump("MyField _x a$b count sum"), "1:MyField 1:_x 1:a$b 5:COUNT 5:SUM");
}

TEST(Tokenize, AggregatesTakeTheirParentheses) {
    // An aggregate directly followed by "(" becomes one token of its own kind. The parentheses
    // around its argument are consumed with it, and the argument's tokens remain.
    EXPECT_EQ(Dump("COUNT(a) sum(t.b) Max(c) MIN(d) avg(e)"),
              "14:COUNT 1:a 15:SUM 1:t 4:. 1:b 16:MAX 1:c 17:MIN 1:d 18:AVG 1:e");
    EXPECT_EQ(Dump("count (a)"), "5:COUNT 11:( 1:a 12:)");  // not "directly followed"
    // An unknown name before "(" stays an identifier with separate parentheses. The
    // unsupported-function error is raised only for reserved words.
    EXPECT_EQ(Dump("f(x)"), "1:f 11:( 1:x 12:)");
}

TEST(Tokenize, NumbersRunOverDashesAndTheDecimalSeparator) {
    // A number keeps digits and dashes together, even a trailing dash, so a dashed date is a
    // single number token.
    EXPECT_EQ(Dump("1-2 01-02-2005 3.25 7-"), "6:1-2 6:01-02-2005 6:3.25 6:7-");
    // A dash that does not follow a digit is an operator token; the condition parser later joins
    // it to the number after it.
    EXPECT_EQ(Dump("a=-1"), "1:a 10:= 8:- 6:1");
    // With '.' as the separator a comma is punctuation. With ',' the roles swap, so "1.5" becomes
    // a number, a dot and a number.
    EXPECT_EQ(Dump("1,5"), "6:1 3:, 6:5");
    EXPECT_EQ(Dump("1,5", ','), "6:1,5");
    EXPECT_EQ(Dump("1.5", ','), "6:1 4:. 6:5");
    // A number ends at the first letter, and the letters start a new identifier.
    EXPECT_EQ(Dump("12ab"), "6:12 1:ab");
}

TEST(Tokenize, QuotedTexts) {
    // Inside quotes, a doubled quote of the enclosing kind stands for one quote character.
    EXPECT_EQ(Dump("'O''Brien'"), "2:O'Brien");
    EXPECT_EQ(Dump("\"say \"\"hi\"\"\""), "2:say \"hi\"");
    // The other quote kind inside a text needs no doubling.
    EXPECT_EQ(Dump("'it\"s' \"it's\""), "2:it\"s 2:it's");
    // "''" gives an empty text and "''''" a single quote character.
    EXPECT_EQ(Dump("'' ''''"), "2: 2:'");
    // Blanks inside quotes are kept exactly as written. A quoted text ends at its closing quote
    // even when a letter follows directly.
    EXPECT_EQ(Dump("'a b  c'x"), "2:a b  c 1:x");
    // Multi-byte characters inside quotes are copied through byte for byte.
    EXPECT_EQ(Dump("'\xC3\xA4\xE2\x82\xAC'"), "2:\xC3\xA4\xE2\x82\xAC");
    EXPECT_EQ(Dump("'(' ')'"), "2:( 2:)");  // parentheses in quotes are not counted
}

TEST(Tokenize, BlanksAndControlCharactersAroundAreIgnored) {
    // Control characters and whitespace between tokens are skipped like blanks.
    EXPECT_EQ(Dump("\x01\t a\r\n=\t1 \x02\x1f"), "1:a 10:= 6:1");
    EXPECT_EQ(Dump(""), "");
    EXPECT_EQ(Dump(" \t\r\n"), "");
}

TEST(Tokenize, ErrorTexts) {
    // A doubled quote at the very end reads as an escaped quote, so the text is still open.
    EXPECT_EQ(TokError("a = 'abc"), "Unmatched quote");
    EXPECT_EQ(TokError("a = 'abc''"), "Unmatched quote");
    // A text opened with one quote kind is not closed by the other kind.
    EXPECT_EQ(TokError("\"abc'"), "Unmatched quote");
    // Parentheses are counted over the whole text, including the opening one taken with an
    // aggregate.
    EXPECT_EQ(TokError("(a = 1"), "Unmatched parentheses");
    EXPECT_EQ(TokError("a = 1)"), "Unmatched parentheses");
    EXPECT_EQ(TokError("COUNT(a"), "Unmatched parentheses");
    // Characters outside the accepted set all give this one message. This covers multi-byte
    // characters outside quotes and a control character directly after a name, though control
    // characters between tokens are skipped.
    EXPECT_EQ(TokError("a # 1"), "Invalid symbol in parameter/identificator/reserved word");
    EXPECT_EQ(TokError("a = !1"), "Invalid symbol in parameter/identificator/reserved word");
    EXPECT_EQ(TokError("\xC3\xA4 = 1"), "Invalid symbol in parameter/identificator/reserved word");
    EXPECT_EQ(TokError("a\x01 = 1"), "Invalid symbol in parameter/identificator/reserved word");
    // A name may not start with "$"; the message quotes the whole name.
    EXPECT_EQ(TokError("$x = 1"), "Parameter $x is not valid identifier");
    // A reserved word that is not an aggregate and is directly followed by "(" is refused as a
    // function, named in upper case.
    EXPECT_EQ(TokError("LIKE(x)"), "Unsupported function LIKE in query");
    EXPECT_EQ(TokError("a = Null(1)"), "Unsupported function NULL in query");
    // Inside an aggregate's parentheses only a name, optionally with an alias and a dot, is
    // allowed. The first other token is named in the message, whether it is "*", an operator, a
    // comma or a nested parenthesis.
    EXPECT_EQ(TokError("COUNT(*)"), "Symbol * is not supported in aggregate function argument");
    EXPECT_EQ(TokError("SUM(a+b)"), "Symbol + is not supported in aggregate function argument");
    EXPECT_EQ(TokError("MAX(a>=b)"), "Symbol >= is not supported in aggregate function argument");
    EXPECT_EQ(TokError("MIN(a,b)"), "Symbol , is not supported in aggregate function argument");
    EXPECT_EQ(TokError("COUNT(MAX(a))"),
              "Symbol ( is not supported in aggregate function argument");
}

TEST(Conditions, FieldsOperatorsAndRightSides) {
    // A quoted right side keeps its text without the quotes and is marked Quoted, not Identifier.
    auto c = Conds("FolderID='0Ab3xY9z'");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].LeftName, "FolderID");
    EXPECT_EQ(c[0].LeftKind, K::Identifier);
    EXPECT_EQ(c[0].Op, Op::Equal);
    EXPECT_EQ(c[0].RightText, "0Ab3xY9z");
    EXPECT_EQ(c[0].RightKind, K::Quoted);

    // AND is accepted in any case. "*=" maps to OuterJoin and NOT LIKE to NotLike. A quoted left
    // side names a field, with the blanks of its text kept.
    c = Conds("a > 1 AND b < 2 and c >= 3 AND d <= 4 AND e <> 5 AND f LIKE 'x%' AND g *= h "
              "AND i NOT LIKE 'y' AND 'my field' = x");
    ASSERT_EQ(c.size(), 9u);
    const Op ops[] = {Op::Greater,   Op::Less, Op::GreaterEqual, Op::LessEqual, Op::NotEqual,
                      Op::Like,      Op::OuterJoin, Op::NotLike, Op::Equal};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(c[i].Op, ops[i]) << i;
    // The right side of "g *= h" is a field reference, not a literal.
    EXPECT_EQ(c[6].RightKind, K::Identifier);
    EXPECT_EQ(c[8].LeftName, "my field");
    EXPECT_EQ(c[8].LeftKind, K::Quoted);

    // NULL, TRUE and FALSE keep their own kinds on the right, and RightText holds the upper-cased
    // word. The dashed date arrives as one number token.
    c = Conds("a = NULL AND b = TRUE AND c = false AND d = 2024-06-15");
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].RightKind, K::Null);
    EXPECT_EQ(c[1].RightKind, K::True);
    EXPECT_EQ(c[2].RightKind, K::False);
    EXPECT_EQ(c[2].RightText, "FALSE");
    EXPECT_EQ(c[3].RightKind, K::Number);
    EXPECT_EQ(c[3].RightText, "2024-06-15");
}

TEST(Conditions, LikeTakesAnEscapeCharacter) {
    // ESCAPE after a LIKE or NOT LIKE pattern takes a one-character quoted text. Anywhere else
    // ESCAPE is an ordinary identifier, so "escape = 1" parses as a normal comparison.
    auto c = Conds(
        "a LIKE 'x' ESCAPE '\\' AND b NOT LIKE y escape \"\xE2\x82\xAC\" AND "
        "escape = 1");
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].Escape, U'\\');
    // The escape is stored as the decoded code point, not as its first byte.
    EXPECT_EQ(c[1].Escape, U'\u20AC');
    EXPECT_EQ(c[2].LeftName, "escape");  // no reserved word
    // Without ESCAPE the field holds kNoEscape, the value TVolgaMask takes as "no escape
    // character".
    EXPECT_EQ(c[2].Escape, TVolgaMask::kNoEscape);
    // A quoted escape of other than one character is reported with its text. A missing or unquoted
    // escape, or ESCAPE after an operator other than LIKE, falls to the general message.
    const std::pair<const char*, const char*> errors[] = {
        {"a LIKE 'x' ESCAPE ''", "'' is an invalid escape character"},
        {"a LIKE 'x' ESCAPE '!!'", "'!!' is an invalid escape character"},
        {"a LIKE 'x' ESCAPE", "Error in comparison expression"},
        {"a LIKE 'x' ESCAPE b", "Error in comparison expression"},
        {"a = 'x' ESCAPE '!'", "Error in comparison expression"},
    };
    for (const auto& [text, error] : errors) EXPECT_EQ(CondError(text), error) << text;
}

TEST(Conditions, AliasesOnBothSides) {
    // An alias and a dot before either side fill LeftAlias or RightAlias.
    auto c = Conds("calls.date <= t2.other AND x.y = 'v'");
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].LeftAlias, "calls");
    EXPECT_EQ(c[0].LeftName, "date");
    EXPECT_EQ(c[0].RightAlias, "t2");
    EXPECT_EQ(c[0].RightText, "other");
    EXPECT_EQ(c[1].LeftAlias, "x");
    // A quoted literal on the right has no alias, so RightAlias stays empty.
    EXPECT_EQ(c[1].RightAlias, "");
}

TEST(Conditions, MinusBeforeANumberOnly) {
    // A minus on the right is joined to the number after it, giving one negative number text; this
    // also holds after "t.".
    auto c = Conds("channel = -1 AND x > t.-2.5");
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].RightText, "-1");
    EXPECT_EQ(c[0].RightKind, K::Number);
    EXPECT_EQ(c[1].RightText, "-2.5");
    // A minus before a name or a quoted text is an error, and so is a plus before anything.
    EXPECT_EQ(CondError("channel = - x"), "Error in comparison expression");
    EXPECT_EQ(CondError("channel = -'1'"), "Error in comparison expression");
    EXPECT_EQ(CondError("channel = +1"), "Error in comparison expression");
}

TEST(Conditions, OnlyAndJoinsComparisons) {
    // Only AND may link comparisons. OR, NOT before a comparison or an operator, a missing link,
    // commas, parentheses, a literal on the left, "==", IS, GROUP without BY and "alias.*" all
    // give the one general message.
    EXPECT_EQ(CondError("a = 1 OR b = 2"), "Error in comparison expression");
    EXPECT_EQ(CondError("NOT a = 1"), "Error in comparison expression");
    EXPECT_EQ(CondError("a = 1 AND NOT b = 2"), "Error in comparison expression");
    EXPECT_EQ(CondError("a NOT = 1"), "Error in comparison expression");
    EXPECT_EQ(CondError("a = 1 b = 2"), "Error in comparison expression");
    EXPECT_EQ(CondError("a = 1, b = 2"), "Error in comparison expression");
    EXPECT_EQ(CondError("(a = 1)"), "Error in comparison expression");
    EXPECT_EQ(CondError("a = (1)"), "Error in comparison expression");
    EXPECT_EQ(CondError("1 = a"), "Error in comparison expression");
    EXPECT_EQ(CondError("a == 1"), "Error in comparison expression");
    EXPECT_EQ(CondError("a IS NULL"), "Error in comparison expression");
    EXPECT_EQ(CondError("a = 1 GROUP a"), "Error in comparison expression");
    EXPECT_EQ(CondError("a = 1 GROUP"), "Error in comparison expression");
    EXPECT_EQ(CondError("a = b.*"), "Error in comparison expression");
}

TEST(Conditions, ComparisonCutShortByTheEndIsDropped) {
    // Input that ends inside a comparison yields no condition and no error. This includes an empty
    // text, a bare name and an alias waiting for its field.
    for (const char* text : {"", "a", "t.", "t.a", "a =", "a NOT", "a = t.", "a = -",
                             "a LIKE"})
        EXPECT_EQ(Conds(text).size(), 0u) << text;
    // Only the trailing incomplete comparison after AND is dropped; the complete comparison before
    // it stays.
    for (const char* text : {"a = 1 AND", "a = 1 AND b", "a = 1 AND b <>", "a = 1 AND x.b = y."})
        EXPECT_EQ(Conds(text).size(), 1u) << text;
}

TEST(Conditions, GroupByEndsTheListAndGivesItsPosition) {
    size_t at = 99;
    auto c = Conds("a = 1 AND b = 2 GROUP BY a", &at);
    EXPECT_EQ(c.size(), 2u);
    EXPECT_EQ(at, 8u);  // a = 1 AND b = 2 GROUP [BY] a
    // Without GROUP BY the returned position is 0.
    Conds("a = 1", &at);
    EXPECT_EQ(at, 0u);

    // Parsing can start inside a statement, after WHERE.
    auto tokens = Tok("SELECT x FROM t WHERE x = 3 GROUP BY x");
    std::vector<TVolgaCField> out;
    // The token positions are SELECT 0, x 1, FROM 2, t 3, WHERE 4, x 5, = 6, 3 7, GROUP 8 and BY
    // 9. Starting at 5, the result is 9, the position of BY counted in the whole token list.
    EXPECT_EQ(TVolgaParser::ParseConditions(tokens, 5, out), 9u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].RightText, "3");
}

TEST(FilterText, ParsesWholeTextAndForgetsConditionsOnError) {
    TVolgaFormatSettings fmt;
    TVolgaFilter f;
    // SetText tokenizes with the settings' decimal separator, parses the conditions and keeps the
    // text.
    f.SetText("a = 1 AND b = 'x'", fmt);
    EXPECT_EQ(f.Conditions().size(), 2u);
    EXPECT_EQ(f.Text(), "a = 1 AND b = 'x'");
    // A failing SetText rethrows and leaves the filter empty, discarding the conditions of the
    // last good text as well.
    EXPECT_THROW(f.SetText("a = 1 OR b = 2", fmt), EVolgaError);
    EXPECT_TRUE(f.IsEmpty());
    f.SetText("a = 1", fmt);
    EXPECT_THROW(f.SetText("a = 'x", fmt), EVolgaError);
    EXPECT_TRUE(f.IsEmpty());
    f.SetText("a = 1", fmt);
    try {
        f.SetText("a = 1 GROUP BY a", fmt);  // queries only
        ADD_FAILURE() << "GROUP BY accepted in a filter";
    } catch (const EVolgaError& e) {
        // In a filter, GROUP BY is not accepted and is reported with the general comparison
        // message.
        EXPECT_STREQ(e.what(), "Error in comparison expression");
    }
    EXPECT_TRUE(f.IsEmpty());
    // A blank text leaves an empty filter and raises no error.
    f.SetText("   ", fmt);
    EXPECT_TRUE(f.IsEmpty());
    fmt.DecimalSeparator = ',';
    // The separator taken from fmt makes "1,5" one number token.
    f.SetText("amount > 1,5", fmt);
    ASSERT_EQ(f.Conditions().size(), 1u);
    EXPECT_EQ(f.Conditions()[0].RightText, "1,5");
}
