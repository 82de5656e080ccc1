#include "student_profile_header.h"

#include "ui/kit/action_menu.h"
#include "ui/kit/buttons.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int detailLines = 2;

// The status menu's items: an archived student can only come back.
QList<ActionMenuItem> statusItems(bool archived)
{
    if (archived)
        return {{toStoredName(StudentStatus::active), QStringLiteral("Восстановить"),
                 QStringLiteral("unarchive")}};
    return {
        {toStoredName(StudentStatus::active), QStringLiteral("Активен"),
         QStringLiteral("play_circle")},
        {toStoredName(StudentStatus::paused), QStringLiteral("Пауза"),
         QStringLiteral("pause_circle")},
        {toStoredName(StudentStatus::archived), QStringLiteral("В архив"),
         QStringLiteral("archive")},
    };
}

} // namespace

QWidget *profileHeader(const Student &student, const QString &details, QToolButton *closeButton,
                       ProfileHeaderActions actions, QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("profile-header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *name = roleLabel(student.fullName(), "title", header);
    name->setObjectName(QStringLiteral("profile-name"));
    name->setWordWrap(true);
    texts->addWidget(name);
    if (!details.isEmpty()) {
        QLabel *detailsLabel = roleLabel(details, "subtitle", header);
        detailsLabel->setObjectName(QStringLiteral("profile-details"));
        detailsLabel->setWordWrap(true);
        detailsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        detailsLabel->setToolTip(details);
        // Two lines at most; the tooltip holds the rest.
        detailsLabel->setMaximumHeight(detailLines * detailsLabel->fontMetrics().lineSpacing());
        texts->addWidget(detailsLabel);
    }
    row->addLayout(texts, 1);

    QPushButton *edit = outlinedButton(QStringLiteral("Править"), QStringLiteral("edit"), header);
    edit->setObjectName(QStringLiteral("profile-edit"));
    QObject::connect(edit, &QPushButton::clicked, header, std::move(actions.edit));
    row->addWidget(edit, 0, Qt::AlignTop);

    QToolButton *status =
        iconButton(QStringLiteral("manage_accounts"), QStringLiteral("Статус ученика"), header);
    status->setObjectName(QStringLiteral("profile-status"));
    const bool archived = student.isArchived();
    attachActionMenu(
        status, [archived] { return statusItems(archived); },
        [setStatus = std::move(actions.setStatus)](const QString &key) {
            if (const auto chosen = fromStoredName<StudentStatus>(key))
                setStatus(*chosen);
        });
    row->addWidget(status, 0, Qt::AlignTop);

    closeButton->setParent(header);
    closeButton->setObjectName(QStringLiteral("profile-close"));
    row->addWidget(closeButton, 0, Qt::AlignTop);
    return header;
}

} // namespace kalinor
