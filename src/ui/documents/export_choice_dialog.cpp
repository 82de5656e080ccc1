/*
 * Builds the "Создать документ" chooser. It shows an optional header for the lesson, the PDF
 * entry, a divider, then one entry per Word template or a passive notice when there are none, and
 * "Отмена". Each entry is a RowButton laid out by entryLayout. Its labels ignore the mouse, so a
 * click anywhere on the entry reaches the button. A click stores the choice in m_choice and
 * accepts: a default ExportChoice for the PDF, and one holding the template's info otherwise.
 * m_choice is therefore set only when the dialog ends accepted.
 */
#include "export_choice_dialog.h"

#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/row_button.h"
#include "ui/kit/theme.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int dialogMaxWidth = 520;
constexpr int iconSize = 24;

QLabel *passiveLabel(const QString &text, const char *role, QWidget *parent)
{
    QLabel *label = roleLabel(text, role, parent);
    label->setTextFormat(Qt::PlainText); // names and topics are the user's own text
    label->setWordWrap(true);
    // Clicks pass through the label to the RowButton beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The icon, the title and the subtitle of an entry, side by side.
QHBoxLayout *entryLayout(const QString &icon, const QString &title, const QString &subtitle,
                         QWidget *owner)
{
    // The row is installed as `owner`'s layout, so each owner gets exactly one call.
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(14);
    auto *picture = new QLabel(owner);
    picture->setPixmap(materialPixmap(icon, Theme::palette().primary, iconSize));
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(picture, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(passiveLabel(title, "strong", owner));
    texts->addWidget(passiveLabel(subtitle, "subtitle", owner));
    row->addLayout(texts, 1);
    return row;
}

// Example: the default built-in template reads "По умолчанию · Встроенный DOCX-пример", and an
// uploaded one that is not the default reads "Загруженный DOCX-шаблон".
QString templateSubtitle(const DocumentTemplateInfo &info, const QString &defaultPath)
{
    QStringList parts;
    // The default is recognised by an exact match of the path strings.
    if (info.path == defaultPath)
        parts.append(QStringLiteral("По умолчанию"));
    parts.append(info.isBuiltIn ? QStringLiteral("Встроенный DOCX-пример")
                                : QStringLiteral("Загруженный DOCX-шаблон"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

ExportChoiceDialog::ExportChoiceDialog(QWidget *parent, const Student &student,
                                       const std::optional<Lesson> &lesson,
                                       const QList<DocumentTemplateInfo> &templates,
                                       const QString &defaultPath)
    : DialogFrame(QStringLiteral("Создать документ"), dialogMaxWidth, parent)
{
    setObjectName(QStringLiteral("document-export-dialog"));
    body()->setSpacing(6);
    // The header is shown only for a lesson, and it brings its own divider.
    if (lesson)
        addLessonHeader(student, *lesson);

    RowButton *pdf = entry(QStringLiteral("picture_as_pdf"), QStringLiteral("PDF-договор"),
                           QStringLiteral("Быстрый договор из PDF-шаблона"),
                           QStringLiteral("document-export-pdf"));
    connect(pdf, &RowButton::clicked, this, [this] {
        // A default ExportChoice stands for the PDF contract.
        m_choice = ExportChoice {};
        accept();
    });
    addDivider();

    // The notice is a plain widget, not a button, so it cannot be chosen.
    if (templates.isEmpty()) {
        auto *none = new QWidget(this);
        none->setObjectName(QStringLiteral("document-export-none"));
        entryLayout(QStringLiteral("find_in_page"), QStringLiteral("Word-шаблоны не найдены"),
                    QStringLiteral("Откройте Настройки -> Шаблоны документов и создайте примеры "
                                   "или загрузите DOCX."),
                    none);
        body()->addWidget(none);
    }
    for (const DocumentTemplateInfo &info : templates) {
        RowButton *button =
            entry(info.isBuiltIn ? QStringLiteral("description") : QStringLiteral("upload_file"),
                  info.displayName, templateSubtitle(info, defaultPath),
                  QStringLiteral("document-export-template-") + QFileInfo(info.path).fileName());
        // `info` is captured by value, so the choice does not refer to the loop's element.
        connect(button, &RowButton::clicked, this, [this, info] {
            m_choice = ExportChoice {info};
            accept();
        });
    }
    // The stretch keeps the entries at the top when the dialog is taller than the list.
    body()->addStretch(1);

    QPushButton *cancel = textButton(QStringLiteral("Отмена"), {}, this);
    cancel->setObjectName(QStringLiteral("document-export-cancel"));
    footer()->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

RowButton *ExportChoiceDialog::entry(const QString &icon, const QString &title,
                                     const QString &subtitle, const QString &objectName)
{
    auto *button = new RowButton(this);
    // As high as its wrapped lines at the dialog's width (a button's fixed height would be
    // measured at its narrowest width and make the list scroll for nothing).
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->setObjectName(objectName);
    // The title and subtitle are also the entry's accessible name and description, because its
    // labels are separate widgets.
    button->setAccessibleName(title);
    button->setAccessibleDescription(subtitle);
    entryLayout(icon, title, subtitle, button);
    body()->addWidget(button);
    return button;
}

void ExportChoiceDialog::addLessonHeader(const Student &student, const Lesson &lesson)
{
    auto *header = new QVBoxLayout;
    header->setContentsMargins(12, 0, 12, 6);
    header->setSpacing(4);
    QLabel *name = passiveLabel(student.fullName(), "strong", this);
    name->setObjectName(QStringLiteral("document-export-student"));
    header->addWidget(name);
    // The lesson's start is shown in local time: the date and time on one line, the topic on the
    // next.
    const QDateTime start = lesson.startsAt.toLocalTime();
    QLabel *when = passiveLabel(start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" · ")
                                    + start.toString(QStringLiteral("HH:mm")) + QLatin1Char('\n')
                                    + lesson.topic,
                                "subtitle", this);
    when->setObjectName(QStringLiteral("document-export-lesson"));
    header->addWidget(when);
    // Lessons with a packageId also get the note about paying through the package.
    if (lesson.packageId) {
        QLabel *package = passiveLabel(QStringLiteral("Оплата учитывается в абонементе; "
                                                      "подтверждение оплаты оформляется по "
                                                      "абонементу."),
                                       "caption", this);
        package->setObjectName(QStringLiteral("document-export-package"));
        header->addWidget(package);
    }
    body()->addLayout(header);
    addDivider();
}

void ExportChoiceDialog::addDivider()
{
    auto *divider = new QFrame(this);
    // The divider's look comes from its "hdivider" role in the theme.
    divider->setProperty("role", QStringLiteral("hdivider"));
    body()->addWidget(divider);
}

} // namespace kalinor
