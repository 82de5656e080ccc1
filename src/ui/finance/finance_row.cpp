/*
 * Builds one row of a finance list and updates it in place. The constructor lays out the icon,
 * three text lines, the amount-and-date column and two icon buttons. setTexts writes only the
 * parts that changed, and setNames binds the row to the record id that the buttons' signals carry.
 * Because rows are reused, the id is read when a button is clicked, not when its signal was
 * connected.
 */
#include "finance_row.h"

#include "ui/kit/buttons.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

// Used both for the fixed icon label and for the pixmap, so the picture fills the label exactly.
constexpr int iconSize = 24;

ElidedLabel *line(const char *role, QWidget *parent)
{
    auto *label = new ElidedLabel({}, parent);
    label->setProperty("role", QLatin1StringView(role));
    // An empty line keeps its height: every row is as high as the others.
    label->ensurePolished();
    // Measured after polishing, so the minimum height comes from the font of the line's role
    // rather than the default font.
    label->setMinimumHeight(label->fontMetrics().height());
    return label;
}

// An unchanged text is not set again, so an untouched row is not laid out and repainted again.
void setIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Compares the full text, not the shortened one on screen, so a width change alone never counts as
// a change.
void setIfChanged(ElidedLabel *label, const QString &text)
{
    if (label->fullText() != text)
        label->setFullText(text);
}

} // namespace

FinanceRow::FinanceRow(const QString &editName, const QString &archiveName, QWidget *parent)
    : InfoCard(12, parent)
    , m_icon(new QLabel(this))
    , m_title(line("strong", this))
    , m_detail(line("caption", this))
    , m_note(line("caption", this))
    , m_amount(new QLabel(this))
    , m_date(new QLabel(this))
    , m_edit(iconButton(QStringLiteral("edit"), editName, this))
    , m_archive(iconButton(QStringLiteral("archive"), archiveName, this))
{
    m_icon->setFixedSize(iconSize, iconSize);
    m_amount->setProperty("role", QStringLiteral("strong"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_date->setProperty("role", QStringLiteral("caption"));
    m_date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(m_title);
    text->addWidget(m_detail);
    text->addWidget(m_note);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(2);
    // The stretches above and below centre the amount and the date against the taller text column.
    figures->addStretch(1);
    figures->addWidget(m_amount);
    figures->addWidget(m_date);
    figures->addStretch(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // Only the text column stretches, so long texts get shortened rather than pushing the figures
    // and buttons.
    row->addLayout(text, 1);
    row->addLayout(figures);
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    row->addWidget(m_archive, 0, Qt::AlignVCenter);

    // The lambdas read m_id when clicked, so a reused row reports the record set by the latest
    // setNames.
    connect(m_edit, &QToolButton::clicked, this, [this] { Q_EMIT editClicked(m_id); });
    connect(m_archive, &QToolButton::clicked, this, [this] { Q_EMIT archiveClicked(m_id); });
}

void FinanceRow::setTexts(const Texts &texts)
{
    // The pixmap is rebuilt only when the icon name changes.
    if (texts.icon != m_iconName) {
        m_iconName = texts.icon;
        m_icon->setPixmap(materialPixmap(m_iconName, Theme::palette().primary, iconSize));
    }
    setIfChanged(m_title, texts.title);
    setIfChanged(m_detail, texts.detail);
    setIfChanged(m_note, texts.note);
    setIfChanged(m_amount, texts.amount);
    setIfChanged(m_date, texts.date);
    // The buttons say which record they act on.
    const QString about =
        texts.title + QStringLiteral(", ") + texts.amount + QStringLiteral(", ") + texts.date;
    // Both buttons always get the same description, so checking one of them is enough.
    if (m_edit->accessibleDescription() != about) {
        m_edit->setAccessibleDescription(about);
        m_archive->setAccessibleDescription(about);
    }
}

void FinanceRow::setNames(const QString &prefix, const QString &id)
{
    m_id = id;
    const auto name = [&](const char *part) {
        // With prefix payment and id p1 the row becomes payment-row-p1 and its amount
        // payment-amount-p1. An empty id clears every name.
        return id.isEmpty() ? QString() : prefix + QLatin1StringView(part) + id;
    };
    setObjectName(name("-row-"));
    m_amount->setObjectName(name("-amount-"));
    m_edit->setObjectName(name("-edit-"));
    m_archive->setObjectName(name("-archive-"));
}

} // namespace kalinor
