/*
 * Builds the profile's contacts card and the details line shown under the name. Both combine their
 * parts through joined, which trims each part and drops the empty ones, so a missing phone or role
 * leaves no stray separator. The card is a three-column grid of icon, fixed-width caption and
 * value. addRow fills it one row at a time, below the rows already added.
 */
#include "student_profile_contacts.h"

#include "domain/student_roster.h"
#include "domain/tutor_workspace.h"
#include "student_profile_card_parts.h"
#include "ui/kit/info_card.h"
#include "ui/kit/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QStringList>

namespace kalinor {

namespace {

constexpr int labelWidth = 118;
constexpr int iconSize = 20;

// The trimmed parts that are not empty, joined with " · ".
QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept.join(QStringLiteral(" · "));
}

void addRow(QGridLayout *grid, QWidget *card, const char *icon, const QString &label,
            const QString &value, const QString &name)
{
    // Each call appends after the rows already in the grid, so the rows appear in call order.
    const int row = grid->rowCount();
    grid->addWidget(cardIcon(QString::fromLatin1(icon), iconSize, card), row, 0, Qt::AlignTop);
    QLabel *caption = roleLabel(label, "muted", card);
    caption->setFixedWidth(labelWidth);
    grid->addWidget(caption, row, 1, Qt::AlignTop);
    // An empty value shows the placeholder in the muted role instead of the strong one. Values
    // built by joined count as empty even when their parts were all blank.
    const bool empty = value.isEmpty();
    QLabel *text =
        roleLabel(empty ? QStringLiteral("не указано") : value, empty ? "muted" : "strong", card);
    text->setObjectName(name);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(text, row, 2, Qt::AlignTop);
}

} // namespace

QString profileDetails(const TutorWorkspace &workspace, const Student &student)
{
    // For example, a non-empty subtitle with no service names gives just the subtitle, with no
    // trailing " · ".
    return joined({studentSubtitle(student), studentServiceNames(workspace, student)});
}

QWidget *profileContactsCard(const Student &student, QWidget *parent)
{
    auto *card = new InfoCard(16, parent);
    card->setObjectName(QStringLiteral("profile-contacts"));
    QBoxLayout *column = cardLayout(card, QBoxLayout::TopToBottom, 10);
    column->addWidget(roleLabel(QStringLiteral("Контакты и договор"), "section", card));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);

    addRow(grid, card, "school", QStringLiteral("Ученик"), studentSubtitle(student),
           QStringLiteral("profile-contacts-student"));
    addRow(
        grid, card, "family_restroom", QStringLiteral("Контактное лицо"),
        joined({student.guardianFullName(), student.contactPersonRole, student.contactPersonPhone}),
        QStringLiteral("profile-contacts-person"));
    // The contract row always includes this party text, so it never shows the placeholder, even
    // when the party's full name is empty.
    const QString party = student.contractParty == ContractParty::student
        ? QStringLiteral("с учеником")
        : QStringLiteral("с контактным лицом");
    addRow(grid, card, "description", QStringLiteral("Договор"),
           joined({party, student.contractPartyFullName()}),
           QStringLiteral("profile-contacts-contract"));
    return card;
}

} // namespace kalinor
