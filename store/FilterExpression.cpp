/*
 * Turns the text of a row filter into a tree of nodes and tests dataset rows against it. Parser
 * reads tokens and appends nodes to m_nodes, linked by index; bind then finds the field of each
 * condition and replaces its general kind with one fitted to the field's type; eval walks the tree
 * for one row. bind must succeed before matches or select keeps a row, and the dataset must have
 * the same fields in the same order as the list given to bind. Errors are not thrown but kept in
 * m_error.
 */
#include "store/FilterExpression.h"

#include "store/CzechCollation.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace {

// Simple (one to one) case folding of one UTF-16 unit; surrogates stay as they are.
inline char16_t foldUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    // A folded form outside the 16-bit range would not fit in one unit, so the original unit is
    // kept. One unit in, one unit out is what lets foldedEquals compare lengths first.
    const char32_t f = QChar::toCaseFolded(char32_t(c));
    return f > 0xFFFF ? c : char16_t(f);
}

QString foldText(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < s.size(); ++i)
        d[i] = QChar(foldUnit(s[i].unicode()));
    return out;
}

// Only `text` is folded here; `folded` must already have gone through foldText. bindNode folds the
// literal once, so a test of many rows allocates nothing for it.
bool foldedEquals(QStringView text, const QString& folded)
{
    if (text.size() != folded.size())
        return false;
    const QChar* a = text.data();
    const QChar* b = folded.constData();
    for (qsizetype i = 0; i < folded.size(); ++i)
        if (foldUnit(a[i].unicode()) != b[i].unicode())
            return false;
    return true;
}

// Days since 30.12.1899 of a date text: d.m.yyyy, d.m.yy, yyyy-mm-dd or m/d/yyyy,
// each optionally followed by a time h:mm[:ss].
bool parseDateText(QStringView text, double* days, bool* hasTime)
{
    static const QRegularExpression czech(QStringLiteral(
        R"(^\s*(\d{1,2})\.\s*(\d{1,2})\.\s*(\d{4}|\d{2})(?:[\sT]+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    static const QRegularExpression iso(QStringLiteral(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[\sT]+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    static const QRegularExpression us(QStringLiteral(
        R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4}|\d{2})(?:[\sT]+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const QString subject = text.toString();
    int y = 0, m = 0, d = 0;
    QRegularExpressionMatch match;
    if ((match = czech.match(subject)).hasMatch()) {
        d = match.capturedView(1).toInt();
        m = match.capturedView(2).toInt();
        y = match.capturedView(3).toInt();
    } else if ((match = iso.match(subject)).hasMatch()) {
        y = match.capturedView(1).toInt();
        m = match.capturedView(2).toInt();
        d = match.capturedView(3).toInt();
    } else if ((match = us.match(subject)).hasMatch()) {
        m = match.capturedView(1).toInt();
        d = match.capturedView(2).toInt();
        y = match.capturedView(3).toInt();
    } else {
        return false;
    }
    // Years 00 to 29 become 2000 to 2029 and 30 to 99 become 1930 to 1999. The ISO form is left
    // out because its third group is the day, not the year.
    if (match.capturedLength(3) == 2 && match.regularExpression() != iso)
        y += y < 30 ? 2000 : 1900; // the two-digit year window of the workstations
    // QDate refuses days that do not exist, such as 30.2., which the patterns let through.
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    // 1.1.1900 gives 2; with the time 6:00 the value becomes 2.25, as the time is added below as a
    // fraction of a day.
    double value = double(QDate(1899, 12, 30).daysTo(date));
    *hasTime = match.hasCaptured(4);
    if (*hasTime) {
        const int h = match.capturedView(4).toInt();
        const int mi = match.capturedView(5).toInt();
        const int s = match.hasCaptured(6) ? match.capturedView(6).toInt() : 0;
        if (h > 23 || mi > 59 || s > 59)
            return false;
        value += double(h * 3600 + mi * 60 + s) / 86400.0;
    }
    *days = value;
    return true;
}

// Takes a decimal comma as well as a point: "1,5" gives 1.5. A text with both, such as "1.234,5",
// turns into "1.234.5" and is refused.
bool parseNumberText(QString text, double* value)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && !text.isEmpty();
}

// Recognizes just these words and digits, so the text '2' is refused, although bindNode takes the
// bare number 2 as true.
bool parseBoolText(const QString& text, bool* value)
{
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"ano" || t == u"-1" || t == u"1") {
        *value = true;
        return true;
    }
    if (t == u"false" || t == u"ne" || t == u"0") {
        *value = false;
        return true;
    }
    return false;
}

