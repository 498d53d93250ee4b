#pragma once

#include "store/Dataset.h"

#include <QString>
#include <QVariant>
#include <vector>

// A filter of dataset rows, written as the price-list, offer and report filters
// build it:
//
//   (Popis LIKE '*kabel*') AND (Dostupnost = 'S')
//   IDStav = 3 AND DatVyrizeni = NULL
//   DatVystaveni >= 1.2.2024 AND DatVystaveni <= #2024-02-29#
//   NOT ([Katalog] LIKE 'AB?1*' OR Celkem < 1000.5)
//
// Grammar: conditions joined by AND / OR (AND binds tighter), NOT, parentheses.
// A condition is a field name (case-insensitive, optionally in [brackets]), an
// operator (= <> != < > <= >=, LIKE, NOT LIKE, IS NULL, IS NOT NULL) and a value:
// a single-quoted text with inner quotes doubled, a number with "." as the decimal
// point, a date (#d.m.yyyy#, #yyyy-mm-dd#, #m/d/yyyy#, unquoted d.m.yyyy, or a
// quoted text in these forms compared with a date field, each optionally with a
// time h:mm[:ss]), NULL, TRUE or FALSE.
//
// Comparison rules:
// - Texts compare without regard to letter case; <, > order them by Czech rules.
//   A null text counts as an empty text, so "Identif = ''" also passes rows whose
//   identifier string was never written.
// - LIKE: "*" and "%" stand for any text, "?" for one character. "_" is an
//   ordinary character (the identifier strings use it as their separator).
// - A date without a time compares with a date field as a whole day: "= 5.1.2024"
//   passes any time of that day, "<= 5.1.2024" includes the whole day.
// - A null number or date passes no comparison; "= NULL" and "<> NULL" test for
//   null. NOT simply inverts its operand.
// - A yes/no field compares with TRUE/FALSE, numbers (any non-zero is true) or
//   texts "True"/"False" by = and <> only.
//
// The text is parsed into a tree once; bind() resolves the field names to field
// indexes and converts each value to its field's type, so that evaluating a row
// looks no name up and allocates nothing. A malformed text or an unknown field
// is reported as a Czech message by error(); nothing throws.
class FilterExpression {
public:
    FilterExpression() = default;

    // Parses the text (syntax only).
    static FilterExpression parse(const QString& text);
    // Parses and binds to the fields.
    static FilterExpression compile(const QString& text, const QList<FieldDef>& fields);

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    const QString& text() const { return m_text; }
    // True after a successful bind(); only a bound expression evaluates rows.
    bool isBound() const { return m_bound; }

    // Resolves names and converts values for these fields. False (with error())
    // for an unknown field or a value its field cannot be compared with; a parse
    // error stays. A bound expression may be bound again to other fields.
    bool bind(const QList<FieldDef>& fields);

    // Whether one storage row passes. The expression must be bound to the
    // dataset's fields; bound to other fields, it passes no row.
    bool matches(const Dataset& dataset, int storageRow) const;
    // Keeps, in order, the storage rows that pass.
    void select(const Dataset& dataset, std::vector<int>& storageRows) const;

    // Days since 30.12.1899 of a date written d.m.yyyy, d.m.yy, yyyy-mm-dd or
    // m/d/yyyy, optionally with a time h:mm[:ss]; *hasTime tells whether it had one.
    static bool parseDate(QStringView text, double* days, bool* hasTime);

    // Case-insensitive pattern of LIKE, compiled once.
    class Pattern {
    public:
        Pattern() = default;
        explicit Pattern(const QString& pattern);
        bool matches(QStringView text) const;

    private:
        std::vector<QString> m_parts; // folded; split at "*"; "?" = one character
        std::vector<bool> m_hasAny;   // part contains "?"
    };

private:
    enum class Op : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };
    struct Literal {
        enum class Kind : uint8_t { Null, Text, Number, Date, Boolean } kind = Kind::Null;
        QString text;      // Text; Number and Date as written
        double number = 0; // Number; Date as days since 30.12.1899
        bool hasTime = false;
        bool boolean = false;
    };
    enum class Kind : uint8_t {
        And,
        Or,
        Not,
        Compare, // field op literal
        Like,    // field [NOT] LIKE text
        // bound forms of Compare / Like
        NullTest,
        IntCompare,
        NumberCompare,
        DayCompare,
        BoolEquals,
        TextEquals,
        TextOrder,
        TextLike,
        VariantCompare,
        VariantLike,
    };
    struct Node {
        Kind kind = Kind::Compare;
        Kind parsedKind = Kind::Compare;
        Op op = Op::Eq;
        bool negate = false;       // NOT LIKE, <> NULL
        int left = -1;             // Not
        std::vector<int> children; // And, Or
        // parsed
        QString fieldName;
        int position = 0; // 1-based character position for messages
        Literal literal;
        // bound
        int field = -1;
        double number = 0;
        qint64 integer = 0;
        bool integral = false;
        QString folded; // TextEquals: folded literal; TextOrder: literal
        Pattern pattern;
    };
    struct Context;
    class Parser;

    bool bindNode(Node& node, const QList<FieldDef>& fields);
    bool eval(const Context& ctx, int node, int row) const;
    bool setError(const QString& message);

    QString m_text;
    QString m_error;
    std::vector<Node> m_nodes;
    int m_root = -1; // -1: empty expression, passes every row
    bool m_bound = false;
    bool m_parseFailed = false;
    int m_fieldCount = 0; // of the fields bound to
};
