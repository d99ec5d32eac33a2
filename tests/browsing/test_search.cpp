// The search: the statement text for every field and operator, and the search grid's calls
// against SQLite's for the same criteria over the same generated calls.
#include <QTemporaryDir>
#include <fstream>
#include <random>

#include "CallsTableGenerator.h"
#include "DatabaseFixture.h"
#include "TCallSearch.h"
#include "TSearchModel.h"
#include "TSearchStatement.h"
#include "TSqliteCalls.h"
#include "TfmPelmorantDB.h"

namespace {

using Field = TSearchStatement::Field;
using Criterion = TSearchStatement::Criterion;

// Builds a text-field criterion, setting only the field, the operator and the text; every other
// member keeps the Criterion default. Across these tests the operator index means 0 contains, 1
// doesn't contain, 2 is, 3 is not, 4 starts with and 5 ends with, matching the order of textOps
// below.
Criterion Text(Field field, int op, const QString& value) {
    Criterion c;
    c.CriterionField = field;
    c.Operator = op;
    c.Text = value;
    return c;
}

// Builds a criterion for a numeric field (channel, age in days, direction), setting only the
// field, the operator and the number.
Criterion Number(Field field, int op, int value) {
    Criterion c;
    c.CriterionField = field;
    c.Operator = op;
    c.Number = value;
    return c;
}

// A fixed "today" makes age-in-days conditions repeatable. For example, 10 days back from
// 2026-12-10 is 2026-11-30, the day the expected strings name.
const QDate kToday(2026, 12, 10);

// ISO format settings make dates come out as yyyy-MM-dd and times as HH:mm:ss, which the expected
// strings below rely on. The conjunction defaults to AND.
QString Statement(const std::vector<Criterion>& rows, const QString& conjunction = "AND") {
    return TSearchStatement::Build(rows, conjunction, kToday, TVolgaFormatSettings::Iso());
}

// Gives one row's condition on its own, without the SELECT prefix or any conjunction.
QString Condition(const Criterion& c) {
    return TSearchStatement::Condition(c, kToday, TVolgaFormatSettings::Iso());
}

}  // namespace

// The first condition follows WHERE directly. Each conjunction ends the previous condition's line,
// so the next condition starts after a newline.
TEST(SearchStatement, OneRowAndTwoRows) {
    EXPECT_EQ(Statement({Text(Field::Memo, 0, "abc")}),
              "SELECT * FROM calls WHERE calls.memo LIKE \"%abc%\" ESCAPE \"\\\"");
    EXPECT_EQ(Statement({Text(Field::Memo, 0, "abc"), Number(Field::Channel, 0, 1)}),
              "SELECT * FROM calls WHERE calls.memo LIKE \"%abc%\" ESCAPE \"\\\" AND\n"
              "calls.channel = 1");
    EXPECT_EQ(Statement({Text(Field::Memo, 2, "x"), Number(Field::Channel, 1, 0),
                         Number(Field::CallDirection, 0, 2)},
                        "OR"),
              "SELECT * FROM calls WHERE calls.memo LIKE \"x\" ESCAPE \"\\\" OR\n"
              "calls.channel <> 0 OR\ncalls.inOut = 2");
}

