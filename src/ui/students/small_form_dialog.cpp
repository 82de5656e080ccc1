/*
 * Provides the shared frame for the students' small forms. It sizes the dialog to its parent
 * window and builds date buttons; finish() adds the error line, Отмена and Сохранить, and wires
 * Tab and Enter through the fields. Subclasses create their fields and then call finish(). save()
 * validates, calls store(), and shows any kalinor::Error from it instead of closing. runSmallForm
 * opens a form without blocking and deletes it once finished fires.
 */
#include "small_form_dialog.h"

#include "domain/errors.h"
#include "domain/formatters.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int formMaxWidth = 672;

QString datedText(const QString &label, QDate date)
{
    return label + QStringLiteral(": ") + dateText(date);
}

} // namespace

SmallFormDialog::SmallFormDialog(const QString &title, const QString &names, QWidget *parent)
    : DialogFrame(title, formMaxWidth, parent)
    , m_names(names)
    , m_error(new QLabel(this))
    , m_cancel(textButton(QStringLiteral("Отмена"), {}, this))
    , m_save(filledButton(QStringLiteral("Сохранить"), {}, this))
{
    setObjectName(names + QStringLiteral("-dialog"));
    if (parent)
        setFixedWidth(std::clamp(parent->window()->width() - 64, 0, formMaxWidth));
    limitHeight(160);
}

DateButton *SmallFormDialog::dateButton(const QString &label, const QString &icon, QDate date,
                                        const char *name)
{
    auto *button = new DateButton(date, QDate(2020, 1, 1), QDate(2035, 1, 1), this);
    button->setObjectName(QLatin1StringView(name));
    button->setIcon(materialIcon(icon, Theme::palette().primary, 18));
    button->setLabel(label);
    button->setText(datedText(label, date));
    // The button writes the bare date when a day is picked; the label goes back in front of it.
    connect(button, &DateButton::dateChanged, button,
            [button, label](QDate picked) { button->setText(datedText(label, picked)); });
    return button;
}

void SmallFormDialog::finish(const QList<QWidget *> &fields)
{
    // Object names use the prefix given to the constructor, so "homework" gives "homework-error".
    m_error->setObjectName(m_names + QStringLiteral("-error"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    body()->addWidget(m_error);
    body()->addStretch(1);

    m_cancel->setObjectName(m_names + QStringLiteral("-cancel"));
    m_save->setObjectName(m_names + QStringLiteral("-save"));
    m_save->setDefault(true);
    footer()->addWidget(m_cancel);
    footer()->addWidget(m_save);

    QList<QWidget *> chain = fields;
    chain << m_cancel << m_save;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        // Only line edits get an Enter target; other widgets, such as date buttons or a plain-text
        // box, keep their own key handling.
        setTabOrder(chain[i], chain[i + 1]);
        if (auto *line = qobject_cast<QLineEdit *>(chain[i])) {
            m_nextAfterLine.insert(line, chain[i + 1]);
            line->installEventFilter(this);
        }
    }
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &SmallFormDialog::save);
    if (!fields.isEmpty())
        fields.front()->setFocus();
}

bool SmallFormDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in a line goes on to the next field; in the last field it saves, as the form's
    // default button does. It never presses another button.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        QWidget *next = m_nextAfterLine.value(watched);
        if (next && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Reaching m_cancel means this line was the last field, such as the price in the
            // package form, so Enter saves.
            if (next == m_cancel)
                m_save->click();
            else
                next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

void SmallFormDialog::recheck()
{
    // Before the first save attempt, edits show no errors; validate() runs only once save() has
    // set the flag.
    if (m_showErrors)
        validate();
}

void SmallFormDialog::save()
{
    m_showErrors = true;
    // Hides a message from an earlier refused store() before trying again.
    m_error->hide();
    if (!validate())
        return;
    try {
        store();
    } catch (const Error &error) {
        const QString message = QStringLiteral("Не удалось сохранить: ") + error.message();
        m_error->setText(message);
        m_error->show();
        announce(m_error, message);
        return;
    }
    // Reached only when validate() passed and store() raised no kalinor::Error; other exception
    // types are not caught here.
    accept();
}

QCoro::Task<> runSmallForm(SmallFormDialog *dialog)
{
    // The QPointer becomes null if the dialog is destroyed while awaited, for example with its
    // parent, so deleteLater is only called on a live form.
    QPointer<SmallFormDialog> form = dialog;
    form->open();
    co_await qCoro(form.data(), &QDialog::finished);
    if (form)
        form->deleteLater();
}

} // namespace kalinor
