/*
 * Builds the profile's header: the name, an optional details label capped at two lines, the edit
 * button, the status menu button, and the caller's close button, which is reparented into the
 * header. fitsOneRow estimates whether the name's longest word (counted as at least 200 wide),
 * plus each button's size hint and the spacing, fits the given width. If it fits, the texts and
 * the buttons share row 0. Otherwise the buttons take row 0 and the texts span row 1. The close
 * button always takes column 2 of row 0.
 */
#include "student_profile_header.h"

#include "ui/kit/action_menu.h"
#include "ui/kit/buttons.h"
#include "ui/kit/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int detailLines = 2;
constexpr int spacing = 8;
constexpr int smallestTextWidth = 200;

// Whether the name (its longest word, and never less than a readable column) and the buttons
// fit side by side in `width`.
bool fitsOneRow(QLabel *name, const QList<QWidget *> &buttons, int width)
{
    // Polishing first applies the style sheet, so the measurement uses the font the label will be
    // drawn with.
    name->ensurePolished();
    const QFontMetrics metrics(name->font());
    // For example, a name whose longest word is 150 wide still counts as 200. With buttons hinted
    // 100, 32 and 32 wide, it needs 200 + 3*8 + 164 = 388.
    int needed = smallestTextWidth;
    for (const QString &word : name->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        needed = std::max(needed, metrics.horizontalAdvance(word));
    for (QWidget *button : buttons) {
        button->ensurePolished();
        needed += spacing + button->sizeHint().width();
    }
    return needed <= width;
}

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
                       ProfileHeaderActions actions, int width, QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("profile-header"));
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(spacing);
    grid->setColumnStretch(0, 1);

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

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(spacing);

    QPushButton *edit = outlinedButton(QStringLiteral("Править"), QStringLiteral("edit"), header);
    edit->setObjectName(QStringLiteral("profile-edit"));
    QObject::connect(edit, &QPushButton::clicked, header, std::move(actions.edit));
    buttons->addWidget(edit);

    QToolButton *status =
        iconButton(QStringLiteral("manage_accounts"), QStringLiteral("Статус ученика"), header);
    status->setObjectName(QStringLiteral("profile-status"));
    const bool archived = student.isArchived();
    attachActionMenu(
        status, [archived] { return statusItems(archived); },
        [setStatus = std::move(actions.setStatus)](const QString &key) {
            // Keys are stored status names; a key that fromStoredName cannot parse is ignored
            // rather than passed on.
            if (const auto chosen = fromStoredName<StudentStatus>(key))
                setStatus(*chosen);
        });
    buttons->addWidget(status);
    // Side by side when there is room, else the buttons above the name, which then has the
    // whole width.
    if (fitsOneRow(name, {edit, status, closeButton}, width)) {
        grid->addLayout(texts, 0, 0);
        grid->addLayout(buttons, 0, 1, Qt::AlignTop);
    } else {
        grid->addLayout(buttons, 0, 0, Qt::AlignLeft | Qt::AlignTop);
        // The texts span three columns, so the name can use the width under both the buttons and
        // the close button.
        grid->addLayout(texts, 1, 0, 1, 3);
    }

    closeButton->setParent(header);
    closeButton->setObjectName(QStringLiteral("profile-close"));
    grid->addWidget(closeButton, 0, 2, Qt::AlignTop);
    return header;
}

} // namespace kalinor
