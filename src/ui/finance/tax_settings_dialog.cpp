/*
 * Builds the tax-regime dialog and converts between the text in its fields and TaxSettings. The
 * dialog is a DialogFrame holding a regime select and three text fields seeded from `current`.
 * Changing the regime rewrites the fields from that regime's preset. Pressing save parses the
 * fields with taxSettingsFromTexts and hands the result to `save`. The coroutine opens the dialog
 * without blocking, waits for its finished signal and then schedules the dialog's deletion.
 */
#include "tax_settings_dialog.h"

#include "documents/finance_report.h"
#include "domain/errors.h"
#include "domain/finance_summary.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/select_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <cmath>

namespace kalinor {

namespace {

constexpr int dialogWidth = 672;
constexpr int heightMargin = 160;

struct RegimeChoice
{
    TaxRegime regime;
    const char *label;
};

const RegimeChoice regimes[] = {
    {TaxRegime::none, "Не считать"},
    {TaxRegime::npd, "НПД / Самозанятый"},
    {TaxRegime::usnIncome, "УСН доходы"},
    {TaxRegime::custom, "Свой режим"},
};

// Accepts a comma or a dot as the decimal separator and rounds percent times 100 to the nearest
// basis point: "4,5" becomes 4.5 and then 450, and "6.499" becomes 649.9 and then 650. Text that
// is not a number, or that parses to infinity or NaN, gives 0.
qint64 rateFromText(const QString &text)
{
    bool ok = false;
    const double percent =
        QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok && std::isfinite(percent) ? std::llround(percent * 100) : 0;
}

} // namespace

TaxSettings taxSettingsFromTexts(TaxRegime regime, const QString &limit,
                                 const QString &individualRate, const QString &legalEntityRate)
{
    bool ok = false;
    // Only a whole number parses, because only the outer spaces are trimmed: "1 000" or
    // "2400000.5" fail and give a limit of 0.
    const qint64 limitValue = limit.trimmed().toLongLong(&ok);
    TaxSettings settings;
    settings.regime = regime;
    settings.annualIncomeLimit = ok ? limitValue : 0;
    settings.individualRateBasisPoints = rateFromText(individualRate);
    settings.legalEntityRateBasisPoints = rateFromText(legalEntityRate);
    return settings;
}

QString taxRateText(qint64 basisPoints)
{
    // The report writes rates the same way, with a percent sign after them.
    return FinanceReportService::rateText(basisPoints).chopped(1);
}

QCoro::Task<> showTaxSettingsDialog(QWidget *parent, TaxSettings current,
                                    std::function<void(const TaxSettings &)> save)
{
    // Held in a QPointer because the dialog may be destroyed with its parent while the coroutine
    // waits; the check after the wait relies on this.
    QPointer<DialogFrame> dialog =
        new DialogFrame(QStringLiteral("Налоговый режим"), dialogWidth, parent);
    dialog->setObjectName(QStringLiteral("tax-settings-dialog"));
    dialog->limitHeight(heightMargin);
    auto *regime = new SelectField(QStringLiteral("Режим"), dialog);
    regime->setObjectName(QStringLiteral("tax-regime"));
    for (const RegimeChoice &choice : regimes)
        regime->addItem(QString::fromUtf8(choice.label), int(choice.regime));
    // The index is set before currentIndexChanged is connected, so opening the dialog shows the
    // saved values rather than the chosen regime's preset.
    regime->setCurrentIndex(regime->findData(int(current.regime)));
    auto *limit =
        new TextField(QStringLiteral("Годовой лимит дохода"), {}, QStringLiteral("₽"), dialog);
    limit->edit()->setObjectName(QStringLiteral("tax-limit"));
    limit->setText(QString::number(current.annualIncomeLimit));
    auto *individual =
        new TextField(QStringLiteral("Ставка для физлиц"), {}, QStringLiteral("%"), dialog);
    individual->edit()->setObjectName(QStringLiteral("tax-individual-rate"));
    individual->setText(taxRateText(current.individualRateBasisPoints));
    auto *legal =
        new TextField(QStringLiteral("Ставка для юрлиц/ИП"), {}, QStringLiteral("%"), dialog);
    legal->edit()->setObjectName(QStringLiteral("tax-legal-entity-rate"));
    legal->setText(taxRateText(current.legalEntityRateBasisPoints));
    // Asks for a numeric on-screen keyboard where the platform has one; nothing restricts the
    // typed text, and it is parsed only on save.
    for (TextField *field : {limit, individual, legal})
        field->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *error = new QLabel(dialog);
    error->setObjectName(QStringLiteral("tax-error"));
    error->setProperty("role", QStringLiteral("error"));
    error->setWordWrap(true);
    error->hide();
    dialog->body()->addWidget(regime);
    dialog->body()->addWidget(limit);
    dialog->body()->addWidget(individual);
    dialog->body()->addWidget(legal);
    dialog->body()->addWidget(error);

    auto *cancel = textButton(QStringLiteral("Отмена"), {}, dialog);
    cancel->setObjectName(QStringLiteral("tax-cancel"));
    // Only the save button is the default, so pressing Enter in a field saves instead of
    // cancelling.
    cancel->setAutoDefault(false);
    auto *saveButton = filledButton(QStringLiteral("Сохранить"), {}, dialog);
    saveButton->setObjectName(QStringLiteral("tax-save"));
    saveButton->setDefault(true);
    dialog->footer()->addWidget(cancel);
    dialog->footer()->addWidget(saveButton);

    // The dialog is the connection's context, so the connection ends with the dialog.
    // taxRegimePreset gives nothing for a regime without a preset, and then the fields keep
    // whatever was typed.
    QObject::connect(regime, &SelectField::currentIndexChanged, dialog, [=](int index) {
        const std::optional<TaxRegimePreset> preset =
            taxRegimePreset(TaxRegime(regime->itemData(index).toInt()));
        if (!preset)
            return; // the tutor's own values stay
        limit->setText(QString::number(preset->annualIncomeLimit));
        individual->setText(taxRateText(preset->individualRateBasisPoints));
        legal->setText(taxRateText(preset->legalEntityRateBasisPoints));
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // `save` is moved into the lambda. A kalinor::Error thrown by it keeps the dialog open with
    // the message shown and announced; the dialog closes with accept only when `save` returns.
    QObject::connect(saveButton, &QPushButton::clicked, dialog, [=, save = std::move(save)] {
        const TaxSettings settings =
            taxSettingsFromTexts(TaxRegime(regime->currentData().toInt()), limit->text(),
                                 individual->text(), legal->text());
        try {
            save(settings);
        } catch (const Error &failure) {
            error->setText(failure.message());
            error->show();
            announce(error, failure.message());
            return;
        }
        dialog->accept();
    });

    dialog->open();
    // Resumes on finished, whether the dialog was saved or cancelled; the dialog is then deleted
    // only if its parent has not already destroyed it.
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
}

} // namespace kalinor
