/*
 * Replaces a database driver with one shared FakeTable so the list and its provider can run
 * without an engine. FakeDriver gives each prepared text its own FakeStatement, and all of them
 * read and change the same table by reference. execute consults failWith first, so a refused
 * statement changes nothing. It then either copies matching rows into the statement's result for
 * fetch to hand out, or matches the text against fixed UPDATE, INSERT and DELETE shapes and edits
 * the rows in place. A transaction is a copy of the rows that rollback restores.
 */
#pragma once
// A driver over one in-memory table, for testing the cached list without a
// database engine. It serves the list's SELECT (every row, in order), the
// provider's one-row re-read ("SELECT * FROM (...) WHERE K = :ARVEN_KEY_n")
// and the provider's own UPDATE / INSERT / DELETE forms, so that what the
// provider writes is checked by its effect on the table. Explicit
// transactions keep a copy of the table to roll back to. A test can make a
// statement fail by its text.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/data/value_compare.h"

#include <QRegularExpression>
#include <functional>
#include <memory>
#include <vector>

namespace arven::test {

using data::ColumnInfo;
using data::Params;

struct FakeTable {
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<QVariant>> rows;
    // Returns an error message to make a statement fail (empty: run it).
    std::function<QString(const QString& text, const Params& params)> failWith;

    // Compares names without case, so "raca" finds RACA. Returns the first match, or -1, which
    // col() turns into an error.
    int column(const QString& name) const
    {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        return -1;
    }
    // Rows whose `col` equals `v`.
    std::vector<size_t> find(int col, const QVariant& v) const
    {
        std::vector<size_t> out;
        for (size_t r = 0; r < rows.size(); ++r)
            if (data::sameValue(rows[r][col], v)) out.push_back(r);
        return out;
    }
};

class FakeStatement : public data::DriverStatement {
public:
    // Keeps a reference to the table, so the table must outlive every statement prepared over it.
    FakeStatement(FakeTable& t, QString text) : t_(t), text_(std::move(text)) {}
    QString translatedText() const override { return text_; }
    // The statement's kind is judged by its leading word alone, ignoring case and leading spaces.
    bool returnsRows() const override { return text_.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive); }
    const std::vector<ColumnInfo>& columns() const override { return t_.columns; }
    qint64 rowsAffected() const override { return affected_; }
    void reset() override { result_.clear(); next_ = 0; }

    // Hands out result_ one row per call and returns false once it is used up, until the next
    // execute or reset.
    bool fetch(std::vector<QVariant>& row) override
    {
        if (next_ >= result_.size()) return false;
        row = result_[next_++];
        return true;
    }

    void execute(const Params& params) override
    {
        // Clearing the previous run's rows and count lets a prepared statement be executed again
        // without stale results.
        reset();
        affected_ = 0;
        if (t_.failWith) {
            const QString msg = t_.failWith(text_, params);
            if (!msg.isEmpty()) throw EDatabaseError(msg);
        }
        if (returnsRows()) return select(params);
        // The patterns are anchored to the whole text and expect single spaces and ", "
        // separators. A text written any other way reaches the final throw. static compiles each
        // pattern only once.
        static const QRegularExpression upd(QStringLiteral(R"(^UPDATE (\S+) SET (.+) WHERE (.+)$)"));
        static const QRegularExpression ins(QStringLiteral(R"(^INSERT INTO (\S+) \((.+)\) VALUES \((.+)\)$)"));
        static const QRegularExpression del(QStringLiteral(R"(^DELETE FROM (\S+) WHERE (.+)$)"));
        if (auto m = upd.match(text_); m.hasMatch()) {
            // For each row the WHERE matches, every "COL = :PARAM" pair in the SET list copies
            // that parameter's value in. affected_ counts rows, not assignments. For example, SET
            // NOME = :P1 WHERE ID = :K with K = 2 changes BIA's row and gives 1.
            for (size_t r : where(m.captured(3), params)) {
                for (const QString& a : m.captured(2).split(QStringLiteral(", "))) {
                    const QStringList kv = a.split(QStringLiteral(" = :"));
                    t_.rows[r][col(kv[0])] = params.paramByName(kv[1]).value();
                }
                ++affected_;
            }
        } else if (auto m = ins.match(text_); m.hasMatch()) {
            std::vector<QVariant> row(t_.columns.size());
            const QStringList cols = m.captured(2).split(QStringLiteral(", "));
            const QStringList vals = m.captured(3).split(QStringLiteral(", "));
            // mid(1) strips the leading ':' from each placeholder. Columns the INSERT does not
            // list stay as null QVariants.
            for (int i = 0; i < cols.size(); ++i) row[col(cols[i])] = params.paramByName(vals[i].mid(1)).value();
            t_.rows.push_back(row);
            affected_ = 1;
        } else if (auto m = del.match(text_); m.hasMatch()) {
            auto hit = where(m.captured(2), params);
            // Erasing from the highest index down keeps the lower indexes still to be erased
            // valid.
            for (auto it = hit.rbegin(); it != hit.rend(); ++it) t_.rows.erase(t_.rows.begin() + *it);
            affected_ = static_cast<qint64>(hit.size());
        } else {
            throw EDatabaseError(QStringLiteral("fake table: cannot run '%1'").arg(text_));
        }
    }

private:
    int col(const QString& name) const
    {
        const int c = t_.column(name);
        // An unknown column makes the statement fail instead of writing into the wrong place.
        if (c < 0) throw EDatabaseError(QStringLiteral("fake table: no column %1").arg(name));
        return c;
    }

