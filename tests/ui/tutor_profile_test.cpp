/*
 * Exercises the tutor-profile dialog through a fixture whose openDialog starts
 * showTutorProfileDialog as a task and hands it a save callback. The callback records each key in
 * saved before writing it through the controller, so a test can check both the order of saves and
 * what TutorProfile::read returns from the store. Each dialog test presses a button and then waits
 * on the task, which yields false on "Отмена" and true on "Сохранить". A separate plain test
 * checks tutorProfileSummary against a table of profiles.
 */
#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "ui/documents/tutor_profile_dialog.h"
#include "ui/kit/dialog_frame.h"
#include "widget_input.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace kalinor::test {
namespace {

// Object names of the six single-line fields in dialog order; the seventh field, payment details,
// is a QPlainTextEdit found on its own, which is why the loops stop at 6.
const char *const lineNames[] = {"tutor-full-name", "tutor-status", "tutor-inn",
                                 "tutor-phone",     "tutor-email",  "tutor-address"};

class TutorProfileTest : public DialogScreenTest
{
protected:
    // Returns the task without awaiting it; the dialog stays open until a button is pressed, so
    // each test must finish by waiting on this task.
    QCoro::Task<bool> openDialog(const TutorProfile &profile)
    {
        QCoro::Task<bool> task = showTutorProfileDialog(
            window.get(), profile, [this](const QString &key, const QString &value) {
                // Appended before the save so saved shows the exact sequence of keys the dialog
                // reported.
                saved.append(key);
                controller->saveAppSetting(key, value);
            });
        // Runs before returning so that dialog() can find the shown frame right after openDialog.
        settle();
        return task;
    }

    // Only a visible frame counts, so a frame that has closed but still exists reads as nullptr;
    // tests rely on that to see the dialog has ended.
    DialogFrame *dialog() const
    {
        for (auto *frame :
             window->findChildren<DialogFrame *>(QStringLiteral("tutor-profile-dialog"))) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }

    // Reads back key by key through getAppSetting, giving what the store holds rather than what
    // the dialog showed.
    TutorProfile stored()
    {
        return TutorProfile::read(
            [this](const QString &key) { return controller->getAppSetting(key); });
    }

    // Keys in the order the save callback received them; empty means nothing was saved.
    QStringList saved;
};

// The seven fields in order, filled from the profile, named by their labels, with their hints
// and keyboards; Tab goes through them, then "Отмена" and "Сохранить".
TEST_F(TutorProfileTest, ShowsTheSevenFieldsFilledFromTheProfile)
{
    const TutorProfile profile {utf8("Петрова Анна"),     utf8("Самозанятый"),
                                QStringLiteral("123"),    QStringLiteral("+7 900"),
                                QStringLiteral("a@b.ru"), utf8("Москва"),
                                utf8("СБП\nпо номеру")};
    QCoro::Task<bool> task = openDialog(profile);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), utf8("Реквизиты преподавателя"));
    EXPECT_LE(dialog()->width(), 560);

    // Indexed in step with lineNames; an empty hint means the field must have no placeholder.
    const struct Field
    {
        const char *label;
        QString text;
        const char *hint;
        Qt::InputMethodHints keyboard;
    } fields[] = {
        {"ФИО преподавателя", profile.tutorFullName, "", Qt::ImhNone},
        {"Статус", profile.tutorStatus, "Самозанятый / ИП / физическое лицо", Qt::ImhNone},
        {"ИНН", profile.tutorInn, "", Qt::ImhDigitsOnly | Qt::ImhPreferNumbers},
        {"Телефон", profile.tutorPhone, "", Qt::ImhDialableCharactersOnly},
        {"Email", profile.tutorEmail, "", Qt::ImhEmailCharactersOnly},
        {"Адрес", profile.tutorAddress, "", Qt::ImhNone},
    };
    QList<QWidget *> order;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(lineNames[i]);
        QLineEdit *line = edit(dialog(), lineNames[i]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), fields[i].text);
        EXPECT_EQ(line->accessibleName(), utf8(fields[i].label));
        EXPECT_EQ(line->placeholderText(), utf8(fields[i].hint));
        EXPECT_EQ(line->inputMethodHints(), fields[i].keyboard);
        order.append(line);
    }
    auto *payment = child<QPlainTextEdit>(dialog(), "tutor-payment-details");
    EXPECT_EQ(payment->toPlainText(), profile.tutorPaymentDetails);
    EXPECT_EQ(payment->accessibleName(), utf8("Реквизиты оплаты"));
    EXPECT_EQ(payment->placeholderText(), utf8("Банк, счет, СБП или комментарий для оплаты"));
    order << payment << child<QPushButton>(dialog(), "tutor-profile-cancel")
          << child<QPushButton>(dialog(), "tutor-profile-save");

    // Focus starts on the first line edit, and after i Tab presses it must be on order[i], ending
    // on the save button.
    EXPECT_EQ(QApplication::focusWidget(), order.front());
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }
    QTest::mouseClick(child<QPushButton>(dialog(), "tutor-profile-cancel"), Qt::LeftButton);
    // Cancel ends the task with false and must not call the save callback at all.
    EXPECT_FALSE(waitForTask(std::move(task)));
    EXPECT_TRUE(saved.isEmpty());
}