// `op` is a FilterExpression::Op cast to int by eval, so the order of that enumeration must agree
// with the cases here: equal, not equal, less, less or equal, greater, greater or equal.
template <typename T> inline bool applyOp(int op, T a, T b)
{
    switch (op) {
    case 0:
        return a == b;
    case 1:
        return a != b;
    case 2:
        return a < b;
    case 3:
        return a <= b;
    case 4:
        return a > b;
    default:
        return a >= b;
    }
}

// Turns a three-way comparison into the answer for `op` by comparing its sign with zero: for
// "less", a result of -1 gives -1 < 0, which is true.
inline bool applyOrder(int op, int cmp)
{
    return applyOp(op, cmp, 0);
}

inline bool isHigh(char16_t c)
{
    return c >= 0xD800 && c < 0xDC00;
}
inline bool isLow(char16_t c)
{
    return c >= 0xDC00 && c < 0xE000;
}

// Limits how deep NOT and parentheses may nest, and with it the recursion of both the parser and
// eval. Chains of AND or OR do not count, since they become one flat list.
constexpr int kMaxDepth = 200;

} // namespace

// After a false result neither output may be used: `days` is left unwritten, but `hasTime` may
// already have been set when the time was out of range.
bool FilterExpression::parseDate(QStringView text, double* days, bool* hasTime)
{
    return parseDateText(text, days, hasTime);
}

// ---------------------------------------------------------------- LIKE pattern

FilterExpression::Pattern::Pattern(const QString& pattern)
{
    // The pattern is cut at every * or %, so there is one part more than there are such signs:
    // "a*b?" gives "a" and "b?", with the any-flags false and true. An empty first or last part
    // means the pattern starts or ends with a star. The SQL sign _ is not special and matches
    // itself.
    QString part;
    bool any = false;
    for (const QChar ch : pattern) {
        if (ch == u'*' || ch == u'%') {
            m_parts.push_back(part);
            m_hasAny.push_back(any);
            part.clear();
            any = false;
        } else {
            const char16_t f = foldUnit(ch.unicode());
            any = any || f == u'?';
            part.append(QChar(f));
        }
    }
    m_parts.push_back(part);
    m_hasAny.push_back(any);
}

namespace {

// End of `part` matched at `pos` of `text`, or -1.
inline qsizetype matchPartAt(QStringView text, qsizetype pos, const QString& part)
{
    const qsizetype n = text.size();
    const char16_t* t = reinterpret_cast<const char16_t*>(text.data());
    for (const QChar pc : part) {
        if (pos >= n)
            return -1;
        if (pc == u'?') {
            // A character stored as a surrogate pair counts as one for ?, so it takes two units of
            // the text. A part with ? can therefore match more units than it is long, which
            // matters in Pattern::matches.
            pos += (isHigh(t[pos]) && pos + 1 < n && isLow(t[pos + 1])) ? 2 : 1;
        } else {
            if (foldUnit(t[pos]) != pc.unicode())
                return -1;
            ++pos;
        }
    }
    return pos;
}

// End of the leftmost match of `part` starting at or after `from`, or -1.
inline qsizetype findPart(QStringView text, qsizetype from, const QString& part)
{
    // `part` must not be empty, because its first unit is read at once as a quick test before the
    // full match. Pattern::matches skips empty parts for this reason.
    const qsizetype n = text.size();
    const char16_t first = part.front().unicode();
    const char16_t* t = reinterpret_cast<const char16_t*>(text.data());
    for (qsizetype p = from; p < n; ++p) {
        if (first != u'?' && foldUnit(t[p]) != first)
            continue;
        const qsizetype end = matchPartAt(text, p, part);
        if (end >= 0)
            return end;
    }
    return -1;
}

} // namespace

bool FilterExpression::Pattern::matches(QStringView text) const
{
    const qsizetype n = text.size();
    // Without a star the single part must cover the whole text, so an empty pattern matches only
    // an empty text. A failed match gives -1, which never equals the length.
    if (m_parts.size() == 1)
        return matchPartAt(text, 0, m_parts.front()) == n;
    qsizetype cursor = matchPartAt(text, 0, m_parts.front());
    if (cursor < 0)
        return false;
    // Taking the leftmost place for each middle part leaves the most text for the parts after it,
    // so no backtracking is needed. For "a*b*c" on "aXbYc" the cursor goes from 1 after "a" to 3
    // after "b", and "c" is then tested at 4.
    for (size_t i = 1; i + 1 < m_parts.size(); ++i) {
        if (m_parts[i].isEmpty())
            continue;
        cursor = findPart(text, cursor, m_parts[i]);
        if (cursor < 0)
            return false;
    }
    const QString& last = m_parts.back();
    if (last.isEmpty())
        return true;
    // A last part without ? has a fixed length, so it can sit at one place only, right at the end.
    // The check against the cursor stops it from reusing text already matched: "ab*ba" must not
    // match "aba", where the start would be 1 but the cursor is 2.
    if (!m_hasAny.back()) {
        const qsizetype start = n - last.size();
        return start >= cursor && matchPartAt(text, start, last) == n;
    }
    // With ? the length in units can vary, so each start from the cursor on is tried until one
    // ends exactly at the end of the text.
    for (qsizetype p = cursor; p < n; ++p)
        if (matchPartAt(text, p, last) == n)
            return true;
    return false;
}

