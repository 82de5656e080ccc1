#pragma once

#include "ui/kit/form_fields.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kalinor {

// A whole number of rubles as a Russian user types it: "1500", "1 500", "1 500 ₽", "1 500₽",
// with ordinary or no-break spaces between digit groups of three; nothing else (no sign, no
// fraction, no letters, no stray spaces inside a group). Empty optional when the text is not such
// a number. Zero is a number here: the forms decide what they accept.
std::optional<qint64> parseRubleAmount(const QString &text);

// A text field for an amount of rubles with the suffix "₽" and a numeric input hint;
// value() = parseRubleAmount(text()).
class AmountField : public TextField
{
    Q_OBJECT

public:
    explicit AmountField(const QString &label, QWidget *parent = nullptr);

    std::optional<qint64> value() const;
    // Shows `amount` as a whole number ("1500").
    void setValue(qint64 amount);
};

} // namespace kalinor