TEST(SearchStatement, EveryFieldAndOperator) {
    // The typed value v%_*?\ has its wildcard characters and the escape character escaped in
    // every LIKE pattern, and stays as typed for "is not".
    const QString typed = "v%_*?\\", v = "v\\%\\_\\*\\?\\\\", end = "\" ESCAPE \"\\\"";
    // Indexed by operator. Memo offers only four operators, so it is checked against the first
    // four entries, while Caller ID and DTMF use all six.
    const QStringList textOps = {" LIKE \"%" + v + "%" + end, " NOT LIKE \"%" + v + "%" + end,
                                 " LIKE \"" + v + end,        " <> \"" + typed + "\"",
                                 " LIKE \"" + v + "%" + end,  " LIKE \"%" + v + end};
    const std::pair<Field, QString> texts[] = {{Field::Memo, "calls.memo"},
                                               {Field::CallerId, "calls.callerID"},
                                               {Field::Dtmf, "calls.DTMF"}};
    for (const auto& [field, column] : texts) {
        // The operator count doubles as the loop bound, so a change in Operators() shows up here
        // before any string is compared.
        const int count = static_cast<int>(TSearchStatement::Operators(field).size());
        EXPECT_EQ(count, field == Field::Memo ? 4 : 6);
        for (int op = 0; op < count; ++op)
            EXPECT_EQ(Condition(Text(field, op, typed)), column + textOps[op])
                << column.toStdString() << op;
    }

    // Date and time share one operator order, so a single loop sets both criteria to the same
    // index.
    Criterion date;
    date.CriterionField = Field::Date;
    date.Date = QDate(2026, 3, 7);
    Criterion time;
    time.CriterionField = Field::Time;
    time.Time = QTime(9, 5, 30);
    const char* ops[] = {"=", "<>", "<=", ">="};  // is, is not, Is before, Is after
    for (int op = 0; op < 4; ++op) {
        date.Operator = time.Operator = op;
        EXPECT_EQ(Condition(date), QString("calls.date %1 \"2026-03-07\"").arg(ops[op]));
        EXPECT_EQ(Condition(time), QString("calls.StartTime %1 \"09:05:30\"").arg(ops[op]));
    }
    // Age in days counts back from today: older calls are dated before that day.
    EXPECT_EQ(Condition(Number(Field::AgeInDays, 0, 10)), "calls.date = \"2026-11-30\"");
    // Operator 1 writes > and operator 2 writes <. Both compare against the same day, counted back
    // from kToday.
    EXPECT_EQ(Condition(Number(Field::AgeInDays, 1, 10)), "calls.date > \"2026-11-30\"");
    EXPECT_EQ(Condition(Number(Field::AgeInDays, 2, 10)), "calls.date < \"2026-11-30\"");
    // Channel uses strict < and >, unlike the <= and >= of date and time.
    const char* channelOps[] = {"=", "<>", "<", ">"};
    for (int op = 0; op < 4; ++op)
        EXPECT_EQ(Condition(Number(Field::Channel, op, 3)),
                  QString("calls.channel %1 3").arg(channelOps[op]));
    EXPECT_EQ(Condition(Number(Field::CallDirection, 1, 1)), "calls.inOut <> 1");
    // The folder condition ignores the operator and writes no space before "=". An empty folder id
    // still yields a quoted empty value.
    Criterion folder;
    folder.CriterionField = Field::Folder;
    EXPECT_EQ(Condition(folder), "calls.FolderID= \"\"");
    folder.FolderId = "0Ab3xY9z";
    EXPECT_EQ(Condition(folder), "calls.FolderID= \"0Ab3xY9z\"");
}

// A typed double quote is doubled inside the double-quoted literal, so say "hi" becomes say ""hi""
// rather than ending the literal early.
TEST(SearchStatement, TypedQuotesAreDoubled) {
    EXPECT_EQ(Condition(Text(Field::CallerId, 2, "say \"hi\"")),
              "calls.callerID LIKE \"say \"\"hi\"\"\" ESCAPE \"\\\"");
    EXPECT_EQ(Condition(Text(Field::Memo, 0, "\"")), "calls.memo LIKE \"%\"\"%\" ESCAPE \"\\\"");
}