// ---------------------------------------------------------------- parser

class FilterExpression::Parser {
public:
    Parser(FilterExpression& out, const QString& text) : m_out(out), m_text(text) {}

    // Parses the whole text by recursive descent: OR binds weakest, then AND, then NOT, then a
    // condition. The result is the index of the top node in m_root.
    bool run()
    {
        next();
        if (m_failed)
            return false;
        // An empty or blank filter is valid; the root -1 tells matches and select to keep every
        // row.
        if (m_token.type == Token::End) {
            m_out.m_root = -1;
            return true;
        }
        const int root = parseOr(0);
        if (m_failed)
            return false;
        // parseOr stops at the first token it cannot use, for example a closing parenthesis
        // without an opening one, so whatever is left over is an error.
        if (m_token.type != Token::End)
            return fail(
                QStringLiteral("Ve filtru je nadbytečný text od pozice %1.").arg(m_token.position));
        m_out.m_root = root;
        return true;
    }

private:
    struct Token {
        enum Type {
            End,
            Name,
            Keyword,
            Text,
            Number,
            Date,
            Operator,
            Open,
            Close,
            Minus
        } type = End;
        QString text;     // name, keyword (upper case), text value, number or date as written
        double value = 0; // number; date as days
        bool hasTime = false;
        Op op = Op::Eq;
        // Counted from 1, since it appears in the error messages.
        int position = 1;
    };

    // Keeps the first error only. After a bad token the parser often fails once more while
    // unwinding, and that later message would hide the real cause. The token is set to End so that
    // no loop goes on reading.
    bool fail(const QString& message)
    {
        if (!m_failed) {
            m_failed = true;
            m_out.m_error = message;
        }
        m_token.type = Token::End;
        return false;
    }

    QChar peek(qsizetype offset = 0) const
    {
        const qsizetype i = m_pos + offset;
        return i < m_text.size() ? m_text[i] : QChar();
    }

