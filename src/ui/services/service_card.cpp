/*
 * Lays out one catalogue service as a card and formats its terms and assignment texts. The
 * constructor fills one box layout with the icon, the text lines and either the edit and archive
 * buttons or the archived chip. resizeEvent then turns that same layout between a row and a column
 * around the 520 threshold, and actionsBelowText reads the direction back.
 */
#include "service_card.h"

#include "ui/kit/buttons.h"
#include "ui/kit/chip.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace kalinor {

namespace {

constexpr int iconSize = 26;

// Makes a wrapping label. Its "role" property carries the style role, and its object name lets the
// label be found by name; the parent owns it.
QLabel *line(const QString &text, const char *role, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QLatin1StringView(role));
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// Builds the active card's two text buttons. Each lambda copies its callback and checks it before
// calling, so an empty std::function, as a default ServiceCardActions holds, does nothing on click
// instead of throwing.
QWidget *activeActions(const QString &id, const ServiceCardActions &actions, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *edit = textButton(QStringLiteral("Изменить"), {}, box);
    edit->setObjectName(QStringLiteral("service-edit-") + id);
    QObject::connect(edit, &QPushButton::clicked, box, [run = actions.edit] {
        if (run)
            run();
    });
    row->addWidget(edit);
    auto *archive = textButton(QStringLiteral("Архивировать"), {}, box);
    archive->setObjectName(QStringLiteral("service-archive-") + id);
    QObject::connect(archive, &QPushButton::clicked, box, [run = actions.archive] {
        if (run)
            run();
    });
    row->addWidget(archive);
    return box;
}

} // namespace

QString serviceTermsText(const TeachingService &service)
{
    const QString price = service.priceRule.mode == LessonPricingMode::hourly
        ? QStringLiteral("%1 ₽/час").arg(service.priceRule.amount)
        : QStringLiteral("%1 ₽ за занятие").arg(service.priceRule.amount);
    return QStringLiteral("%1 мин · %2").arg(service.defaultDurationMinutes).arg(price);
}

QString serviceAssignmentText(int students)
{
    return students == 1 ? QStringLiteral("Назначена 1 ученику")
                         : QStringLiteral("Назначена %1 ученикам").arg(students);
}

ServiceCard::ServiceCard(const TeachingService &service, ServiceUsage usage,
                         ServiceCardActions actions, QWidget *parent)
    : InfoCard(14, parent)
    , m_row(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    const QString &id = service.id;
    setObjectName(QStringLiteral("service-card-") + id);
    setAccessibleName(service.name);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);

    auto *main = new QHBoxLayout;
    main->setSpacing(14);
    auto *icon = new QLabel(this);
    const ThemePalette &theme = Theme::palette();
    icon->setPixmap(service.isArchived
                        ? materialPixmap(QStringLiteral("inventory_2"), theme.muted, iconSize)
                        : materialPixmap(QStringLiteral("school"), theme.primary, iconSize));
    icon->setFixedSize(iconSize, iconSize);
    main->addWidget(icon, 0, Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(line(service.name, "strong", QStringLiteral("service-name-") + id, this));
    text->addWidget(
        line(serviceTermsText(service), "subtitle", QStringLiteral("service-terms-") + id, this));
    // The assignment line is left out for an archived service even if students still hold its
    // terms. The "used" note can appear on either kind.
    if (!service.isArchived)
        text->addWidget(line(serviceAssignmentText(usage.assignedStudents), "caption",
                             QStringLiteral("service-assigned-") + id, this));
    if (usage.used)
        text->addWidget(line(QStringLiteral("Используется в истории занятий"), "caption",
                             QStringLiteral("service-used-") + id, this));
    main->addLayout(text, 1);
    m_row->addLayout(main, 1);

    if (service.isArchived) {
        auto *chip = new Chip(QStringLiteral("В архиве"), Chip::Tone::muted, this);
        chip->setObjectName(QStringLiteral("service-archived-") + id);
        m_actions = chip;
    } else {
        m_actions = activeActions(id, actions, this);
    }
    // m_actions is the one widget whose place changes with the direction. AlignRight keeps it at
    // the right end both beside and below the text.
    m_row->addWidget(m_actions, 0, Qt::AlignRight | Qt::AlignVCenter);
}

bool ServiceCard::actionsBelowText() const
{
    return m_row->direction() == QBoxLayout::TopToBottom;
}

void ServiceCard::resizeEvent(QResizeEvent *event)
{
    // Only the new width decides: at 520 or more the actions sit beside the text, and at 519 they
    // go below. setDirection is called only when the direction actually changes.
    const QBoxLayout::Direction direction = event->size().width() >= actionsBesideTextWidth
        ? QBoxLayout::LeftToRight
        : QBoxLayout::TopToBottom;
    if (m_row->direction() != direction)
        m_row->setDirection(direction);
    InfoCard::resizeEvent(event);
}

} // namespace kalinor
