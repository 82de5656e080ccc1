/*
 * Builds a DialogFrame with two date buttons and waits, as a coroutine, for the dialog to finish.
 * The initial dates are clamped into minimum…maximum before the buttons get them. On accept the
 * two dates are ordered with min and max, so picking the end before the start still gives start
 * not after end. On cancel, or if the dialog was destroyed while waiting, the result is empty, and
 * a dialog still alive is deleted later.
 */
#include "date_range_picker.h"

#include "buttons.h"
#include "dialog_frame.h"
#include "form_fields.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace kalinor {

QCoro::Task<std::optional<DateRangeChoice>>
pickDateRange(QWidget *parent, QString title, DateRangeChoice initial, QDate minimum, QDate maximum)
{
    QPointer<DialogFrame> dialog = new DialogFrame(title, 480, parent);
    dialog->setObjectName(QStringLiteral("date-range-picker"));
    auto *start = new DateButton(std::clamp(initial.start, minimum, maximum), minimum, maximum);
    start->setObjectName(QStringLiteral("date-range-start"));
    auto *end = new DateButton(std::clamp(initial.end, minimum, maximum), minimum, maximum);
    end->setObjectName(QStringLiteral("date-range-end"));
    start->setLabel(QStringLiteral("Начало"));
    end->setLabel(QStringLiteral("Конец"));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(captioned(QStringLiteral("Начало"), start, dialog), 1);
    row->addWidget(captioned(QStringLiteral("Конец"), end, dialog), 1);
    dialog->body()->addLayout(row);

    auto *cancel = textButton(QStringLiteral("Отмена"), {}, dialog);
    cancel->setObjectName(QStringLiteral("date-range-cancel"));
    cancel->setAutoDefault(false);
    auto *confirm = filledButton(QStringLiteral("Выбрать"), {}, dialog);
    confirm->setObjectName(QStringLiteral("date-range-confirm"));
    // Enter confirms, while cancel is kept from becoming the default when it takes the focus.
    confirm->setDefault(true);
    dialog->footer()->addWidget(cancel);
    dialog->footer()->addWidget(confirm);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);

    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The QPointer is null if the dialog was destroyed during the wait. The date buttons live
    // inside the dialog, so they are read only after this check.
    if (!dialog || result != QDialog::Accepted) {
        if (dialog)
            dialog->deleteLater();
        co_return std::nullopt;
    }
    // For example, start 20 March and end 5 March give the range 5 March to 20 March.
    const DateRangeChoice chosen {std::min(start->date(), end->date()),
                                  std::max(start->date(), end->date())};
    dialog->deleteLater();
    co_return chosen;
}

} // namespace kalinor
