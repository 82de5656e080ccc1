#include "form_fields.h"

#include "domain/formatters.h"
#include "icons.h"
#include "theme.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QStyle>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace kalinor {

TextField::TextField(const QString &label, const QString &hint, const QString &suffix,
                     QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_error(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(label, this);
    caption->setProperty("role", QStringLiteral("field-label"));
    caption->setBuddy(m_edit);
    column->addWidget(caption);
    m_edit->setPlaceholderText(hint);
    m_edit->setAccessibleName(label);
    if (!suffix.isEmpty()) {
        auto *suffixLabel = new QLabel(suffix, m_edit);
        suffixLabel->setProperty("role", QStringLiteral("muted"));
        auto *inside = new QHBoxLayout(m_edit);
        inside->setContentsMargins(0, 0, 12, 0);
        inside->addStretch(1);
        inside->addWidget(suffixLabel);
        m_edit->setTextMargins(0, 0, suffixLabel->sizeHint().width() + 8, 0);
    }
    column->addWidget(m_edit);
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->hide();
    column->addWidget(m_error);
}

void TextField::setError(const QString &error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_edit->setProperty("invalid", !error.isEmpty());
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
}

QString TextField::error() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

DateButton::DateButton(QDate date, QDate minimum, QDate maximum, QWidget *parent)
    : QPushButton(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    setProperty("variant", QStringLiteral("outlined"));
    setIcon(materialIcon(QStringLiteral("calendar_today"), Theme::palette().primary, 18));
    setCursor(Qt::PointingHandCursor);
    setDate(date);
    connect(this, &QPushButton::clicked, this, &DateButton::pick);
}

void DateButton::setDate(QDate date)
{
    m_date = date;
    setText(dateText(date));
}

void DateButton::pick()
{
    auto *dialog = new QDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("date-picker"));
    auto *column = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setDateRange(m_minimum, m_maximum);
    calendar->setSelectedDate(m_date);
    column->addWidget(calendar);
    connect(calendar, &QCalendarWidget::activated, dialog, [this, dialog](QDate picked) {
        setDate(picked);
        Q_EMIT dateChanged(picked);
        dialog->accept();
    });
    connect(calendar, &QCalendarWidget::clicked, dialog, [this, dialog](QDate picked) {
        setDate(picked);
        Q_EMIT dateChanged(picked);
        dialog->accept();
    });
    dialog->open();
}

} // namespace kalinor