    // Reads one token into m_token and moves m_pos past it. On an error it returns before m_token
    // is assigned, leaving the End token set by fail, and does nothing on later calls.
    void next()
    {
        if (m_failed)
            return;
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        Token t;
        t.position = int(m_pos) + 1;
        if (m_pos >= m_text.size()) {
            m_token = t;
            return;
        }
        const QChar c = m_text[m_pos];
        if (c == u'\'') {
            ++m_pos;
            QString value;
            for (;;) {
                if (m_pos >= m_text.size()) {
                    fail(QStringLiteral("Ve filtru chybí ukončovací apostrof textu (pozice %1).")
                             .arg(t.position));
                    return;
                }
                const QChar ch = m_text[m_pos++];
                if (ch == u'\'') {
                    // Two apostrophes in a row stand for one inside the text: 'a''b' gives a'b. A
                    // single one ends it.
                    if (peek() == u'\'') {
                        value.append(ch);
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                value.append(ch);
            }
            t.type = Token::Text;
            t.text = value;
        } else if (c == u'[') {
            // A name in brackets may contain spaces and is never compared with the keywords, so a
            // field called Like or Null can be reached only in this form.
            const qsizetype close = m_text.indexOf(u']', m_pos + 1);
            if (close < 0) {
                fail(QStringLiteral("Ve filtru chybí uzavírací hranatá závorka (pozice %1).")
                         .arg(t.position));
                return;
            }
            t.type = Token::Name;
            t.text = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
            m_pos = close + 1;
            if (t.text.isEmpty()) {
                fail(QStringLiteral("Ve filtru chybí jméno pole (pozice %1).").arg(t.position));
                return;
            }
        } else if (c == u'#') {
            const qsizetype close = m_text.indexOf(u'#', m_pos + 1);
            if (close < 0) {
                fail(QStringLiteral("Ve filtru chybí ukončovací znak # data (pozice %1).")
                         .arg(t.position));
                return;
            }
            t.type = Token::Date;
            t.text = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            if (!parseDateText(t.text, &t.value, &t.hasTime)) {
                fail(QStringLiteral("Ve filtru je chybné datum \"%1\" (pozice %2).")
                         .arg(t.text)
                         .arg(t.position));
                return;
            }
        } else if (c.isDigit() || (c == u'.' && peek(1).isDigit())) {
            // Digits and points are collected first and their number of points decides the
            // meaning: 1.5 is a number, 1.2.2024 is a date without # signs. A time cannot follow
            // such a date, because the token ends at the first other character.
            const qsizetype start = m_pos;
            int dots = 0;
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.')) {
                dots += m_text[m_pos] == u'.' ? 1 : 0;
                ++m_pos;
            }
            t.text = m_text.mid(start, m_pos - start);
            // Without this check 12abc would be split into a number and a name, and the error
            // would be reported somewhere else. It also excludes exponents such as 1e3.
            if (m_pos < m_text.size() && (m_text[m_pos].isLetter() || m_text[m_pos] == u'_')) {
                fail(QStringLiteral("Ve filtru je chybné číslo \"%1\" (pozice %2).")
                         .arg(t.text + m_text[m_pos])
                         .arg(t.position));
                return;
            }
            if (dots == 2) {
                t.type = Token::Date;
                if (!parseDateText(t.text, &t.value, &t.hasTime)) {
                    fail(QStringLiteral("Ve filtru je chybné datum \"%1\" (pozice %2).")
                             .arg(t.text)
                             .arg(t.position));
                    return;
                }
            } else {
                bool ok = false;
                t.type = Token::Number;
                t.value = t.text.toDouble(&ok);
                if (!ok || dots > 1) {
                    fail(QStringLiteral("Ve filtru je chybné číslo \"%1\" (pozice %2).")
                             .arg(t.text)
                             .arg(t.position));
                    return;
                }
            }
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() &&
                   (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
                ++m_pos;
            t.text = m_text.mid(start, m_pos - start);
            static const QStringList keywords = {QStringLiteral("AND"),  QStringLiteral("OR"),
                                                 QStringLiteral("NOT"),  QStringLiteral("LIKE"),
                                                 QStringLiteral("IS"),   QStringLiteral("NULL"),
                                                 QStringLiteral("TRUE"), QStringLiteral("FALSE")};
            const QString upper = t.text.toUpper();
            if (keywords.contains(upper)) {
                t.type = Token::Keyword;
                t.text = upper;
            } else {
                t.type = Token::Name;
            }
        } else if (c == u'(' || c == u')') {
            t.type = c == u'(' ? Token::Open : Token::Close;
            ++m_pos;
        } else if (c == u'-') {
            // The minus is a token of its own; parseValue joins it with the number that follows.
            t.type = Token::Minus;
            ++m_pos;
        } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
            const QChar n = peek(1);
            t.type = Token::Operator;
            m_pos += 1;
            if (c == u'=') {
                t.op = Op::Eq;
            } else if (c == u'<' && n == u'>') {
                t.op = Op::Ne;
                ++m_pos;
            } else if (c == u'<' && n == u'=') {
                t.op = Op::Le;
                ++m_pos;
            } else if (c == u'<') {
                t.op = Op::Lt;
            } else if (c == u'>' && n == u'=') {
                t.op = Op::Ge;
                ++m_pos;
            } else if (c == u'>') {
                t.op = Op::Gt;
            } else if (c == u'!' && n == u'=') {
                t.op = Op::Ne;
                ++m_pos;
            } else {
                fail(QStringLiteral("Ve filtru je nepovolený znak \"%1\" (pozice %2).")
                         .arg(c)
                         .arg(t.position));
                return;
            }
        } else {
            fail(QStringLiteral("Ve filtru je nepovolený znak \"%1\" (pozice %2).")
                     .arg(c)
                     .arg(t.position));
            return;
        }
        m_token = t;
    }

    bool isKeyword(const char* word) const
    {
        return m_token.type == Token::Keyword && m_token.text == QLatin1String(word);
    }

    // Returns the index of the new node. Nodes refer to each other by index because the vector may
    // move its elements as it grows; as nodes are only appended while parsing, an index stays
    // right.
    int add(Node node)
    {
        m_out.m_nodes.push_back(std::move(node));
        return int(m_out.m_nodes.size()) - 1;
    }

    // Handles both list levels: for OR the operands are AND lists, for AND they are the operands
    // of parseNot. A lone operand is returned as it is, without a list node. For "a=1 OR b=2 AND
    // c=3" the conditions become nodes 0, 1 and 2, the AND list of 1 and 2 becomes node 3, and the
    // OR list of 0 and 3 becomes node 4.
    int parseList(int depth, bool orList)
    {
        const int first = orList ? parseList(depth, false) : parseNot(depth);
        if (m_failed || !isKeyword(orList ? "OR" : "AND"))
            return first;
        Node list;
        list.kind = list.parsedKind = orList ? Kind::Or : Kind::And;
        list.children.push_back(first);
        while (!m_failed && isKeyword(orList ? "OR" : "AND")) {
            next();
            list.children.push_back(orList ? parseList(depth, false) : parseNot(depth));
        }
        return m_failed ? -1 : add(std::move(list));
    }

    int parseOr(int depth) { return parseList(depth, true); }

    // NOT applies to the next operand only, so "NOT a=1 AND b=2" means "(NOT a=1) AND b=2".
    // Parentheses add no node; the index of their content is passed on. Both raise the depth by
    // one.
    int parseNot(int depth)
    {
        if (depth > kMaxDepth) {
            fail(QStringLiteral("Výraz filtru je příliš složitý."));
            return -1;
        }
        if (isKeyword("NOT")) {
            next();
            Node node;
            node.kind = node.parsedKind = Kind::Not;
            node.left = parseNot(depth + 1);
            return m_failed ? -1 : add(std::move(node));
        }
        if (m_token.type == Token::Open) {
            const int open = m_token.position;
            next();
            const int inner = parseOr(depth + 1);
            if (m_failed)
                return -1;
            if (m_token.type != Token::Close) {
                fail(QStringLiteral("Ve filtru chybí uzavírací závorka k závorce na pozici %1.")
                         .arg(open));
                return -1;
            }
            next();
            return inner;
        }
        return parseCondition();
    }

    // Reads one condition, in which the field stands on the left. The field name is only stored
    // here; whether it exists and suits the value is decided by bindNode. parsedKind keeps the
    // general kind, because bind overwrites `kind`.
    int parseCondition()
    {
        if (m_token.type != Token::Name) {
            fail(m_token.type == Token::End
                     ? QStringLiteral("Výraz filtru je neúplný, chybí podmínka na konci.")
                     : QStringLiteral("Ve filtru chybí jméno pole (pozice %1).")
                           .arg(m_token.position));
            return -1;
        }
        Node node;
        node.fieldName = m_token.text;
        node.position = m_token.position;
        next();
        if (m_failed)
            return -1;
        if (isKeyword("IS")) {
            next();
            // IS NULL is stored as an equality with a Null literal, so it ends in the same node as
            // "= NULL", and IS NOT NULL in the same as "<> NULL".
            node.kind = node.parsedKind = Kind::Compare;
            node.op = Op::Eq;
            if (isKeyword("NOT")) {
                node.op = Op::Ne;
                next();
            }
            if (!isKeyword("NULL")) {
                fail(QStringLiteral("Ve filtru chybí za IS slovo NULL (pozice %1).")
                         .arg(m_token.position));
                return -1;
            }
            node.literal.kind = Literal::Kind::Null;
            next();
            return m_failed ? -1 : add(std::move(node));
        }
        if (isKeyword("NOT") || isKeyword("LIKE")) {
            if (isKeyword("NOT")) {
                node.negate = true;
                next();
                if (!isKeyword("LIKE")) {
                    fail(QStringLiteral("Ve filtru chybí za NOT slovo LIKE (pozice %1).")
                             .arg(m_token.position));
                    return -1;
                }
            }
            // On both ways here the current token is LIKE; this moves on to its pattern.
            next();
            if (m_token.type != Token::Text) {
                fail(QStringLiteral("Za operátorem LIKE musí být text v apostrofech (pozice %1).")
                         .arg(m_token.position));
                return -1;
            }
            node.kind = node.parsedKind = Kind::Like;
            node.literal.kind = Literal::Kind::Text;
            node.literal.text = m_token.text;
            next();
            return m_failed ? -1 : add(std::move(node));
        }
        if (m_token.type != Token::Operator) {
            fail(QStringLiteral("Ve filtru chybí za polem \"%1\" operátor porovnání (pozice %2).")
                     .arg(node.fieldName)
                     .arg(m_token.position));
            return -1;
        }
        node.kind = node.parsedKind = Kind::Compare;
        node.op = m_token.op;
        next();
        if (!parseValue(node.literal))
            return -1;
        // NULL has no order, so only the two equality operators make sense with it; bindNode
        // relies on this when it reads any operator other than Ne as a test for NULL.
        if (node.literal.kind == Literal::Kind::Null && node.op != Op::Eq && node.op != Op::Ne) {
            fail(QStringLiteral("Hodnotu NULL lze ve filtru porovnat jen operátorem = nebo <> "
                                "(pozice %1).")
                     .arg(node.position));
            return -1;
        }
        return add(std::move(node));
    }

    // Fills the literal and steps past it; on false the error is already set. A minus is accepted
    // only before a number, not before a date or text.
    bool parseValue(Literal& lit)
    {
        if (m_failed)
            return false;
        bool negative = false;
        if (m_token.type == Token::Minus) {
            negative = true;
            next();
            if (m_token.type != Token::Number) {
                fail(QStringLiteral("Ve filtru chybí číslo za znaménkem minus (pozice %1).")
                         .arg(m_token.position));
                return false;
            }
        }
        switch (m_token.type) {
        case Token::Text:
            lit.kind = Literal::Kind::Text;
            lit.text = m_token.text;
            break;
        case Token::Number:
            lit.kind = Literal::Kind::Number;
            lit.number = negative ? -m_token.value : m_token.value;
            // The number is also kept as written, because a text field is compared with this text:
            // 007 stays "007" there, not 7.
            lit.text = negative ? QLatin1Char('-') + m_token.text : m_token.text;
            break;
        case Token::Date:
            lit.kind = Literal::Kind::Date;
            lit.number = m_token.value;
            lit.hasTime = m_token.hasTime;
            lit.text = m_token.text;
            break;
        case Token::Keyword:
            if (m_token.text == u"NULL") {
                lit.kind = Literal::Kind::Null;
                break;
            }
            if (m_token.text == u"TRUE" || m_token.text == u"FALSE") {
                lit.kind = Literal::Kind::Boolean;
                lit.boolean = m_token.text == u"TRUE";
                lit.text = m_token.text;
                break;
            }
            // The remaining keywords, such as AND or LIKE, cannot be a value and share the error
            // below.
            [[fallthrough]];
        default:
            fail(QStringLiteral("Ve filtru chybí hodnota za operátorem (pozice %1).")
                     .arg(m_token.position));
            return false;
        }
        next();
        return !m_failed;
    }

    FilterExpression& m_out;
    // A reference, so the text must outlive the parser; parse keeps both within one call.
    const QString& m_text;
    qsizetype m_pos = 0;
    Token m_token;
    bool m_failed = false;
};

// ---------------------------------------------------------------- building

FilterExpression FilterExpression::parse(const QString& text)
{
    // When parsing fails, the half-built nodes are dropped and m_parseFailed makes every later
    // bind refuse, so the parser's error message is not cleared by it.
    FilterExpression e;
    e.m_text = text;
    Parser parser(e, text);
    if (!parser.run()) {
        e.m_nodes.clear();
        e.m_root = -1;
        e.m_parseFailed = true;
    }
    return e;
}

// The result of bind is not passed on directly: a failure leaves its message in the returned
// expression, which then matches no row.
FilterExpression FilterExpression::compile(const QString& text, const QList<FieldDef>& fields)
{
    FilterExpression e = parse(text);
    if (e.ok())
        e.bind(fields);
    return e;
}

bool FilterExpression::setError(const QString& message)
{
    m_error = message;
    m_bound = false;
    return false;
}

bool FilterExpression::bind(const QList<FieldDef>& fields)
{
    // A parse error stays; the error of an earlier bind is cleared first.
    if (m_parseFailed)
        return false;
    // The expression counts as unbound until every condition has been bound, so a failure halfway
    // leaves nothing that could be evaluated.
    m_error.clear();
    m_bound = false;
    m_fieldCount = int(fields.size());
    for (Node& node : m_nodes) {
        // bindNode replaces the general kind with a typed one; going back to the parsed kind first
        // allows the same expression to be bound again to another list of fields.
        node.kind = node.parsedKind;
        if (node.kind == Kind::Compare || node.kind == Kind::Like) {
            if (!bindNode(node, fields))
                return false;
        }
    }
    m_bound = true;
    return true;
}

bool FilterExpression::bindNode(Node& node, const QList<FieldDef>& fields)
{
    node.field = -1;
    // Names are compared without regard to case and the first match wins when two fields share a
    // name. The index found is later used directly on the dataset's columns.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(node.fieldName, Qt::CaseInsensitive) == 0) {
            node.field = i;
            break;
        }
    }
    if (node.field < 0)
        return setError(QStringLiteral("Filtr obsahuje neznámé pole \"%1\".").arg(node.fieldName));
    const FieldDef& def = fields[node.field];
    const Literal& lit = node.literal;
    const auto mismatch = [&] {
        const QString shown = lit.kind == Literal::Kind::Text
                                  ? QLatin1Char('\'') + lit.text + QLatin1Char('\'')
                                  : lit.text;
        return setError(QStringLiteral("Hodnotu %1 nelze ve filtru porovnat s polem \"%2\".")
                            .arg(shown, def.name));
    };
    const bool equality = node.op == Op::Eq || node.op == Op::Ne;

    if (node.kind == Kind::Like) {
        node.pattern = Pattern(lit.text);
        if (def.type == FieldType::String)
            node.kind = Kind::TextLike;
        else if (def.type == FieldType::Variant)
            node.kind = Kind::VariantLike;
        else
            return setError(
                QStringLiteral("Operátor LIKE lze ve filtru použít jen u textového pole (\"%1\").")
                    .arg(def.name));
        return true;
    }

    // Handled before the field types, so a test for NULL works on every one of them, including
    // Blob.
    if (lit.kind == Literal::Kind::Null) {
        node.kind = Kind::NullTest;
        node.negate = node.op == Op::Ne;
        return true;
    }

    switch (def.type) {
    case FieldType::String:
        // A number is allowed against a text field and is compared by its written form. Dates and
        // TRUE or FALSE are refused.
        if (lit.kind != Literal::Kind::Text && lit.kind != Literal::Kind::Number)
            return mismatch();
        if (equality) {
            node.kind = Kind::TextEquals;
            node.folded = foldText(lit.text);
        } else {
            node.kind = Kind::TextOrder;
            // For ordering the text is stored unfolded, despite the member's name, because
            // CzechCollation::compare gets the original texts of both sides.
            node.folded = lit.text;
        }
        return true;
    case FieldType::Integer:
    case FieldType::Double: {
        double value = lit.number;
        // Against a number, TRUE means "not zero": a field holding 5 satisfies "= TRUE". Greater
        // or less has no meaning here and is refused.
        if (lit.kind == Literal::Kind::Boolean) {
            if (!equality)
                return mismatch();
            node.kind = Kind::BoolEquals;
            node.number = lit.boolean ? 1 : 0;
            return true;
        }
        if (lit.kind == Literal::Kind::Text ? !parseNumberText(lit.text, &value)
                                            : lit.kind != Literal::Kind::Number)
            return mismatch();
        node.number = value;
        // A whole literal is compared with an Integer field as qint64, without rounding large
        // field values. The limit lies just below 2^53, up to which a double holds every whole
        // number exactly. Other literals, such as 1.5, are compared as double: 1 > 1.5 is false, 2
        // > 1.5 is true.
        node.integral = def.type == FieldType::Integer && std::trunc(value) == value &&
                        std::fabs(value) < 9.0e15;
        node.integer = node.integral ? qint64(value) : 0;
        node.kind = def.type == FieldType::Integer ? Kind::IntCompare : Kind::NumberCompare;
        return true;
    }
    case FieldType::Bool: {
        bool value = false;
        if (lit.kind == Literal::Kind::Boolean)
            value = lit.boolean;
        else if (lit.kind == Literal::Kind::Number)
            value = lit.number != 0.0;
        else if (lit.kind != Literal::Kind::Text || !parseBoolText(lit.text, &value))
            return mismatch();
        if (!equality)
            return setError(
                QStringLiteral(
                    "Pole ano/ne \"%1\" lze ve filtru porovnat jen operátorem = nebo <>.")
                    .arg(def.name));
        node.kind = Kind::BoolEquals;
        node.number = value ? 1 : 0;
        return true;
    }
    case FieldType::DateTime: {
        double value = lit.number;
        bool hasTime = lit.hasTime;
        if (lit.kind == Literal::Kind::Text) {
            if (!parseDateText(lit.text, &value, &hasTime))
                return mismatch();
        } else if (lit.kind == Literal::Kind::Number) {
            hasTime = true; // a plain number of days compares exactly
        } else if (lit.kind != Literal::Kind::Date) {
            return mismatch();
        }
        node.number = value;
        // A date without a time stands for the whole day. A row with 1.1.1900 6:00 holds 2.25; its
        // day 2 equals the literal 2, so "= 1.1.1900" keeps it and "> 1.1.1900" does not. With a
        // time given, the exact values are compared.
        node.kind = hasTime ? Kind::NumberCompare : Kind::DayCompare;
        return true;
    }
    case FieldType::Variant:
        // The literal decides how a Variant value is read, as the field has no fixed type: a text
        // literal compares texts, any other compares numbers, with TRUE as 1 and a date as its
        // days.
        if (lit.kind == Literal::Kind::Text) {
            node.folded = equality ? foldText(lit.text) : lit.text;
        } else {
            node.number = lit.kind == Literal::Kind::Boolean ? (lit.boolean ? 1 : 0) : lit.number;
        }
        node.kind = Kind::VariantCompare;
        return true;
    case FieldType::Blob:
        return setError(
            QStringLiteral("Pole \"%1\" lze ve filtru testovat jen na NULL.").arg(def.name));
    }
    return mismatch();
}

