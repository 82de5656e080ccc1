/*
 * Exercises the variable catalogue widget and the help dialog that hosts it. chips() maps each
 * entry of DocumentVariableService::catalog() to its chip by object name, so list positions follow
 * catalogue order. Tests build DocumentVariableCatalog directly from sample values with a
 * collapsed flag. They then check chip text, tooltips, width, focus order, folding, height for
 * width and copying to the clipboard. The last test opens the help dialog as a task, closes it
 * with its button and waits for the task to finish.
 */
#include "documents/document_variable_samples.h"
#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "ui/documents/variable_catalog.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/snack_bar.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace kalinor::test {
namespace {

// Drops the first and last character, e.g. "{tutor_inn}" becomes "tutor_inn", which forms the
// chip's object name.
QString bare(const QString &variable)
{
    return variable.mid(1, variable.size() - 2);
}

class VariableCatalogTest : public DialogScreenTest
{
protected:
    // The catalogue's chips in the order the keyboard reaches them.
    static QList<QAbstractButton *> chips(QWidget *catalog)
    {
        QList<QAbstractButton *> found;
        // Appends the lookup result even when it is nullptr, so indices stay aligned with the
        // catalogue and a missing chip fails the per-index check.
        for (const DocumentVariableDefinition &definition : DocumentVariableService::catalog()) {
            found.append(catalog->findChild<QAbstractButton *>(QStringLiteral("variable-chip-")
                                                               + bare(definition.variable)));
        }
        return found;
    }

    // Only a visible frame counts, so nullptr after closing means the dialog has ended.
    DialogFrame *helpDialog() const
    {
        for (auto *frame :
             window->findChildren<DialogFrame *>(QStringLiteral("document-variables-dialog"))) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }
};

// One chip per variable in catalogue order, reading name and value (cut to 260 wide), with the
// label as tooltip; a new values map changes what they read.
TEST_F(VariableCatalogTest, ShowsEveryVariableWithItsValueAndLabel)
{
    DocumentVariableValues values = documentVariableSampleValues();
    // Removing this variable leaves its chip with no value, which must read as an empty tail.
    values.removeIf([](const DocumentVariableValue &value) {
        return value.variable == QStringLiteral("{student_subject}");
    });
    // An 80-character value is long enough to push the first chip past 260 pixels, so the cap is
    // exercised.
    values[0].value = QString(80, QLatin1Char('W'));
    auto *catalog = new DocumentVariableCatalog(values, false, window.get());
    catalog->resize(700, 600);
    catalog->show();
    settle();
    EXPECT_EQ(catalog->objectName(), QStringLiteral("variable-catalog"));
    const QList<QAbstractButton *> shown = chips(catalog);
    // 41 chips are expected, one per catalogue entry.
    ASSERT_EQ(shown.size(), 41);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const DocumentVariableDefinition &definition = DocumentVariableService::catalog()[i];
        SCOPED_TRACE(definition.variable.toStdString());
        ASSERT_NE(shown[i], nullptr);
        EXPECT_TRUE(shown[i]->isVisible());
        EXPECT_EQ(shown[i]->text(),
                  definition.variable + QStringLiteral(" · ")
                      + documentVariableValue(values, definition.variable));
        EXPECT_EQ(shown[i]->toolTip(), definition.label);
        EXPECT_LE(shown[i]->width(), 260);
        QAccessibleInterface *chip = QAccessible::queryAccessibleInterface(shown[i]);
        EXPECT_EQ(chip->role(), QAccessible::Button);
        EXPECT_EQ(chip->text(QAccessible::Name), shown[i]->text());
        if (i + 1 < shown.size()) {
            // The keyboard visits chips in catalogue order.
            EXPECT_EQ(shown[i]->nextInFocusChain(), shown[i + 1]);
        }
    }
    // The long value is cut at the chip's edge; a missing one reads empty.
    EXPECT_EQ(shown[0]->width(), 260);
    // Index 4 is the {student_subject} chip, whose value was removed above.
    EXPECT_EQ(shown[4]->text(), QStringLiteral("{student_subject} · "));

    // The new map replaces the old one entirely: the full name, absent from it, now reads empty,
    // and its chip's size hint drops under the cap.
    catalog->setValues({{QStringLiteral("{student_subject}"), QStringLiteral("Физика")}});
    EXPECT_EQ(shown[4]->text(), QStringLiteral("{student_subject} · Физика"));
    EXPECT_EQ(shown[0]->text(), QStringLiteral("{student_full_name} · "));
    EXPECT_LT(shown[0]->sizeHint().width(), 260);
}

