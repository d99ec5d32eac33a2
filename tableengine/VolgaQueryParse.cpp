// TVolgaCustomQuery: preparing the statement (the parameters put in, the text parsed, the
// tables found and the conditions split into row conditions and join links).
#include "TVolgaCustomQuery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "EVolgaError.h"
#include "TVolgaDatabase.h"
#include "TVolgaEnv.h"
#include "TVolgaParser.h"
#include "VolgaQueryInternal.h"
#include "VolgaText.h"

using namespace VolgaQuery;

namespace {

// A number as statement text, with the system's decimal separator.
std::string NumberText(double v, char decimalSeparator) {
    // Infinite and NaN values have no statement form and become "0".
    if (!std::isfinite(v)) return "0";
    char buf[64];
    // Fifteen significant digits; a value such as 1e20 prints here as "1e+20" and is rewritten
    // below.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s = buf;
    if (s.find('e') != std::string::npos) {
        // The statement language has no exponents.
        std::snprintf(buf, sizeof buf, "%.20f", v);
        s = buf;
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // The point is swapped only after formatting, so with ',' as the separator 2.5 becomes "2,5".
    for (char& c : s)
        if (c == '.') c = decimalSeparator;
    return s;
}

// Wraps the text in double quotes and doubles each quote inside it, so a"b becomes "a""b".
std::string Quote(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    q += '"';
    return q;
}

// The file of a table name in `dir`: the name as given, then with ".d" appended, then the same
// two ignoring letter case. Empty when there is none.
std::string FindTableFile(TVolgaEnv* env, const std::string& dir, const std::string& name) {
    const std::string withExt = name + ".d";
    // The exact name and then the name with ".d" are tried before any directory scan.
    if (env->FileExists(dir + name)) return dir + name;
    if (env->FileExists(dir + withExt)) return dir + withExt;
    std::error_code ec;
    // An empty folder is scanned as the current one, and a match there is returned without a
    // folder prefix because dir is empty.
    std::filesystem::directory_iterator it(dir.empty() ? std::string(".") : dir, ec), end;
    std::string plain, extended;
    // A failure to open or advance the listing ends the scan quietly, keeping only the matches
    // already seen.
    for (; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        // Only the first case-insensitive match of each form is kept.
        if (plain.empty() && VolgaSameTextCI(entry, name)) plain = entry;
        if (extended.empty() && VolgaSameTextCI(entry, withExt)) extended = entry;
    }
    // A plain-name match is preferred over a ".d" match, in the same order as the exact-case
    // checks above.
    if (!plain.empty() && env->FileExists(dir + plain)) return dir + plain;
    if (!extended.empty() && env->FileExists(dir + extended)) return dir + extended;
    return std::string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Preparing

std::string TVolgaCustomQuery::SubstituteParams() const {
    const TVolgaFormatSettings& fmt = FormatSettings();
    TVolgaFormatSettings dateFmt = fmt;
    // Dates use the database's date format, or "mm/dd/yyyy" when there is no database, while times
    // always use the query's own format settings.
    dateFmt.ShortDateFormat = Database() ? Database()->DateFormat : std::string("mm/dd/yyyy");
    auto valueText = [&](const TVolgaQParam& p) -> std::string {
        const TVolgaValue& v = p.Value;
        TFieldType type = p.DataType;
        if (type == TFieldType::ftUnknown) {
            // No declared kind: the value's own.
            switch (v.kind()) {
                case TVolgaValue::Kind::Text: type = TFieldType::ftString; break;
                case TVolgaValue::Kind::Int: type = TFieldType::ftLargeint; break;
                case TVolgaValue::Kind::Float: type = TFieldType::ftFloat; break;
                case TVolgaValue::Kind::Bool: type = TFieldType::ftBoolean; break;
                case TVolgaValue::Kind::DateTime: type = TFieldType::ftDateTime; break;
                case TVolgaValue::Kind::Null: break;
            }
        }
        const bool text = type == TFieldType::ftString || type == TFieldType::ftMemo ||
                          type == TFieldType::ftFmtMemo;
        // A null text parameter becomes an empty quoted string, and a null of any other kind
        // becomes Null.
        if (v.IsNull()) return text ? std::string("\"\"") : std::string("Null");
        switch (type) {
            case TFieldType::ftDate:
            case TFieldType::ftTime:
            case TFieldType::ftDateTime: {
                // A text value is passed on as it is (it is read with the system's formats).
                if (v.kind() == TVolgaValue::Kind::Text) return Quote(v.AsText(fmt));
                // Any other value is read as a floating date-time value and formatted for its
                // declared kind.
                TDateTime d = v.AsFloat();
                if (type == TFieldType::ftDate) return Quote(dateFmt.FormatDate(d));
                if (type == TFieldType::ftTime) return Quote(fmt.FormatTime(d));
                // A date-time is written as the date and the time joined by one space, inside a
                // single pair of quotes.
                return Quote(dateFmt.FormatDate(d) + " " + fmt.FormatTime(d));
            }
            case TFieldType::ftSmallint:
            case TFieldType::ftInteger:
            case TFieldType::ftWord:
            case TFieldType::ftLargeint:
            // Integer kinds are written unquoted through AsInt.
            case TFieldType::ftAutoInc: return std::to_string(v.AsInt());
            case TFieldType::ftFloat:
            case TFieldType::ftCurrency: return NumberText(v.AsFloat(), fmt.DecimalSeparator);
            case TFieldType::ftBoolean: return v.AsBool() ? "TRUE" : "FALSE";
            // Every other declared kind is written as quoted text.
            default: return Quote(v.AsText(fmt));
        }
    };
    std::string out;
    size_t copied = 0;
    // ForEachPlaceholder reports each placeholder as the range b to e, with e excluded. The text
    // before it is copied, and the name is read from b+1 to e, which skips the placeholder's first
    // character.
    ForEachPlaceholder(sql_, [&](size_t b, size_t e) {
        out.append(sql_, copied, b - copied);
        std::string name = sql_.substr(b + 1, e - b - 1);
        const TVolgaQParam* param = nullptr;
        // The search does not stop at a match, so when two parameters share a name (ignoring case)
        // the last one is used.
        for (const TVolgaQParam& p : params_)
            if (VolgaSameTextCI(p.Name, name)) param = &p;
        // A placeholder with no parameter of that name becomes Null and does not raise an error.
        out += param ? valueText(*param) : std::string("Null");
        copied = e;
    });
    // This appends the tail after the last placeholder, or the whole text when there are no
    // placeholders.
    out.append(sql_, copied, std::string::npos);
    return out;
}

void TVolgaCustomQuery::Prepare() {
    // A query that is already prepared is left as it is; PrepareInternal or Unprepare has to run
    // before the text and parameters are read again.
    if (prepared_) return;
    try {
        PrepareInternal();
    } catch (const EVolgaError& e) {
        // State is cleared before the error is reported, so a failed prepare leaves no partly
        // built tables, joins or columns behind.
        Unprepare();
        Error(e.what());
    }
}

// Resets everything that preparing and reading build, including loaded table data. It also works
// on a query that was never prepared.
void TVolgaCustomQuery::Unprepare() {
    ReleaseTables();
    prepared_ = false;
    preparedText_.clear();
    statement_ = TVolgaQStatement();
    tables_.clear();
    joins_.clear();
    columns_.clear();
    // A value of -1 means that no table was placed as the updatable origin.
    originTable_ = -1;
    folds_ = false;
}

void TVolgaCustomQuery::PrepareInternal() {
    Unprepare();
    // Text made only of whitespace is rejected before any parameter is substituted.
    if (VolgaTrim(sql_).empty()) Fail("SQL statement is empty");
    preparedText_ = SubstituteParams();
    const TVolgaFormatSettings& fmt = FormatSettings();
    // The tokenizer gets the same decimal separator that NumberText writes, so substituted numbers
    // read back as numbers.
    statement_ = TVolgaQStatement::Parse(TVolgaParser::Tokenize(preparedText_, fmt.DecimalSeparator));
    folds_ = statement_.Folds();
    // The order matters. Aliases need the tables. Grouping compares the aliases that CheckAliases
    // filled in. The origin move changes table indexes, so it must come before SplitConditions
    // stores any index.
    AddTables();
    CheckAliases();
    PlaceOrigin();
    MarkGrouping();
    SplitConditions();
    // This is reached only when every step above returned.
    prepared_ = true;
}

// Tables and aliases.
void TVolgaCustomQuery::AddTables() {
    const TVolgaQStatement& st = statement_;
    const std::string dir = Database() ? Database()->DatabasePath() : std::string();
    TVolgaEnv* env = FileAccess();
    // Each source's alias is compared only with the sources before it, so a repeated alias fails
    // at its second use, ignoring case.
    for (const TVolgaQSource& src : st.Sources) {
        for (const TVolgaQTable& t : tables_)
            if (VolgaSameTextCI(t.Alias, src.Alias))
                Fail(VolgaFormat("Invalid token %s in FROM part of SELECT statement",
                                 src.Alias.c_str()));
        TVolgaQTable t;
        t.Name = src.TableName;
        t.Alias = src.Alias;
        // When QueryDataset gives a dataset other than this query, the table reads from it;
        // otherwise the table is a file.
        t.Dataset = QueryDataset(src.Alias);
        if (t.Dataset == this) t.Dataset = nullptr;
        if (!t.Dataset) {
            t.FileBased = true;
            std::string name = t.Name;
            // Like a table's name, only the file name counts when the database has a folder.
            if (!dir.empty()) {
                // For example, "sub/Parts" in a database with a folder is looked up as "Parts" in
                // that folder.
                size_t slash = name.rfind('/');
                if (slash != std::string::npos) name = name.substr(slash + 1);
            }
            t.Path = FindTableFile(env, dir, name);
            if (t.Path.empty()) t.Path = dir + name;  // reported when the tables are read
        }
        tables_.push_back(std::move(t));
    }
}

// The table of every field named: the one its alias names, the first without an alias.
void TVolgaCustomQuery::CheckAliases() {
    TVolgaQStatement& st = statement_;
    // This runs before PlaceOrigin, so an omitted alias defaults to the first table as written in
    // FROM; at least one source is required.
    const std::string firstAlias = tables_[0].Alias;
    auto checkAlias = [&](std::string& alias, const std::string& name) {
        if (alias.empty()) alias = firstAlias;
        else if (TableIndex(alias) < 0) NotBelong(alias, name);
    };
    for (TVolgaQColumn& c : st.Columns) checkAlias(c.Alias, c.SourceName);
    for (TVolgaCField& c : st.Conditions) {
        checkAlias(c.LeftAlias, c.LeftName);
        // A right side with no alias keeps it empty, and SplitConditions then treats it as
        // belonging to the left field's table.
        if (!c.RightAlias.empty() && TableIndex(c.RightAlias) < 0) NotBelong(c.RightAlias, c.RightText);
    }
    for (TVolgaQGroupField& g : st.GroupBy) checkAlias(g.Alias, g.Name);
}

// The updatable origin, moved to the front.
void TVolgaCustomQuery::PlaceOrigin() {
    // The origin moves only for a query that does not fold, names an Origin and lists at least one
    // unique field name.
    if (!Origin.empty() && !VolgaSplitNames(UniqueFieldNames).empty() && !folds_) {
        int o = TableIndex(Origin);
        if (o >= 0 && tables_[static_cast<size_t>(o)].FileBased) {
            // The rotation shifts the tables before it back by one. With A, B, C and origin C, the
            // order becomes C, A, B.
            std::rotate(tables_.begin(), tables_.begin() + o, tables_.begin() + o + 1);
            originTable_ = 0;
        }
    }
}

// The grouping columns: all with DISTINCT, else those GROUP BY names.
void TVolgaCustomQuery::MarkGrouping() {
    TVolgaQStatement& st = statement_;
    if (st.Distinct)
        for (TVolgaQColumn& c : st.Columns) c.Grouping = true;
    for (const TVolgaQGroupField& g : st.GroupBy) {
        TVolgaQColumn* found = nullptr;
        for (TVolgaQColumn& c : st.Columns) {
            if (!VolgaSameTextCI(c.Alias, g.Alias)) continue;
            // A GROUP BY name matches a column with the same alias by its output name, or a
            // non-aggregate column by its source name. The first match is taken.
            if (VolgaSameTextCI(c.OutputName, g.Name) ||
                (!IsAggregateKind(c.Kind) && VolgaSameTextCI(c.SourceName, g.Name))) {
                found = &c;
                break;
            }
        }
        // A GROUP BY name that matches no column, or matches an aggregate, is an error.
        if (!found || IsAggregateKind(found->Kind))
            Fail(VolgaFormat("Invalid field %s in GROUP BY clause", g.Name.c_str()));
        found->Grouping = true;
    }
    // FoldGroups keeps one row per group, so every non-aggregate column must be a grouping column.
    if (folds_) {
        for (const TVolgaQColumn& c : st.Columns)
            if (!IsAggregateKind(c.Kind) && !c.Grouping)
                Fail(VolgaFormat("Field %s.%s is not in GROUP BY clause or in aggregate function",
                                 c.Alias.c_str(), c.SourceName.c_str()));
    }
}

// Row conditions and join links.
void TVolgaCustomQuery::SplitConditions() {
    for (const TVolgaCField& c : statement_.Conditions) {
        int lt = TableIndex(c.LeftAlias);
        int rt = lt;
        // Only an identifier or quoted right side with an alias can point to another table;
        // literals and names without an alias stay with the left table.
        if (!c.RightAlias.empty() &&
            (c.RightKind == K::Identifier || c.RightKind == K::Quoted))
            rt = TableIndex(c.RightAlias);
        // A condition on one table joins that table's row filters, and a condition across two
        // tables becomes part of a join link.
        if (rt == lt) {
            TVolgaQRowCondition rc;
            rc.C = c;
            tables_[static_cast<size_t>(lt)].Conditions.push_back(std::move(rc));
            continue;
        }
        AddJoinLink(c, lt, rt);
    }
}

// Adds a comparison of two tables to the link between them (made at the first).
void TVolgaCustomQuery::AddJoinLink(const TVolgaCField& c, int lt, int rt) {
    // Only equality and the outer-join operator can link two tables.
    if (c.Op != Op::Equal && c.Op != Op::OuterJoin) Fail("Unsupported join type");
    const bool outer = c.Op == Op::OuterJoin;
    TVolgaQJoin* link = nullptr;
    bool reversed = false;
    // There is one link per pair of tables, whichever way round it was made; reversed records that
    // the existing link runs from rt to lt.
    for (TVolgaQJoin& j : joins_) {
        if (j.LeftTable == lt && j.RightTable == rt) link = &j;
        if (j.LeftTable == rt && j.RightTable == lt) {
            link = &j;
            reversed = true;
        }
    }
    if (!link) {
        TVolgaQJoin j;
        j.LeftTable = lt;
        j.RightTable = rt;
        j.LeftAlias = tables_[static_cast<size_t>(lt)].Alias;
        j.RightAlias = tables_[static_cast<size_t>(rt)].Alias;
        joins_.push_back(std::move(j));
        // The pointer is taken after push_back, so growing joins_ cannot leave it pointing at
        // moved storage.
        link = &joins_.back();
    }
    if (reversed && outer) {
        // The link keeps the other table's rows: possible only while it is still inner.
        if (link->Outer) Fail("Unsupported join type");
        // After the swap, the condition's left table is the link's left table, and its fields go
        // on the left as written. For example, an inner link from B to A followed by an outer
        // comparison with A on the left becomes an outer link from A to B.
        std::swap(link->LeftTable, link->RightTable);
        std::swap(link->LeftAlias, link->RightAlias);
        std::swap(link->LeftFields, link->RightFields);
        reversed = false;
    }
    if (outer) link->Outer = true;
    // Fields are stored so that LeftFields[k] belongs to LeftTable and RightFields[k] to
    // RightTable, and ResolveJoins pairs them by position.
    if (reversed) {
        link->LeftFields.push_back(c.RightText);
        link->RightFields.push_back(c.LeftName);
    } else {
        link->LeftFields.push_back(c.LeftName);
        link->RightFields.push_back(c.RightText);
    }
}
