/*
 * Builds the variable picker: for each category in shownCategories it gathers chips for the
 * matching definitions into a flow row and wraps them in a collapsible section, skipping
 * categories that offer nothing. All chips share one copy of the insert callback. insertIntoText
 * separately puts text into a plain-text editor at its cursor.
 */
#include "message_variable_catalog.h"

#include "ui/kit/collapsible_section.h"
#include "ui/kit/filter_chip.h"
#include "ui/kit/page_frame.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <utility>

namespace kalinor {

namespace {

// The order of the sections on screen, independent of the order of the definitions.
constexpr DocumentVariableCategory shownCategories[] = {
    DocumentVariableCategory::student, DocumentVariableCategory::representative,
    DocumentVariableCategory::lesson,  DocumentVariableCategory::payment,
    DocumentVariableCategory::tutor,   DocumentVariableCategory::other,
};

bool openAtStart(DocumentVariableCategory category)
{
    return category == DocumentVariableCategory::student
        || category == DocumentVariableCategory::lesson;
}

// Drops the first and last character: "{name}" becomes "name", used in the chips' object names.
QString bareName(const QString &variable)
{
    return variable.mid(1, variable.size() - 2);
}

} // namespace

MessageVariableCatalog::MessageVariableCatalog(const QList<DocumentVariableDefinition> &definitions,
                                               std::function<void(const QString &)> insert,
                                               QWidget *parent)
    : InfoCard(12, parent)
{
    setObjectName(QStringLiteral("message-template-variables"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // One shared copy of the callback for all chips instead of a copy inside every chip's lambda.
    const auto shared = std::make_shared<std::function<void(const QString &)>>(std::move(insert));
    for (const DocumentVariableCategory category : shownCategories) {
        auto *chips = new FlowRow(8, 8);
        chips->setOneLineMinimum(true);
        int offered = 0;
        for (const DocumentVariableDefinition &definition : definitions) {
            if (definition.category != category)
                continue;
            auto *chip = new QPushButton(definition.variable + QStringLiteral(" +"), chips);
            chip->setObjectName(QStringLiteral("message-variable-")
                                + bareName(definition.variable));
            chip->setToolTip(definition.label);
            chip->setAccessibleDescription(definition.label);
            // Keeps a focused chip from becoming the dialog's default button, so Enter does not
            // insert a variable.
            chip->setAutoDefault(false);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setStyleSheet(chipStyleSheet());
            connect(chip, &QPushButton::clicked, chip,
                    [shared, variable = definition.variable] { (*shared)(variable); });
            chips->addWidget(chip);
            ++offered;
        }
        // A category with no offered variables gets no section; its empty row, still without a
        // parent, is deleted.
        if (offered == 0) {
            delete chips;
            continue;
        }
        auto *content = new QWidget;
        auto *inset = new QVBoxLayout(content);
        inset->setContentsMargins(8, 0, 8, 8);
        inset->addWidget(chips);
        auto *section =
            new CollapsibleSection(documentVariableCategoryHeading(category), content, this);
        section->setObjectName(QStringLiteral("message-variables-%1").arg(int(category)));
        section->setExpanded(openAtStart(category));
        column->addWidget(section);
        m_sections.append(section);
    }
}

void insertIntoText(QPlainTextEdit *edit, const QString &text)
{
    // Working on a copy of the cursor and setting it back moves the visible cursor to just after
    // the inserted text.
    QTextCursor cursor = edit->textCursor();
    cursor.insertText(text);
    edit->setTextCursor(cursor);
    edit->setFocus(Qt::OtherFocusReason);
}

} // namespace kalinor