// Folded, only the title and the subtitle show; the header opens it from the keyboard.
TEST_F(VariableCatalogTest, FoldsUnderItsHeader)
{
    // true makes the catalogue start folded.
    auto *catalog = new DocumentVariableCatalog(documentVariableSampleValues(), true, window.get());
    catalog->resize(700, 600);
    catalog->show();
    settle();
    EXPECT_TRUE(catalog->isCollapsed());
    EXPECT_FALSE(chips(catalog).front()->isVisible());
    auto *header = catalog->findChild<CollapsibleHeader *>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), utf8("Каталог переменных"));
    QAccessibleInterface *about = QAccessible::queryAccessibleInterface(header);
    EXPECT_EQ(about->text(QAccessible::Description),
              utf8("Нажмите переменную, чтобы скопировать её"));
    // The subtitle label must stay visible while folded and match the header's accessible
    // description.
    bool subtitleShown = false;
    for (auto *label : catalog->findChildren<QLabel *>())
        subtitleShown |=
            label->isVisible() && label->text() == about->text(QAccessible::Description);
    EXPECT_TRUE(subtitleShown);

    header->setFocus();
    // Space on the focused header unfolds the catalogue.
    QTest::keyClick(header, Qt::Key_Space);
    EXPECT_FALSE(catalog->isCollapsed());
    EXPECT_TRUE(chips(catalog).front()->isVisible());
    // Tab from the header lands on the first chip.
    QTest::keyClick(header, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), chips(catalog).front());
    // Open, it needs only the height its chips take at its width, not that of one chip a line.
    EXPECT_LE(catalog->minimumSizeHint().height(), catalog->heightForWidth(700));
    EXPECT_LT(catalog->heightForWidth(700), catalog->heightForWidth(300));
    catalog->setCollapsed(true);
    EXPECT_FALSE(chips(catalog).front()->isVisible());
}

// Pressing a chip, by mouse or keyboard, copies the name with its braces and says so for a
// second.
TEST_F(VariableCatalogTest, PressingAChipCopiesItsName)
{
    auto *catalog =
        new DocumentVariableCatalog(documentVariableSampleValues(), false, window.get());
    catalog->resize(700, 600);
    catalog->show();
    settle();
    // Cleared so the check below cannot pass on text left over from before.
    QApplication::clipboard()->clear();
    auto *chip = catalog->findChild<QAbstractButton *>(QStringLiteral("variable-chip-tutor_inn"));
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("{tutor_inn}"));
    const SnackBar *snack = SnackBar::current(catalog);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), utf8("{tutor_inn} скопирована"));
    // The notice must disappear within 3000 ms, before the keyboard press is tried.
    ASSERT_TRUE(QTest::qWaitFor([catalog] { return SnackBar::current(catalog) == nullptr; }, 3000));

    auto *other = catalog->findChild<QAbstractButton *>(QStringLiteral("variable-chip-date"));
    other->setFocus();
    // Return on a focused chip copies just as a mouse click does.
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("{date}"));
}

// The help dialog explains the way into Word and shows the catalogue open; "Закрыть" ends it.
TEST_F(VariableCatalogTest, TheHelpDialogShowsTheCatalogueOpen)
{
    DocumentVariableValues values = documentVariableSampleValues();
    // The task finishes once the dialog is closed.
    QCoro::Task<> task = showDocumentVariablesHelpDialog(window.get(), values);
    settle();
    DialogFrame *dialog = helpDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), utf8("Переменные Kalinor"));
    QStringList texts;
    for (auto *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(utf8("Нажмите переменную, скопируйте её в Word и вставьте в нужное "
                                    "место документа. Затем сохраните DOCX и замените файл "
                                    "шаблона.")));
    auto *catalog = dialog->findChild<DocumentVariableCatalog *>();
    ASSERT_NE(catalog, nullptr);
    EXPECT_FALSE(catalog->isCollapsed());
    // Index 16 in catalogue order is {tutor_full_name}, showing its sample value.
    EXPECT_EQ(chips(catalog)[16]->text(), utf8("{tutor_full_name} · Петрова Анна Викторовна"));
    auto *close = child<QPushButton>(dialog, "document-variables-close");
    EXPECT_EQ(close->text(), utf8("Закрыть"));
    EXPECT_TRUE(close->isDefault());
    QTest::mouseClick(close, Qt::LeftButton);
    // Waited on so that helpDialog() checks the state after the dialog has closed.
    waitForTask(std::move(task));
    EXPECT_EQ(helpDialog(), nullptr);
}

} // namespace
} // namespace kalinor::test
