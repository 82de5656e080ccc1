#pragma once

#include "domain/tutor_models.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace kalinor {

// Reads the tax settings as the dialog's fields hold them: the limit as a whole number of
// rubles, each rate as a percentage ("4,5" or "4.5") in basis points, rounded; 0 for a text that
// is not such a number.
TaxSettings taxSettingsFromTexts(TaxRegime regime, const QString &limit,
                                 const QString &individualRate, const QString &legalEntityRate);
// A rate in basis points as the dialog shows it: 400 -> "4", 650 -> "6.50".
QString taxRateText(qint64 basisPoints);

// The dialog "Налоговый режим": the regime (choosing one fills the fields from its preset, "Свой
// режим" keeps them), the annual income limit and the two rates. "Сохранить" hands the settings
// read from the fields to `save` (which may raise kalinor::Error, shown in the dialog) and
// closes; "Отмена" changes nothing.
// Object names: "tax-settings-dialog", "tax-regime", "tax-limit", "tax-individual-rate",
// "tax-legal-entity-rate" (the line edits), "tax-error", "tax-cancel", "tax-save".
QCoro::Task<> showTaxSettingsDialog(QWidget *parent, TaxSettings current,
                                    std::function<void(const TaxSettings &)> save);

} // namespace kalinor
