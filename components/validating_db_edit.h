#pragma once
// TavDBEdit (unit avDBEdit), the suite's validating data-aware edit: a data
// edit whose options add a numeric typing filter (digits and one decimal
// separator) and, when the focus leaves, the check of a Brazilian taxpayer
// number: a CPF (individuals, 11 digits) or a CNPJ (companies, 14 digits).
// The lookup button takes it as a data-aware return target (it is a DBEdit).
#include "components/db_edit.h"

#include <QString>
#include <cstdint>

namespace arven {

// The CPF and CNPJ check-digit rules. Separators (space, hyphen, full stop;
// for a CNPJ also the slash) are allowed and skipped; any other character
// fails. No digits at all passes (an empty edit is not a wrong number); any
// other count than 11 (CPF) or 14 (CNPJ) fails. They never raise.
bool ValidaCPF(const QString& text);
bool ValidaCNPJ(const QString& text);

class TavDBEdit;

// What the edit holds; Cpf and Cnpj enable the check on leaving.
enum class TTipo : std::uint8_t { Normal, Cpf, Cnpj };

// The edit's options (old class Tpalvorin of unit avDBEdit, published as
// PalvorinOptions).
class ValidatingEditOptions {
public:
    explicit ValidatingEditOptions(TavDBEdit* owner = nullptr) : owner_(owner) {}
    ValidatingEditOptions(const ValidatingEditOptions&) = delete;
    ValidatingEditOptions& operator=(const ValidatingEditOptions&) = delete;

    TTipo Types() const { return types_; }
    void setTypes(TTipo t) { types_ = t; }
    // The numeric typing filter.
    bool Number() const { return number_; }
    void setNumber(bool on) { number_ = on; }
    // Check the CPF or CNPJ when the focus leaves.
    bool Validate() const { return validate_; }
    void setValidate(bool on) { validate_ = on; }
    // The data control marks required edits through here; the options keep
    // no required state.
    void setRequired(bool) {}

    // Copies Types and Number; Validate stays as it is.
    void Assign(const ValidatingEditOptions& source);
    TavDBEdit* GetOwner() const { return owner_; }

    static bool ValidaCPF(const QString& text) { return arven::ValidaCPF(text); }
    static bool ValidaCNPJ(const QString& text) { return arven::ValidaCNPJ(text); }

private:
    TavDBEdit* owner_;
    TTipo types_ = TTipo::Normal;
    bool number_ = false;
    bool validate_ = false;
};

class TavDBEdit : public DBEdit {
    Q_OBJECT

public:
    explicit TavDBEdit(QWidget* parent, const QString& name = {});

    ValidatingEditOptions& PalvorinOptions() { return options_; }
    void setPalvorinOptions(const ValidatingEditOptions& options) { options_.Assign(options); }

protected:
    // The typing filter when Number is set.
    void keyPressEvent(QKeyEvent* event) override;
    // The check on leaving, then the edit's own exit handling; a refused
    // number keeps its place in the field and the operator is brought back.
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Warns and returns false when the CPF or CNPJ is wrong.
    bool checkOnExit();

    ValidatingEditOptions options_{this};
};

}  // namespace arven
