/*
 * Turns criteria rows into the WHERE text of a calls query. Build starts from kSelect and appends
 * one Condition per criterion, with the conjunction and a line feed between neighbours. Condition
 * picks the column and the comparison from the criterion's field and operator index, and returns
 * an empty string when the index is outside that field's table. Text fields go through
 * TextCondition, which writes LIKE patterns from LikeQuoted values. Dates and times are written as
 * quoted text in the passed format by DateText and TimeText.
 */
#include "TSearchStatement.h"

namespace {

using Field = TSearchStatement::Field;

// The position of each entry is the operator index that Condition and TextCondition switch on, so
// inserting or reordering an entry changes which comparison an index produces.
const QStringList kTextOperators = {"Contains", "Doesn't contain", "is",
                                    "is not",   "Begins with",     "Ends with"};
const QStringList kDateOperators = {"is", "is not", "Is before", "Is after"};

// The value inside a double-quoted literal: a quote is doubled, which the engine reads as one.
QString Quoted(const QString& value) {
    QString out = value;
    // Example: say "hi" becomes say ""hi"".
    out.replace('"', "\"\"");
    return out;
}

QString DateText(const QDate& date, const TVolgaFormatSettings& format) {
    TDateTime value = 0;
    // An invalid date, or one EncodeDate refuses, yields an empty string, so the comparison is
    // then made against "".
    if (!date.isValid() ||
        !TVolgaFormatSettings::EncodeDate(date.year(), date.month(), date.day(), value))
        return QString();
    return QString::fromStdString(format.FormatDate(value));
}

QString TimeText(const QTime& time, const TVolgaFormatSettings& format) {
    TDateTime value = 0;
    // An invalid time leaves value at 0 and is formatted as that zero time rather than as an empty
    // string.
    if (time.isValid())
        TVolgaFormatSettings::EncodeTime(time.hour(), time.minute(), time.second(), 0, value);
    return QString::fromStdString(format.FormatTime(value));
}

// The value inside a LIKE pattern: a typed wildcard character, and the escape character itself,
// follow the escape character, so that they match only themselves.
QString LikeQuoted(const QString& value) {
    QString out;
    for (const QChar ch : value) {
        // Example: 50% becomes 50\%, which under ESCAPE "\" matches a literal percent sign; a
        // backslash becomes two, so it cannot escape what follows it. The result then has its
        // double quotes doubled by Quoted.
        if (ch == '%' || ch == '_' || ch == '*' || ch == '?' || ch == '\\') out += '\\';
        out += ch;
    }
    return Quoted(out);
}

// Memo, Caller ID and DTMF digits.
QString TextCondition(const QString& column, int op, const QString& value) {
    const QString v = LikeQuoted(value);
    const QString end = "\" ESCAPE \"\\\"";  // closes the pattern, names its escape character
    // Example, op 0 with 50%: calls.memo LIKE "%50\%%" ESCAPE "\". Index 2 ("is") is a LIKE with
    // no added wildcards, so the pattern must match the whole text; index 3 ("is not") instead
    // compares with <> against the value with only its quotes doubled, not LIKE-escaped.
    switch (op) {
        case 0:
            return column + " LIKE \"%" + v + "%" + end;
        case 1:
            return column + " NOT LIKE \"%" + v + "%" + end;
        case 2:
            return column + " LIKE \"" + v + end;
        case 3:
            return column + " <> \"" + Quoted(value) + "\"";
        case 4:
            return column + " LIKE \"" + v + "%" + end;
        case 5:
            return column + " LIKE \"%" + v + end;
        default:
            // Any index outside 0..5 gives an empty condition.
            return QString();
    }
}

// Indexed by the operator of Date and Time; Condition checks the index against 4 before reading
// this table.
const char* const kCompareOps[] = {" = ", " <> ", " <= ", " >= "};  // is, is not, before, after

}  // namespace

QStringList TSearchStatement::FieldNames() {
    return {"Memo",        "Caller ID", "DTMF digits", "Date",          "Time",
            "Age in days", "Channel",   "Folder",      "Call direction"};
}

QStringList TSearchStatement::Operators(Field field) {
    switch (field) {
        case Field::Memo:
            // Memo offers only the first four text operators, which is why Condition rejects Memo
            // indexes 4 and 5.
            return kTextOperators.mid(0, 4);
        case Field::CallerId:
        case Field::Dtmf:
            return kTextOperators;
        case Field::Date:
        case Field::Time:
            return kDateOperators;
        case Field::AgeInDays:
            return {"is", "Is less than", "Is greater than"};
        case Field::Channel:
            return {"is", "is not", "Is less than", "Is greater than"};
        case Field::Folder:
            return {};
        case Field::CallDirection:
            return {"is", "is not"};
    }
    return {};
}

QStringList TSearchStatement::Directions() {
    return {"Inbound", "Outbound", "Undefined"};
}

QString TSearchStatement::Condition(const Criterion& c, const QDate& today,
                                    const TVolgaFormatSettings& format) {
    const int op = c.Operator;
    // within guards every table lookup below: a negative or too-large index yields an empty
    // condition instead of a read past one of the ops arrays.
    auto within = [op](int count) { return op >= 0 && op < count; };
    switch (c.CriterionField) {
        case Field::Memo:
            return within(4) ? TextCondition("calls.memo", op, c.Text) : QString();
        case Field::CallerId:
            // No range check is needed here, because TextCondition itself returns empty for an
            // index outside 0..5.
            return TextCondition("calls.callerID", op, c.Text);
        case Field::Dtmf:
            return TextCondition("calls.DTMF", op, c.Text);
        case Field::Date:
            if (!within(4)) return QString();
            return QString("calls.date") + kCompareOps[op] + "\"" + DateText(c.Date, format) + "\"";
        case Field::Time:
            if (!within(4)) return QString();
            return QString("calls.StartTime") + kCompareOps[op] + "\"" + TimeText(c.Time, format) +
                   "\"";
        case Field::AgeInDays: {
            // The day that many days before today; older calls are dated before it.
            static const char* const ops[] = {" = ", " > ", " < "};  // is, less, greater
            if (!within(3)) return QString();
            // Example: Number 7 with "Is less than" (index 1) gives calls.date > the day seven
            // days before today, which selects calls newer than seven days.
            return QString("calls.date") + ops[op] + "\"" +
                   DateText(today.addDays(-c.Number), format) + "\"";
        }
        case Field::Channel: {
            static const char* const ops[] = {" = ", " <> ", " < ", " > "};
            if (!within(4)) return QString();
            return QString("calls.channel") + ops[op] + QString::number(c.Number);
        }
        case Field::Folder:
            // Folder has no operators, so Operator is ignored and the comparison is always
            // equality.
            return "calls.FolderID= \"" + Quoted(c.FolderId) + "\"";
        case Field::CallDirection: {
            static const char* const ops[] = {" = ", " <> "};
            if (!within(2)) return QString();
            return QString("calls.inOut") + ops[op] + QString::number(c.Number);
        }
    }
    return QString();
}

QString TSearchStatement::Build(const std::vector<Criterion>& criteria, const QString& conjunction,
                                const QDate& today, const TVolgaFormatSettings& format) {
    // With no criteria the result is kSelect alone, ending in "WHERE ".
    QString sql = kSelect;
    for (size_t i = 0; i < criteria.size(); ++i) {
        sql += Condition(criteria[i], today, format);
        // The conjunction goes only between criteria, never after the last one. Example with two
        // criteria and AND: first condition, " AND", a line feed, then the second condition.
        if (i + 1 < criteria.size()) sql += " " + conjunction + "\n";
    }
    return sql;
}