// ---------------------------------------------------------------- evaluation

struct FilterExpression::Context {
    std::vector<Dataset::ColumnData> columns;
    explicit Context(const Dataset& ds)
    {
        columns.reserve(size_t(ds.fieldCount()));
        for (int f = 0; f < ds.fieldCount(); ++f)
            columns.push_back(ds.columnData(f));
    }
};

// Tests one row against the node `index` and its children. The logic has two values, not the three
// of SQL: a numeric comparison with a NULL field is false, so for an empty Qty "Qty <> 5" is false
// while "NOT Qty = 5" is true.
bool FilterExpression::eval(const Context& ctx, int index, int row) const
{
    const Node& n = m_nodes[size_t(index)];
    const int op = int(n.op);
    switch (n.kind) {
    case Kind::And:
        for (int child : n.children)
            if (!eval(ctx, child, row))
                return false;
        return true;
    case Kind::Or:
        for (int child : n.children)
            if (eval(ctx, child, row))
                return true;
        return false;
    case Kind::Not:
        return !eval(ctx, n.left, row);
    default:
        break;
    }
    // Only conditions get this far; And, Or and Not have returned above and have no field of their
    // own.
    const Dataset::ColumnData& c = ctx.columns[size_t(n.field)];
    const bool isNull = c.nulls[row] != 0;
    switch (n.kind) {
    case Kind::NullTest:
        return isNull != n.negate;
    case Kind::IntCompare:
        if (isNull)
            return false;
        return n.integral ? applyOp(op, c.ints[row], n.integer)
                          : applyOp(op, double(c.ints[row]), n.number);
    case Kind::NumberCompare:
        return !isNull && applyOp(op, c.nums[row], n.number);
    case Kind::DayCompare:
        return !isNull && applyOp(op, std::floor(c.nums[row]), n.number);
    case Kind::BoolEquals: {
        if (isNull)
            return false;
        // Serves Bool, Integer and Double fields, so the value is taken from whichever array the
        // column has. The row's truth is compared with the wanted one, and <> turns the answer
        // round.
        const bool value = c.ints ? c.ints[row] != 0 : c.nums[row] != 0.0;
        return (value == (n.number != 0)) == (n.op == Op::Eq);
    }
    case Kind::TextEquals:
        // The text kinds do not look at the null flag; they compare whatever text the column holds
        // for the row.
        return foldedEquals(c.strs[row], n.folded) == (n.op == Op::Eq);
    case Kind::TextOrder:
        return applyOrder(op, CzechCollation::compare(c.strs[row], n.folded));
    case Kind::TextLike:
        return n.pattern.matches(c.strs[row]) != n.negate;
    case Kind::VariantLike:
        return n.pattern.matches(c.vars[row].toString()) != n.negate;
    case Kind::VariantCompare: {
        const QVariant& v = c.vars[row];
        if (n.literal.kind == Literal::Kind::Text) {
            const QString s = v.toString();
            if (n.op == Op::Eq || n.op == Op::Ne)
                return foldedEquals(s, n.folded) == (n.op == Op::Eq);
            return applyOrder(op, CzechCollation::compare(s, n.folded));
        }
        // Checked only for literals other than text; with a text literal the comparison above
        // already ran on the value's text form, which is empty for an invalid QVariant.
        if (isNull || !v.isValid() || v.isNull())
            return false;
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A value that cannot be read as a number fails every operator, <> included.
        return ok && applyOp(op, d, n.number);
    }
    default:
        return false;
    }
}

// `storageRow` is used as an index without a range check, so it must be a valid row of the
// dataset. Each call gathers the columns anew; for many rows select does that only once.
bool FilterExpression::matches(const Dataset& dataset, int storageRow) const
{
    if (!m_bound || dataset.fieldCount() != m_fieldCount)
        return false;
    if (m_root < 0)
        return true;
    const Context ctx(dataset);
    return eval(ctx, m_root, storageRow);
}

void FilterExpression::select(const Dataset& dataset, std::vector<int>& storageRows) const
{
    if (!m_bound || dataset.fieldCount() != m_fieldCount) { // bound to other fields
        storageRows.clear();
        return;
    }
    if (m_root < 0)
        return;
    const Context ctx(dataset);
    // Filters the list in place and keeps its order: {4, 7, 9} with row 7 failing becomes {4, 9}.
    // `kept` never passes the position being read, so no unread row is overwritten.
    size_t kept = 0;
    for (const int row : storageRows)
        if (eval(ctx, m_root, row))
            storageRows[kept++] = row;
    storageRows.resize(kept);
}