namespace {

// Calls with memos and caller IDs that mix letter case, quotes, wildcard characters and
// non-ASCII letters (none whose capital is two letters, such as "ß": the engine capitalises
// letter by letter).
std::vector<callsgen::CallRow> SearchRows(int count) {
    // The fixed seeds 4242 and 7 give the same rows on every run. Memo, channel, date and start
    // time are always overwritten so that random criteria drawn from these rows hit many calls.
    callsgen::CallsGenerator gen(4242);
    std::mt19937 rng(7);
    const std::vector<std::string> words = {"urgent", "Urgent", "say \"hi\"", "O'Brien",
                                            "\xC3\xBC"
                                            "ber",  // über
                                            "\xC3\x9C"
                                            "BER",  // ÜBER
                                            "\xC3\x84"
                                            "rger",  // Ärger
                                            "call", "back", "12", "\"", "ab",
                                            // Typed wildcards, and what they would match as such.
                                            "50%", "50 calls", "a_b", "a*b", "a?b", "axb",
                                            "C:\\temp", "C:temp"};
    std::vector<callsgen::CallRow> rows;
    for (int i = 0; i < count; ++i) {
        callsgen::CallRow r = gen.Next();
        r.Memo.clear();
        // Each memo gets 0 to 3 words joined by single spaces, so a zero draw leaves it empty.
        for (int w = static_cast<int>(rng() % 4); w > 0; --w)
            r.Memo += (r.Memo.empty() ? "" : " ") + words[rng() % words.size()];
        // About one call in five takes a caller ID from the word list; the rest keep the
        // generator's value.
        if (rng() % 5 == 0) r.CallerId = words[rng() % words.size()];
        r.Channel = static_cast<int>(rng() % 4);
        r.Year = 2026;
        // Month is 11 or 12 and day is 1 to 10, so calls fall 0 to 39 days before kToday. This is
        // the same range RandomCriterion draws for age in days with rng() % 40.
        r.Month = 11 + static_cast<int>(rng() % 2);
        r.Day = 1 + static_cast<int>(rng() % 10);
        // Start times are 08:00, 08:30, 09:00 or 09:30, so a time criterion taken from one row
        // matches about a quarter of the calls.
        r.StartMs = (8 * 3600 + static_cast<int>(rng() % 4) * 1800) * 1000;
        rows.push_back(std::move(r));
    }
    return rows;
}

// A text test as the search means it, with letters compared after upper-casing (every letter,
// not only ASCII ones): the reference the SQLite side calls for the text criteria.
void TextMatches(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Called as text_matches(op, stored text, typed value). The text lambda turns an SQL NULL into
    // an empty string, so a NULL column compares like an empty one.
    const int op = sqlite3_value_int(argv[0]);
    auto text = [](sqlite3_value* v) {
        const unsigned char* t = sqlite3_value_text(v);
        return QString::fromUtf8(t ? reinterpret_cast<const char*>(t) : "");
    };
    const QString field = text(argv[1]), value = text(argv[2]);
    // Both sides are upper-cased, so every operator except "is not" ignores case. contains,
    // startsWith and endsWith compare plain characters, which makes %, _, *, ? and backslash
    // literal: this is the reading the escaped LIKE patterns must reproduce.
    const QString f = field.toUpper(), v = value.toUpper();
    bool result = false;
    switch (op) {
        case 0:
            result = f.contains(v);
            break;
        case 1:
            result = !f.contains(v);
            break;
        case 2:
            result = f == v;
            break;
        case 3:
            result = field != value;
            break;  // "is not" compares the text as stored
        case 4:
            result = f.startsWith(v);
            break;
        case 5:
            result = f.endsWith(v);
            break;
    }
    sqlite3_result_int(ctx, result ? 1 : 0);
}

// Produces an SQL single-quoted literal with each ' doubled, so O'Brien becomes 'O''Brien'. Double
// quotes and backslashes pass through unchanged; it works on the UTF-8 bytes of the string.
std::string SqlQuote(const QString& s) {
    std::string q = "'";
    for (char ch : s.toStdString()) {
        if (ch == '\'') q += '\'';
        q += ch;
    }
    return q + "'";
}

// The same criterion as SQLite conditions over the mirrored rows.
std::string SqliteCondition(const Criterion& c, const QDate& today) {
    // Indexed by the criterion's operator, in the same order the date and time statements use: =,
    // <>, <=, >=.
    const char* cmp4[] = {" = ", " <> ", " <= ", " >= "};
    switch (c.CriterionField) {
        case Field::Memo:
        case Field::CallerId:
        case Field::Dtmf: {
            const char* column = c.CriterionField == Field::Memo       ? "Memo"
                                 : c.CriterionField == Field::CallerId ? "callerID"
                                                                       : "dtmf";
            // The typed text goes to the registered text_matches function, so the SQLite side
            // never meets LIKE wildcards or escapes.
            return "text_matches(" + std::to_string(c.Operator) + ", " + column + ", " +
                   SqlQuote(c.Text) + ")";
        }
        case Field::Date:
            return std::string("Date") + cmp4[c.Operator] + SqlQuote(c.Date.toString("yyyy-MM-dd"));
        case Field::Time:
            return std::string("startTime") + cmp4[c.Operator] +
                   SqlQuote(c.Time.toString("HH:mm:ss"));
        case Field::AgeInDays: {
            // Today minus the day count, for example 10 giving '2026-11-30', compared with =, > or
            // < as TSearchStatement writes them.
            const char* ops[] = {" = ", " > ", " < "};
            return std::string("Date") + ops[c.Operator] +
                   SqlQuote(today.addDays(-c.Number).toString("yyyy-MM-dd"));
        }
        case Field::Channel: {
            const char* ops[] = {" = ", " <> ", " < ", " > "};
            return std::string("Channel") + ops[c.Operator] + std::to_string(c.Number);
        }
        case Field::Folder:
            return "FolderId = " + SqlQuote(c.FolderId);
        case Field::CallDirection:
            return std::string("inOut") + (c.Operator == 0 ? " = " : " <> ") +
                   std::to_string(c.Number);
    }
    // This is reached only for a field value outside the nine handled above, and then yields "1",
    // a condition every row meets.
    return "1";
}

// The same generated rows are loaded twice, once as the Calls.d image the application database
// opens and once into the SQLite mirror, so every search can be checked against an SQL query over
// identical data.
class SearchTest : public DatabaseFixture {
protected:
    void SetUp() override {
        DatabaseFixture::SetUp();
        clock.now = QDateTime(kToday, QTime(12, 0));
        rows = SearchRows(2500);
        // The temporary stream is flushed and closed at the end of this statement, before
        // OpenDatabase reads the image.
        std::ofstream(globals.AppDataDir.toStdString() + "/Calls.d", std::ios::binary)
            << callsgen::CallsImage(rows);
        db = std::make_unique<TfmPelmorantDB>(globals, settings);
        ASSERT_TRUE(db->OpenDatabase());
        model = std::make_unique<TSearchModel>(db->Calls());
        search = std::make_unique<TCallSearch>(*db);
        sql.Insert(rows);
        // Registers text_matches with three arguments for the queries that Expected builds from
        // SqliteCondition.
        sqlite3_create_function(sql.Handle(), "text_matches", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                nullptr, TextMatches, nullptr, nullptr);
    }
    // The search grid's calls.
    std::vector<std::string> Found() {
        std::vector<std::string> ids;
        // Before any search, or after a rejected one, the search dataset is inactive and the
        // result is an empty list.
        if (!db->Calls().ForTests().Search.Active()) return ids;
        const int callId = db->Calls().ForTests().Search.FieldByName("callID").FieldNo();
        for (int r = 0; r < model->rowCount(); ++r)
            ids.push_back(db->Calls().ForTests().Search.TextAt(r, callId));
        // Sorting both this list and Expected's makes the comparison ignore row order.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<std::string> Expected(const std::vector<Criterion>& criteria) {
        // Joins the criteria with AND only, so it serves as a reference just for statements built
        // with the default conjunction.
        std::string where;
        for (const Criterion& c : criteria)
            where += (where.empty() ? "" : " AND ") + SqliteCondition(c, kToday);
        std::vector<std::string> ids = sql.Column0("SELECT callID FROM calls WHERE " + where);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    Criterion RandomCriterion(std::mt19937& rng) {
        // Values come from an existing row, so equality criteria usually match at least that call.
        const callsgen::CallRow& r = rows[rng() % rows.size()];
        Criterion c;
        // Nine indexes cover the nine fields that the switch below handles.
        c.CriterionField = TSearchStatement::FieldAt(static_cast<int>(rng() % 9));
        const int ops = static_cast<int>(TSearchStatement::Operators(c.CriterionField).size());
        // A field with no listed operators gets operator 0, which avoids taking a remainder by
        // zero.
        c.Operator = ops > 0 ? static_cast<int>(rng() % static_cast<unsigned>(ops)) : 0;
        // A whole value, a piece of one, a case change, or text no call has.
        auto piece = [&rng](const QString& s) {
            switch (rng() % 4) {
                case 0:
                    return s;
                case 1:
                    // Takes up to three characters from a random start between 0 and the length,
                    // so "urgent" with start 2 gives "gen". A start at the end, or an empty memo,
                    // gives an empty text.
                    return s.mid(static_cast<int>(rng() % (s.size() + 1)), 3);
                case 2:
                    return s.toUpper();
                default:
                    return QString("nowhere");
            }
        };
        switch (c.CriterionField) {
            case Field::Memo:
                c.Text = piece(QString::fromStdString(r.Memo));
                break;
            case Field::CallerId:
                c.Text = piece(QString::fromStdString(r.CallerId));
                break;
            case Field::Dtmf:
                c.Text = piece(QString::fromStdString(r.Dtmf));
                break;
            case Field::Date:
                c.Date = QDate(r.Year, r.Month, r.Day);
                break;
            case Field::Time:
                c.Time = QTime::fromMSecsSinceStartOfDay(r.StartMs);
                break;
            case Field::AgeInDays:
                c.Number = static_cast<int>(rng() % 40);
                break;
            case Field::Channel:
                c.Number = static_cast<int>(rng() % 4);
                break;
            case Field::Folder:
                // About one time in eight the folder id is empty.
                c.FolderId = rng() % 8 ? QString::fromStdString(r.FolderId) : "";
                break;
            case Field::CallDirection:
                c.Number = static_cast<int>(rng() % 3);
                break;
        }
        return c;
    }

    std::vector<callsgen::CallRow> rows;
    std::unique_ptr<TfmPelmorantDB> db;
    std::unique_ptr<TSearchModel> model;
    std::unique_ptr<TCallSearch> search;
    TSqliteCalls sql;
};

}  // namespace

TEST_F(SearchTest, RandomCriteriaFindWhatSqliteFinds) {
    std::mt19937 rng(99);
    // some counts rounds with at least one expected call, and notAll counts rounds that exclude at
    // least one call. Requiring more than 75 of 300 for each guards against criteria that match
    // nothing or everything.
    int some = 0, notAll = 0;
    for (int i = 0; i < 300; ++i) {
        std::vector<Criterion> criteria;
        for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n)
            criteria.push_back(RandomCriterion(rng));
        const QString statement = Statement(criteria);
        ASSERT_TRUE(search->Search(statement))
            << statement.toStdString() << ": " << search->LastError().toStdString();
        const std::vector<std::string> expected = Expected(criteria);
        EXPECT_EQ(Found(), expected) << statement.toStdString();
        some += !expected.empty();
        notAll += expected.size() < rows.size();
    }
    EXPECT_GT(some, 75);
    EXPECT_GT(notAll, 75);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// A typed wildcard character finds only the calls that hold it, with every text operator of
// the Memo and the Caller ID; each value is next to calls that its wildcard reading would find
// as well ("50 calls" for "50%", "C:temp" for "C:\temp" should the escape character stay
// unescaped).
TEST_F(SearchTest, TypedWildcardsFindOnlyThemselves) {
    // Each pair is a typed value and a memo text that a wildcard reading of it, or an unescaped
    // backslash, would also match.
    const std::pair<QString, QString> cases[] = {
        {"50%", "50 calls"}, {"a_b", "axb"}, {"a*b", "axb"}, {"a?b", "axb"},         {"%", "call"},
        {"_", "call"},       {"*", "call"},  {"?", "call"},  {"C:\\temp", "C:temp"},
    };
    for (const auto& [typed, nearMiss] : cases) {
        // Counts memos holding the near miss but not the typed value, using a case-sensitive
        // check. With none, a wrong result could not be seen.
        int nearMisses = 0;
        for (const callsgen::CallRow& r : rows) {
            const QString memo = QString::fromStdString(r.Memo);
            nearMisses += memo.contains(nearMiss) && !memo.contains(typed);
        }
        EXPECT_GT(nearMisses, 0) << typed.toStdString();
        for (const Field field : {Field::Memo, Field::CallerId}) {
            for (int op = 0; op < TSearchStatement::Operators(field).size(); ++op) {
                const std::vector<Criterion> criteria = {Text(field, op, typed)};
                ASSERT_TRUE(search->Search(Statement(criteria)));
                const std::vector<std::string> expected = Expected(criteria);
                EXPECT_EQ(Found(), expected) << Statement(criteria).toStdString();
                // Each typed value occurs inside a word of SearchRows' list, so "contains" on the
                // memo should find calls.
                if (field == Field::Memo && op == 0) {  // "Contains"
                    EXPECT_FALSE(expected.empty()) << typed.toStdString();
                }
            }
        }
    }
}

TEST_F(SearchTest, DoesntContainFindsTheCallsWithoutTheText) {
    // A plain word, a non-ASCII upper-case word and a lone double quote, each checked with
    // "doesn't contain".
    for (const QString& text : {QString("urgent"),
                                QString("\xC3\xBC"
                                        "BER"),
                                QString("\"")}) {
        ASSERT_TRUE(search->Search(Statement({Text(Field::Memo, 1, text)})));
        std::vector<std::string> lacking;
        // The reference is computed in C++ and ignores case. An empty memo lacks every one of
        // these texts.
        for (const callsgen::CallRow& r : rows)
            if (!QString::fromStdString(r.Memo).toUpper().contains(text.toUpper()))
                lacking.push_back(r.CallId);
        std::sort(lacking.begin(), lacking.end());
        EXPECT_EQ(Found(), lacking) << text.toStdString();
        // The two bounds make sure the result neither keeps nor drops every call.
        EXPECT_GT(lacking.size(), 0u);
        EXPECT_LT(lacking.size(), rows.size());
    }
}

TEST_F(SearchTest, TheGridShowsTheResultInItsColumns) {
    const callsgen::CallRow& r = rows[17];
    Criterion date;
    date.CriterionField = Field::Date;
    date.Date = QDate(r.Year, r.Month, r.Day);
    // Date plus "is" on the caller ID of row 17 must return at least that call.
    ASSERT_TRUE(search->Search(
        Statement({date, Text(Field::CallerId, 2, QString::fromStdString(r.CallerId))})));
    ASSERT_GE(model->rowCount(), 1);
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, QStringList({"Channel", "Date", "Time", "Duration", "Direction", "Folder",
                                   "DTMF digits", "Caller ID", "Memo", "Medium label"}));
    int row = 0;
    const int callId = db->Calls().ForTests().Search.FieldByName("callID").FieldNo();
    // Finds row 17's call in the grid by its callID; the ASSERT_LT below fails if it is not there.
    while (row < model->rowCount() && db->Calls().ForTests().Search.TextAt(row, callId) != r.CallId)
        ++row;
    ASSERT_LT(row, model->rowCount());
    auto cell = [&](int column) { return model->index(row, column).data().toString(); };
    // Column indexes follow the titles checked above: 1 is Date, 2 is Time, 4 is Direction and 8
    // is Memo.
    EXPECT_EQ(cell(1), QString::fromStdString(callsgen::DateText(r)));
    EXPECT_EQ(cell(2), QString::fromStdString(callsgen::TimeText(r.StartMs)));
    EXPECT_EQ(cell(4), TSearchStatement::Directions()[r.InOut]);
    EXPECT_EQ(cell(8), QString::fromStdString(r.Memo));
}

