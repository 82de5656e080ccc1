/*
 * Lays out one student card by hand: every part sits on one RowButton surface that fills the
 * card's contents, and placeParts sets each geometry from fixed constants and font heights.
 * heightFor adds up the same rows without any widget, so a list can size cards it has not built;
 * the clamped labels' fixed line counts keep that sum valid for any text. showStudent pushes only
 * changed texts into the parts and calls placeParts again only when a text's lines or the
 * balance's width may have moved. A status change replaces the pill.
 */
#include "student_card.h"

#include "domain/student_roster.h"
#include "student_balance.h"
#include "ui/kit/buttons.h"
#include "ui/kit/chip.h"
#include "ui/kit/clamped_label.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/row_button.h"
#include "ui/kit/theme.h"

#include <QToolButton>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int padding = 16;
// From 280 wide, the note, balance and pay button share one row; narrower cards stack the note
// above the other two and take a taller bottom block.
constexpr int sideBySideFrom = 280;
constexpr int pillGap = 8;
constexpr int nameGap = 6;
constexpr int linesGap = 4;
constexpr int bottomGap = 12;
constexpr int columnGap = 12;
constexpr int stackGap = 8;
constexpr int buttonSize = 40; // a round icon button: 24 icon, 7 padding, 2 focus border
constexpr int subtitleLines = 2;
constexpr int servicesLines = 2;
constexpr int noteLinesBeside = 2;
constexpr int noteLinesAbove = 3;

// Point sizes as the application's style sheet gives them: body text and captions.
constexpr qreal bodyPoints = 10;
constexpr qreal captionPoints = 9;

int nameRowHeight()
{
    // The name row is as high as the taller of the bold name line and the medium caption line plus
    // 6, so the pill fits beside the name.
    return std::max(QFontMetrics(Theme::font(bodyPoints, QFont::Bold)).height(),
                    QFontMetrics(Theme::font(captionPoints, QFont::Medium)).height() + 6);
}

int bottomHeight(bool sideBySide)
{
    // The balance and the pay button share one row, so it is as high as the taller of the two; a
    // balance lower than the 40-pixel button gives a 40-pixel row.
    const int figures = std::max(StudentBalance::heightHint(), buttonSize);
    if (sideBySide)
        return std::max(ClampedLabel::heightOf(noteLinesBeside, Theme::font(captionPoints)),
                        figures);
    // Stacked: three note lines, the 8-pixel gap, then the balance-and-button row.
    return ClampedLabel::heightOf(noteLinesAbove, Theme::font(captionPoints)) + stackGap + figures;
}

ClampedLabel *clamped(int lines, const char *role, QWidget *parent)
{
    auto *label = new ClampedLabel(lines, parent);
    // A null role leaves the property unset, as for the services label.
    if (role)
        label->setProperty("role", QLatin1StringView(role));
    return label;
}

void setIfChanged(ClampedLabel *label, const QString &text)
{
    // Skips setFullText when the text is the same, so rebinding an unchanged student leaves the
    // label alone.
    if (label->text() != text)
        label->setFullText(text);
}

} // namespace

// m_open is declared before the other parts, so it exists when they take it as parent; m_pill is
// built from m_status, which is declared before m_pill and already holds active.
StudentCard::StudentCard(QWidget *parent)
    : InfoCard(0, parent)
    , m_open(new RowButton(this))
    , m_name(new ElidedLabel({}, m_open))
    , m_pill(new StatusPill(m_status, m_open))
    , m_subtitle(clamped(subtitleLines, "subtitle", m_open))
    , m_services(clamped(servicesLines, nullptr, m_open))
    , m_note(clamped(noteLinesBeside, "caption", m_open))
    , m_balance(new StudentBalance(m_open))
    , m_pay(iconButton(QStringLiteral("add_card"), QStringLiteral("Добавить оплату"), m_open))
{
    m_name->setProperty("role", QStringLiteral("strong"));
    m_open->setObjectName(QStringLiteral("student-card-open"));
    m_pay->setObjectName(QStringLiteral("student-card-pay"));
    connect(m_open, &RowButton::clicked, this, [this] {
        // A card freed by forgetStudent has an empty id and emits nothing.
        if (!m_id.isEmpty())
            Q_EMIT openClicked(m_id);
    });
    connect(m_pay, &QToolButton::clicked, this, [this] {
        if (!m_id.isEmpty())
            Q_EMIT payClicked(m_id);
    });
}

int StudentCard::heightFor(int width)
{
    // The same rows placeParts walks, each at its most lines, with liftRoom and padding on top and
    // bottom; the width counts only through the 280 threshold, so every width of 280 or more gives
    // one height.
    return 2 * liftRoom + 2 * padding + nameRowHeight() + nameGap
        + ClampedLabel::heightOf(subtitleLines, Theme::font(bodyPoints)) + linesGap
        + ClampedLabel::heightOf(servicesLines, Theme::font(bodyPoints)) + bottomGap
        + bottomHeight(width >= sideBySideFrom);
}

QSize StudentCard::sizeHint() const
{
    // Falls back to its own width when it has no parent; the width hint is always the 280
    // threshold.
    const int width = parentWidget() ? parentWidget()->width() : this->width();
    return {sideBySideFrom, heightFor(width)};
}

