#include "student_profile_contacts.h"

#include "domain/student_roster.h"
#include "domain/tutor_workspace.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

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
    const int row = grid->rowCount();
    auto *iconLabel = new QLabel(card);
    iconLabel->setPixmap(
        materialPixmap(QString::fromLatin1(icon), Theme::palette().primary, iconSize));
    iconLabel->setFixedSize(iconSize, iconSize);
    grid->addWidget(iconLabel, row, 0, Qt::AlignTop);
    QLabel *caption = roleLabel(label, "muted", card);
    caption->setFixedWidth(labelWidth);
    caption->setWordWrap(true);
    grid->addWidget(caption, row, 1, Qt::AlignTop);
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
    return joined({studentSubtitle(student), studentServiceNames(workspace, student)});
}

QWidget *profileContactsCard(const Student &student, QWidget *parent)
{
    auto *card = new InfoCard(16, parent);
    card->setObjectName(QStringLiteral("profile-contacts"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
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
    const QString party = student.contractParty == ContractParty::student
        ? QStringLiteral("с учеником")
        : QStringLiteral("с контактным лицом");
    addRow(grid, card, "description", QStringLiteral("Договор"),
           joined({party, student.contractPartyFullName()}),
           QStringLiteral("profile-contacts-contract"));
    return card;
}

} // namespace kalinor
