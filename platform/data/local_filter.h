#pragma once
// The local filter of a client dataset: the expressions the search dialogs
// write, parsed once into a tree and evaluated on each row. Never evaluated
// as text. Forms: comparisons (= <> != < <= > >=) between fields, quoted
// texts ('' for a quote), numbers and NULL; [NOT] LIKE with % and _;
// IS [NOT] NULL; AND, OR, NOT and parentheses; UPPER(x), LOWER(x), TRIM(x).
// Field names are plain words, "quoted" or [bracketed], any case.
#include "platform/data/field_type.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace arven::data {

class FilterExpression {
public:
    struct Node;
    // Resolves a field name to its index (-1 when unknown) and type.
    struct FieldResolver {
        std::function<int(const QString& name)> indexOf;
        std::function<FieldType(int index)> typeOf;
    };

    // Raises EDatabaseError for a malformed text or an unknown field, and
    // EConvertError for a literal that cannot be compared with its field
    // (a word where a number is due).
    static std::unique_ptr<FilterExpression> parse(const QString& text, const FieldResolver& fields,
                                                   bool caseInsensitive);
    ~FilterExpression();

    bool matches(const std::vector<QVariant>& row) const;

private:
    FilterExpression();
    std::unique_ptr<Node> root_;
    bool caseInsensitive_ = false;
};

// SQL LIKE: % any run of characters, _ exactly one.
bool likeMatch(const QString& text, const QString& pattern, bool caseInsensitive);

}  // namespace arven::data