void StudentCard::showStudent(const Student &student, const QString &serviceNames)
{
    m_id = student.id;
    const QString name = student.fullName();
    if (m_name->fullText() != name)
        m_name->setFullText(name);
    if (student.status != m_status)
        showStatus(student.status);
    const QString subtitle = studentSubtitle(student);
    const QString services =
        serviceNames.isEmpty() ? QString() : QStringLiteral("Предметы: ") + serviceNames;
    // Measured before the labels change, against their old texts: a new subtitle or services text
    // may take another number of lines, which moves the rows below.
    const bool restack = subtitle != m_subtitle->text() || services != m_services->text();
    setIfChanged(m_subtitle, subtitle);
    setIfChanged(m_services, services);
    // Trimmed first, so surrounding spaces count neither as a change nor as lines.
    setIfChanged(m_note, student.note.trimmed());
    m_balance->setBalance(student.balance);

    // What screen readers hear of the card, and which student the pay button is for.
    QStringList about {label(student.status)};
    // Reads the labels back, now holding the new texts, and skips empty ones so the description
    // has no empty parts between commas.
    for (const QString &text : {m_subtitle->text(), m_services->text(), m_note->text()}) {
        if (!text.isEmpty())
            about.append(text);
    }
    about.append(m_balance->accessibleName());
    const QString description = about.join(QStringLiteral(", "));
    // The pay button's description is set only here, so it changes exactly when the card's name or
    // description does.
    if (m_open->accessibleName() != name || m_open->accessibleDescription() != description) {
        m_open->setAccessibleName(name);
        m_open->setAccessibleDescription(description);
        m_pay->setAccessibleDescription(name);
    }
    // A wider or narrower amount moves the note's right edge and the balance's left edge.
    if (restack || m_balance->sizeHint().width() != m_balance->width())
        placeParts(); // the texts' lines or the amount's room changed
}

void StudentCard::forgetStudent()
{
    // Only the id is cleared; the texts stay, and the next showStudent compares against them.
    m_id.clear();
}

void StudentCard::showStatus(StudentStatus status)
{
    // A pill shows one status for its life: a new one takes the old one's place.
    m_status = status;
    // Deleting the pill removes it from m_open; the replacement is added to a surface that may
    // already be visible, so it needs show() to appear.
    delete m_pill;
    m_pill = new StatusPill(status, m_open);
    m_pill->show();
    // The new pill may have another width, which changes the name's width.
    placeParts();
}

void StudentCard::resizeEvent(QResizeEvent *event)
{
    InfoCard::resizeEvent(event);
    placeParts();
}

void StudentCard::placeParts()
{
    // Everything below is placed inside m_open, which fills the card's contents rect.
    m_open->setGeometry(contentsRect());
    const QRect area = m_open->rect().adjusted(padding, padding, -padding, -padding);
    int y = area.top();
    const int nameHeight = nameRowHeight();
    const QSize pill = m_pill->sizeHint();
    // right() + 1 is the exclusive right edge, so the pill ends on the padding line; it is centred
    // vertically in the name row.
    m_pill->setGeometry(area.right() + 1 - pill.width(), y + (nameHeight - pill.height()) / 2,
                        pill.width(), pill.height());
    // The name takes what the pill leaves, less the 8-pixel gap, and never goes below 0 on a very
    // narrow card.
    m_name->setGeometry(area.left(), y, std::max(0, area.width() - pill.width() - pillGap),
                        nameHeight);
    y += nameHeight + nameGap;
    // The texts stack from the top, each as high as its lines; the card keeps the room of their
    // longest form, so that the last row stays in its place.
    for (ClampedLabel *label : {m_subtitle, m_services}) {
        // Sized first at the area width, since its lines depend on the width; then shrunk to the
        // height the text uses. An empty text uses 0 and adds no gap, so the next row moves up.
        label->setGeometry(area.left(), y, area.width(), label->sizeHint().height());
        const int used = label->usedHeight();
        label->resize(area.width(), used);
        y += used > 0 ? used + linesGap : 0;
    }

    // Tested on the card's width, the same threshold heightFor applies, so the placed and the
    // computed bottom blocks agree.
    const bool sideBySide = width() >= sideBySideFrom;
    // Two note lines beside the balance, three when stacked, matching bottomHeight.
    m_note->setMaximumLines(sideBySide ? noteLinesBeside : noteLinesAbove);
    const int bottom = bottomHeight(sideBySide);
    // The bottom block is pinned to the area's bottom, not placed after the texts, so shorter
    // texts leave room above it and the last row stays in place.
    const int top = area.bottom() + 1 - bottom;
    const int balanceWidth = m_balance->sizeHint().width();
    const int noteHeight = m_note->sizeHint().height();
    if (sideBySide) {
        const int button = area.right() + 1 - buttonSize;
        m_pay->setGeometry(button, top + (bottom - buttonSize) / 2, buttonSize, buttonSize);
        // With the area's exclusive right edge at R, the button starts at R - 40 and the balance
        // at R - 52 - balanceWidth.
        const int balance = button - columnGap - balanceWidth;
        m_balance->setAlignment(Qt::AlignRight);
        m_balance->setGeometry(balance, top, balanceWidth, bottom);
        // The note takes what is left of the balance, less the column gap; a long amount narrows
        // it, clamped at 0.
        m_note->setGeometry(area.left(), top + (bottom - noteHeight) / 2,
                            std::max(0, balance - columnGap - area.left()), noteHeight);
    } else {
        m_note->setGeometry(area.left(), top, area.width(), noteHeight);
        const int row = top + noteHeight + stackGap;
        // What is left of the bottom block after the note and the gap; the balance fills it, and
        // the button is centred in it.
        const int rowHeight = bottom - noteHeight - stackGap;
        m_balance->setAlignment(Qt::AlignLeft);
        m_balance->setGeometry(area.left(), row, balanceWidth, rowHeight);
        m_pay->setGeometry(area.right() + 1 - buttonSize, row + (rowHeight - buttonSize) / 2,
                           buttonSize, buttonSize);
    }
}

} // namespace kalinor
