/*
 * Builds three modal information dialogs on one helper class, InfoDialog. Each builder adds
 * wrapped paragraphs, then footer buttons, then calls finish. Each button closes the dialog with a
 * result code that encodes an InfoDialogChoice. awaitChoice runs a dialog and turns the code back
 * into a choice. The privacy dialog only waits for closing and reads no choice.
 */
#include "settings_info_dialogs.h"

#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialog_run.h"
#include "ui/kit/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

// Fixed width passed to DialogFrame; the paragraphs wrap within it.
constexpr int infoDialogWidth = 480;
constexpr int paragraphGap = 12;

// A dialog of paragraphs, 12 apart, whose buttons close it with their choice.
class InfoDialog : public DialogFrame
{
public:
    // `name` is a Latin-1 key that prefixes every object name: "privacy" gives "privacy-dialog"
    // and, for a button keyed "close", "privacy-close".
    InfoDialog(const QString &title, const char *name, QWidget *parent)
        : DialogFrame(title, infoDialogWidth, parent)
        , m_name(QLatin1StringView(name))
    {
        setObjectName(m_name + QStringLiteral("-dialog"));
        body()->setSpacing(paragraphGap);
    }

    // bold uses the "strong" role label; semiBold keeps the plain label and sets font weight 600
    // through a stylesheet.
    enum class Weight { normal, semiBold, bold };

    void addParagraph(const QString &text, Weight weight = Weight::normal)
    {
        QLabel *label = roleLabel(text, weight == Weight::bold ? "strong" : nullptr, this);
        if (weight == Weight::semiBold)
            label->setStyleSheet(QStringLiteral("font-weight: 600;"));
        // Wrapping lets long paragraphs fit the fixed width, and mouse selection lets the text be
        // copied.
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body()->addWidget(label);
    }

    void addButton(QPushButton *button, const char *key, InfoDialogChoice choice)
    {
        button->setParent(this);
        button->setObjectName(m_name + QLatin1Char('-') + QLatin1StringView(key));
        // With autoDefault off, a focused button is not made the dialog's default for Enter.
        button->setAutoDefault(false);
        footer()->addWidget(button);
        // The choice is captured by value, so each button ends the dialog with its own code.
        connect(button, &QPushButton::clicked, this, [this, choice] { done(resultOf(choice)); });
        // The first button added gets focus in finish; each later one is chained after the
        // previous in tab order, e.g. close → restore → backup in the migration dialog.
        if (!m_lastButton)
            m_firstButton = button;
        else
            setTabOrder(m_lastButton, button);
        m_lastButton = button;
    }

    // Call finish last, after at least one addButton: the stretch goes below the paragraphs, and
    // m_firstButton is still null before any button is added.
    void finish()
    {
        body()->addStretch(1);
        m_firstButton->setFocus();
    }

    // Shifts each choice above QDialog::Accepted (1): close → 1, createBackup → 2, chooseBackup →
    // 3.
    static int resultOf(InfoDialogChoice choice) { return QDialog::Accepted + int(choice); }
    // Any other result, including QDialog::Rejected (0) from Escape, maps to close.
    static InfoDialogChoice choiceOf(int result)
    {
        if (result == resultOf(InfoDialogChoice::createBackup))
            return InfoDialogChoice::createBackup;
        if (result == resultOf(InfoDialogChoice::chooseBackup))
            return InfoDialogChoice::chooseBackup;
        return InfoDialogChoice::close;
    }

private:
    QString m_name;
    // Both stay null until the first addButton; m_lastButton is the anchor for the next tab-order
    // link.
    QPushButton *m_firstButton = nullptr;
    QPushButton *m_lastButton = nullptr;
};

QCoro::Task<InfoDialogChoice> awaitChoice(QDialog *dialog)
{
    // The dialog's done() code is mapped back here, so callers see only an InfoDialogChoice.
    const int result = co_await runDialog(dialog);
    co_return InfoDialog::choiceOf(result);
}

} // namespace

QCoro::Task<InfoDialogChoice> showDataStorageDialog(QWidget *parent)
{
    auto *dialog = new InfoDialog(QStringLiteral("Где хранятся данные"), "data-storage", parent);
    dialog->addParagraph(QStringLiteral(
        "Основная база Kalinor хранится локально на устройстве в файле SQLite kalinor.sqlite."));
    dialog->addParagraph(
        QStringLiteral("Windows-приложение и Android-приложение не читают одну общую базу "
                       "автоматически: у каждого устройства свое локальное хранилище."));
    dialog->addParagraph(QStringLiteral(
        "При удалении Android-приложения, смене подписи или установке заново данные могут быть "
        "удалены системой. Перед такими действиями создайте JSON-бэкап и сохраните его вне "
        "приложения."));
    // Buttons appear and tab in this order; only "backup" carries a choice the caller acts on.
    dialog->addButton(textButton(QStringLiteral("Понятно")), "close", InfoDialogChoice::close);
    dialog->addButton(filledButton(QStringLiteral("Создать бэкап"), QStringLiteral("backup")),
                      "backup", InfoDialogChoice::createBackup);
    dialog->finish();
    return awaitChoice(dialog);
}

QCoro::Task<> showPrivacyDialog(QWidget *parent)
{
    auto *dialog = new InfoDialog(QStringLiteral("Политика конфиденциальности"), "privacy", parent);
    dialog->addParagraph(QStringLiteral("1. Сбор данных"), InfoDialog::Weight::bold);
    dialog->addParagraph(QStringLiteral(
        "Kalinor — локальное приложение. Все данные ваших учеников, расписание, занятия и "
        "заметки хранятся исключительно в памяти вашего устройства и не передаются на наши "
        "серверы."));
    dialog->addButton(textButton(QStringLiteral("Закрыть")), "close", InfoDialogChoice::close);
    dialog->finish();
    // No choice is read, so the close button's code is ignored.
    return runUntilClosed(dialog);
}

QCoro::Task<InfoDialogChoice> showMigrationDialog(QWidget *parent)
{
    auto *dialog = new InfoDialog(QStringLiteral("Переход на Kalinor 2.0"), "migration", parent);
    dialog->addParagraph(QStringLiteral(
        "Kalinor 2.0 использует новую подпись Android-приложения. Если у вас установлена версия "
        "1.x, обычное обновление поверх старой версии может быть недоступно."));
    dialog->addParagraph(QStringLiteral(
        "Перед удалением старой версии создайте JSON-бэкап базы. После установки Kalinor 2.0 "
        "восстановите данные из этого файла."));
    dialog->addParagraph(
        QStringLiteral("Последовательность: создать JSON-бэкап -> сохранить файл в надежном месте "
                       "-> установить Kalinor 2.0 -> восстановить JSON-бэкап."),
        InfoDialog::Weight::semiBold);
    dialog->addButton(textButton(QStringLiteral("Закрыть")), "close", InfoDialogChoice::close);
    // Restore maps to chooseBackup; the caller decides what that opens.
    dialog->addButton(outlinedButton(QStringLiteral("Восстановить"), QStringLiteral("restore")),
                      "restore", InfoDialogChoice::chooseBackup);
    dialog->addButton(filledButton(QStringLiteral("Создать бэкап"), QStringLiteral("backup")),
                      "backup", InfoDialogChoice::createBackup);
    dialog->finish();
    return awaitChoice(dialog);
}

} // namespace kalinor