    // "A = :P AND B IS NULL"
    std::vector<size_t> where(const QString& cond, const Params& params) const
    {
        // Only AND-joined parts are understood. Each part is "COL IS NULL" (chopped(8) removes "
        // IS NULL") or "COL = :PARAM". A row is kept only when every part holds.
        std::vector<size_t> out;
        for (size_t r = 0; r < t_.rows.size(); ++r) {
            bool all = true;
            for (const QString& part : cond.split(QStringLiteral(" AND "))) {
                if (part.endsWith(QLatin1String(" IS NULL"))) {
                    all = all && data::isNull(t_.rows[r][col(part.chopped(8))]);
                } else {
                    const QStringList kv = part.split(QStringLiteral(" = :"));
                    all = all && data::sameValue(t_.rows[r][col(kv[0])], params.paramByName(kv[1]).value());
                }
            }
            if (all) out.push_back(r);
        }
        return out;
    }

    void select(const Params& params)
    {
        // lastIndexOf picks the outer condition even when the wrapped query has its own WHERE. The
        // +8 skips ") WHERE ".
        const int w = text_.lastIndexOf(QLatin1String(") WHERE "));
        if (text_.startsWith(QLatin1String("SELECT * FROM (")) && w > 0) {
            // Only this wrapped shape is filtered. Any other SELECT returns every row, whatever
            // WHERE it carries.
            for (size_t r : where(text_.mid(w + 8), params)) result_.push_back(t_.rows[r]);
        } else {
            result_ = t_.rows;
        }
    }

    FakeTable& t_;
    QString text_;
    std::vector<std::vector<QVariant>> result_;
    size_t next_ = 0;
    qint64 affected_ = 0;
};

class FakeDriver : public data::Driver {
public:
    explicit FakeDriver(FakeTable& t) : t_(t) {}
    void open(const data::ConnectionParams&) override { open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    std::unique_ptr<data::DriverStatement> prepare(const QString& text) override
    {
        return std::make_unique<FakeStatement>(t_, text);
    }
    // A second startTransaction replaces the saved copy with the current rows, so only one level
    // can be rolled back.
    void startTransaction() override { saved_ = std::make_unique<std::vector<std::vector<QVariant>>>(t_.rows); }
    void commit() override { saved_.reset(); }
    void rollback() override
    {
        // Without a saved copy, rollback leaves the table as it is.
        if (saved_) t_.rows = *saved_;
        saved_.reset();
    }
    // True exactly while a copy is held, that is, from startTransaction until commit or rollback.
    bool inTransaction() const override { return saved_ != nullptr; }

private:
    FakeTable& t_;
    bool open_ = false;
    std::unique_ptr<std::vector<std::vector<QVariant>>> saved_;
};

}  // namespace arven::test
