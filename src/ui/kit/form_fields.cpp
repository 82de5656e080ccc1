/*
 * Builds labelled form controls: a caption over a control, a text field with an error line and an
 * optional suffix inside the edit, and a button that picks a date in a DatePicker popup. Each
 * caption is its control's buddy, so its mnemonic moves the focus there. TextField keeps its error
 * in the error label's text and visibility and in an "invalid" property the style sheet reacts to.
 */
#include "form_fields.h"

#include "accessibility.h"
#include "announcements.h"
#include "date_picker.h"
#include "domain/formatters.h"
#include "icons.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace kalinor {

QWidget *captioned(const QString &caption, QWidget *control, QWidget *parent,
                   Qt::Alignment alignment)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel(caption, box);
    label->setProperty("role", QStringLiteral("field-label"));
    label->setBuddy(control);
    column->addWidget(label);
    // The control is moved into the box, whatever parent it had.
    control->setParent(box);
    column->addWidget(control, 0, alignment);
    // The stretch keeps caption and control at the top when the box is taller than they need.
    column->addStretch(1);
    return box;
}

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
        addTrailing(suffixLabel);
    }
    column->addWidget(m_edit);
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->hide();
    column->addWidget(m_error);
}

void TextField::setError(const QString &error)
{
    // Returning on an unchanged error keeps screen readers from hearing it twice.
    if (error == this->error())
        return;
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_edit->setProperty("invalid", !error.isEmpty());
    // Polishing again makes the style sheet apply the changed "invalid" property; setting the
    // property alone does not restyle.
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
    announce(m_edit, error);
}

QString TextField::error() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void TextField::addTrailing(QWidget *widget)
{
    widget->setParent(m_edit);
    // The layout belongs to the line edit, so the widget sits inside the edit's own frame; the
    // right text margin is the widget's width plus 8, e.g. 38 px for a 30 px suffix.
    auto *inside = new QHBoxLayout(m_edit);
    inside->setContentsMargins(0, 0, 12, 0);
    inside->addStretch(1);
    inside->addWidget(widget);
    m_edit->setTextMargins(0, 0, widget->sizeHint().width() + 8, 0);
}

DateButton::DateButton(QDate date, QDate minimum, QDate maximum, QWidget *parent)
    : QPushButton(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    installKitAccessibility();
    setProperty("variant", QStringLiteral("outlined"));
    setIcon(materialIcon(QStringLiteral("calendar_today"), Theme::palette().primary, 18));
    setCursor(Qt::PointingHandCursor);
    // Never the dialog's default button: Enter in a field must not open the calendar.
    setAutoDefault(false);
    setDate(date);
    connect(this, &QPushButton::clicked, this, &DateButton::pick);
}

void DateButton::setDate(QDate date)
{
    m_date = date;
    setText(dateText(date));
    updateAccessibleName();
}

void DateButton::setLabel(const QString &label)
{
    m_label = label;
    updateAccessibleName();
}

void DateButton::updateAccessibleName()
{
    setAccessibleName(m_label.isEmpty() ? text() : m_label + QStringLiteral(": ") + text());
}

void DateButton::pick()
{
    auto *picker = new DatePicker(m_date, m_minimum, m_maximum, this);
    // dateChanged fires only for a date picked here, never for a setDate call.
    connect(picker, &DatePicker::datePicked, this, [this](QDate picked) {
        setDate(picked);
        Q_EMIT dateChanged(picked);
    });
    // The picker gets the button's rectangle in screen coordinates, to open against it.
    picker->open(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

} // namespace kalinor