TEST_F(SearchTest, ARejectedStatementIsShownAndTheGridStaysEmpty) {
    // A successful search first fills the grid, so the failed search below is seen to empty it.
    ASSERT_TRUE(search->Search(Statement({Number(Field::Channel, 0, 1)})));
    ASSERT_GT(model->rowCount(), 0);
    // "Match any of the terms" writes OR, which the engine does not take.
    EXPECT_FALSE(search->Search(
        Statement({Number(Field::Channel, 0, 1), Number(Field::Channel, 0, 2)}, "OR")));
    // Exactly one message, carrying the engine's error text.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains("Error in comparison expression"))
        << messages.shown[0].toStdString();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_FALSE(db->Calls().ForTests().Search.Active());
    // "Clear" empties the grid as well.
    ASSERT_TRUE(search->Search(Statement({Number(Field::Channel, 0, 1)})));
    search->Clear();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(SearchTest, DatesAndTimesInTheSystemsFormatFindTheirCalls) {
    const callsgen::CallRow& r = rows[42];
    Criterion date;
    date.CriterionField = Field::Date;
    date.Date = QDate(r.Year, r.Month, r.Day);
    Criterion time;
    time.CriterionField = Field::Time;
    time.Time = QTime::fromMSecsSinceStartOfDay(r.StartMs);
    for (const auto& [dateFormat, timeFormat] :
         {std::pair{"dd.mm.yyyy", "hh:nn:ss"}, std::pair{"m/d/yyyy", "h:nn:ss am/pm"}}) {
        TVolgaFormatSettings format;
        format.ShortDateFormat = dateFormat;
        format.LongTimeFormat = timeFormat;
        SetSystemFormat(format);
        // The search and the model hold on to the old database and its Calls(), so they are
        // destroyed before db is replaced and rebuilt after the new one opens.
        search.reset();
        model.reset();
        db = std::make_unique<TfmPelmorantDB>(globals, settings);
        ASSERT_TRUE(db->OpenDatabase());
        model = std::make_unique<TSearchModel>(db->Calls());
        search = std::make_unique<TCallSearch>(*db);
        // Built with the system format instead of ISO, so the date and time literals follow the
        // format set just above.
        const QString statement =
            TSearchStatement::Build({date, time}, "AND", kToday, SystemFormat());
        ASSERT_TRUE(search->Search(statement)) << search->LastError().toStdString();
        const std::vector<std::string> found = Found();
        EXPECT_EQ(found, Expected({date, time})) << statement.toStdString();
        // Besides matching SQLite, the result must contain row 42 itself, the source of both
        // values.
        EXPECT_NE(std::find(found.begin(), found.end(), r.CallId), found.end());
    }
}