// The details field is two lines high at least and four at most; past that it scrolls.
TEST_F(TutorProfileTest, PaymentDetailsTakeTwoToFourLines)
{
    QCoro::Task<bool> task = openDialog({});
    auto *payment = child<QPlainTextEdit>(dialog(), "tutor-payment-details");
    // The empty field is two lines high, so each extra line adds one lineSpacing: with spacing 17
    // and empty height H, three lines give H+17, and four or more give H+34.
    const int lineHeight = payment->fontMetrics().lineSpacing();
    const int empty = payment->height();
    payment->setPlainText(QStringLiteral("1\n2\n3"));
    settle();
    EXPECT_EQ(payment->height(), empty + lineHeight);
    // Four lines, wrapped or not, show without scrolling.
    payment->setPlainText(QStringLiteral("1\n2\n3\n4"));
    settle();
    EXPECT_EQ(payment->height(), empty + 2 * lineHeight);
    EXPECT_EQ(payment->verticalScrollBar()->maximum(), 0);
    // One paragraph that wraps over three lines.
    payment->setPlainText(
        QString(210, QLatin1Char('w')).replace(QStringLiteral("www"), QStringLiteral("ww ")));
    settle();
    EXPECT_GE(payment->height(), empty + lineHeight);
    EXPECT_EQ(payment->verticalScrollBar()->maximum(), 0);
    payment->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6"));
    settle();
    // Six lines stay at the four-line cap, and the overflow shows up as a nonzero scroll range.
    EXPECT_EQ(payment->height(), empty + 2 * lineHeight);
    EXPECT_GT(payment->verticalScrollBar()->maximum(), 0);
    QTest::mouseClick(child<QPushButton>(dialog(), "tutor-profile-cancel"), Qt::LeftButton);
    EXPECT_FALSE(waitForTask(std::move(task)));
}

// "Сохранить" stores the seven settings one by one, trimmed, empty ones too.
TEST_F(TutorProfileTest, SavingStoresEveryFieldTrimmed)
{
    // Starts with a stored-looking name so the test proves saving overwrites it.
    QCoro::Task<bool> task = openDialog({utf8("Старое имя"), {}, {}, {}, {}, {}, {}});
    const char *typed[] = {"  Петрова Анна Викторовна ",
                           "",
                           " 123456789012  ",
                           "+7 900 111-22-33",
                           "",
                           " г. Москва",
                           ""};
    for (int i = 0; i < 6; ++i)
        retype(edit(dialog(), lineNames[i]), utf8(typed[i]));
    auto *payment = child<QPlainTextEdit>(dialog(), "tutor-payment-details");
    payment->setFocus();
    typeText(payment, utf8(" СБП "));
    QTest::mouseClick(child<QPushButton>(dialog(), "tutor-profile-save"), Qt::LeftButton);
    EXPECT_TRUE(waitForTask(std::move(task)));
    EXPECT_EQ(dialog(), nullptr);
    // Every key is saved, empty values included, in settingsKeys order.
    EXPECT_EQ(saved, TutorProfile::settingsKeys());
    EXPECT_EQ(stored(),
              (TutorProfile {utf8("Петрова Анна Викторовна"),
                             {},
                             utf8("123456789012"),
                             utf8("+7 900 111-22-33"),
                             {},
                             utf8("г. Москва"),
                             utf8("СБП")}));
    // An emptied status is stored as an empty string, not skipped.
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("tutor_status")), QString());
    // The empty status is left out of the summary, leaving name and ИНН.
    EXPECT_EQ(tutorProfileSummary(stored()), utf8("Петрова Анна Викторовна · ИНН 123456789012"));
}

// Fields are trimmed before use; the fallback text appears only when every field, payment details
// included, is blank, while contacts alone give an empty summary.
TEST(TutorProfileSummary, ListsNameStatusAndInn)
{
    const struct Case
    {
        TutorProfile profile;
        const char *summary;
    } cases[] = {
        {{}, "ФИО, ИНН, статус, контакты и реквизиты для договоров."},
        {{QStringLiteral("  "), {}, {}, {}, {}, {}, QStringLiteral(" \n ")},
         "ФИО, ИНН, статус, контакты и реквизиты для договоров."},
        {{utf8("Петрова Анна"), utf8("Самозанятый"), {}, {}, {}, {}, {}},
         "Петрова Анна · Самозанятый"},
        {{utf8("Петрова Анна"), utf8("ИП"), QStringLiteral(" 7701 "), {}, {}, {}, {}},
         "Петрова Анна · ИП · ИНН 7701"},
        {{{}, QStringLiteral("   "), QStringLiteral("7701"), {}, {}, {}, {}}, "ИНН 7701"},
        // Contacts alone make the details not empty, and are not part of the summary.
        {{{}, {}, {}, QStringLiteral("+7 900"), {}, {}, {}}, ""},
    };
    for (const Case &c : cases) {
        // Names each case by its expected summary so a failure shows which row broke.
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(tutorProfileSummary(c.profile), utf8(c.summary));
    }
}

} // namespace
} // namespace kalinor::test
