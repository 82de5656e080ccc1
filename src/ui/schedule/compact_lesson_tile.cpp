/*
 * A lesson tile for lists. Its header holds the time, the duration and an actions menu; below it
 * the student's name, the topic and the status chips sit beside or above a column of price and
 * payment lines with two text buttons. The tile's height is fixed and computed ahead of layout
 * from font metrics alone by heightFor, while resizeEvent switches the summary between stacked and
 * side by side, and both use the same width rule. showLesson fills the parts and renames them by
 * lesson id. The menu and both buttons report a choice through actionChosen with the lesson id,
 * and a conflict draws a thicker error-coloured border.
 */
#include "compact_lesson_tile.h"

#include "domain/formatters.h"
#include "ui/kit/action_menu.h"
#include "ui/kit/buttons.h"
#include "ui/kit/chip.h"
#include "ui/kit/icons.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int leftPadding = 14;
constexpr int rightPadding = 8; // the menu button's round shape keeps its own room
constexpr int topPadding = 6;
constexpr int bottomPadding = 12;
constexpr int headerHeight = 40; // the menu button's: a 22 icon, 7 of padding, a 2 focus ring
constexpr int headerGap = 2;
constexpr int sideBySideFrom = 520; // width of the summary
// The price column's fixed width when side by side; heightFor and resizeEvent both rely on it.
constexpr int rightColumnWidth = 225;
constexpr int columnGap = 16;
constexpr int stackGap = 10;
constexpr int nameTopicGap = 2;
constexpr int chipsGap = 8;
constexpr int chipSpacing = 6;
constexpr int lineGap = 2;
constexpr int buttonsGap = 6;
constexpr int buttonSpacing = 4;
constexpr int buttonHeight = 40; // a text button: 36 inside its 2 wide focus border
// Both the name and the topic are cut to this many lines, and heightFor always reserves all of
// them.
constexpr int maximumLines = 2;
constexpr int chipIconSize = 16;
constexpr qreal cornerRadius = 14;

// Fonts as the application's style sheet gives them: body text, bold text, chips.
QFont bodyFont()
{
    // heightFor measures with these fonts, so they must match what the labels really get, or the
    // computed height drifts from the laid-out one.
    return Theme::font(10);
}

QFont boldFont()
{
    return Theme::font(10, QFont::Bold);
}

QFont chipFont()
{
    return Theme::font(9, QFont::Medium);
}

// `text` broken into lines of at most `width`, no more than `maximum` of them: the last one
// ends with "…" when the text goes on.
QStringList clampedLines(const QString &text, const QFont &font, int width, int maximum)
{
    QStringList lines;
    // No lines for empty text or a width of zero or less; ClampedLabel still counts one line in
    // that case.
    if (text.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    // Each line is laid out at `width`; on reaching the last allowed line, the whole remaining
    // text is simplified and elided onto it instead. For example, with a maximum of 2, text that
    // would wrap to five lines gives the first line plus one line ending in "…".
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() + 1 == maximum) {
            lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(),
                                                       Qt::ElideRight, width));
            break;
        }
        // trimmed drops the space a wrap at a word boundary leaves at the line's ends.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// Text on at most two lines, cut with "…" after that; screen readers get it whole.
class ClampedLabel final : public QLabel
{
public:
    explicit ClampedLabel(QWidget *parent)
        : QLabel(parent)
    {
        // A wrapping label keeps asking its layout for a height for its width.
        setWordWrap(true);
    }

    // Without this a layout never asks heightForWidth.
    bool hasHeightForWidth() const override { return true; }
    // Asked many times in each pass of the layouts: the text is broken into lines only when it
    // or the width changed.
    int heightForWidth(int width) const override
    {
        // The cache is keyed on width, text and font together, so a font change from the style
        // sheet also forces a new break into lines.
        if (width != m_measuredWidth || text() != m_measuredText || font() != m_measuredFont) {
            const auto lines = clampedLines(text(), font(), width, maximumLines).size();
            // An empty text still takes one line, matching minimumSizeHint.
            m_measuredHeight = int(std::max<qsizetype>(lines, 1)) * fontMetrics().lineSpacing();
            m_measuredWidth = width;
            m_measuredText = text();
            m_measuredFont = font();
        }
        return m_measuredHeight;
    }
    QSize sizeHint() const override
    {
        // The natural width of the text on one line; the height the layout uses comes from
        // heightForWidth.
        return {fontMetrics().horizontalAdvance(text()), fontMetrics().lineSpacing()};
    }
    // A zero minimum width lets the label shrink; its text is then cut with "…" instead.
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }

protected:
    // QLabel's own drawing is replaced: the text is broken again at the current width and drawn
    // line by line, the first baseline one ascent below the top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        const QFontMetrics metrics = fontMetrics();
        int y = metrics.ascent();
        for (const QString &line : clampedLines(text(), font(), width(), maximumLines)) {
            painter.drawText(0, y, line);
            y += metrics.lineSpacing();
        }
    }

private:
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
};

// The chip "накладка": a warning icon and an outline in the error colour.
class ConflictChip final : public Chip
{
public:
    explicit ConflictChip(QWidget *parent)
        : Chip(QStringLiteral("накладка"), Tone::neutral, parent)
    {
        // The left margin is 8 before the icon, the 16 wide icon and 4 after it, which matches the
        // pixmap drawn at x 8.
        setContentsMargins(8 + chipIconSize + 4, 3, 10, 3);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base chip paints first; the outline and icon go on top of it.
        Chip::paintEvent(event);
        const ThemePalette &theme = Theme::palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.error, 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps a 1 wide pen on whole pixels; a radius of half the height
        // gives round ends.
        const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(outline, outline.height() / 2, outline.height() / 2);
        painter.drawPixmap(8, (height() - chipIconSize) / 2,
                           materialPixmap(QStringLiteral("warning"), theme.error, chipIconSize));
    }
};

// Room kept beside each item when guessing how a flowing row wraps, so that the guess never
// keeps on one row what the layout breaks in two.
constexpr int wrapAllowance = 8;

int chipWidth(const QString &text, int extra = 0)
{
    return QFontMetrics(chipFont()).horizontalAdvance(text) + 20 + extra;
}

int widestChip(const QStringList &texts)
{
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, chipWidth(text));
    return widest;
}

// A text button: its text, 12 of padding and a 2 wide focus border at each side.
int buttonWidth(const QString &text)
{
    // 28 is the 12 of padding plus the 2 wide border, on each side.
    return QFontMetrics(Theme::font(10, QFont::Medium)).horizontalAdvance(text) + 28;
}

// How many rows a flowing row of items of these widths takes at `width`.
int flowRows(std::initializer_list<int> widths, int width, int spacing)
{
    // Example: widths 100, 90 and 110 at a width of 200 with spacing 6. The first item moves x to
    // 114; 114 + 90 + 8 exceeds 200, so row 2 starts and x becomes 104; 104 + 110 + 8 exceeds 200
    // again, so 3 rows.
    int rows = 1;
    int x = 0;
    for (const int item : widths) {
        // The x > 0 check keeps an item wider than `width` on its own row instead of counting an
        // empty row before it.
        if (x > 0 && x + item + wrapAllowance > width) {
            ++rows;
            x = 0;
        }
        x += item + wrapAllowance + spacing;
    }
    return rows;
}

// How many rows the chips may need at `width`, judged by the widest of each kind.
int chipRows(int width)
{
    // Measured once, at the first call, from the widest label of each kind, so a tile's height
    // does not depend on which status it shows.
    static const int status =
        widestChip({label(LessonStatus::planned), label(LessonStatus::completed),
                    label(LessonStatus::canceled), label(LessonStatus::moved)});
    static const int payment =
        widestChip({label(PaymentStatus::unpaid), label(PaymentStatus::paid),
                    label(PaymentStatus::prepaid), label(PaymentStatus::inPackage)});
    // The conflict chip is wider by its icon and 2 more.
    static const int conflict = chipWidth(QStringLiteral("накладка"), chipIconSize + 2);
    return flowRows({status, payment, conflict}, width, chipSpacing);
}

int buttonRows(int width)
{
    // Both widths are measured once, at the first call.
    static const int documents = buttonWidth(QStringLiteral("Документы"));
    static const int message = buttonWidth(QStringLiteral("Сообщение"));
    return flowRows({documents, message}, width, buttonSpacing);
}

Chip::Tone statusTone(LessonStatus status)
{
    // moved, and any value not listed, falls out of the switch to warning.
    switch (status) {
    case LessonStatus::planned:
        return Chip::Tone::primary;
    case LessonStatus::completed:
        return Chip::Tone::success;
    case LessonStatus::canceled:
        return Chip::Tone::muted;
    case LessonStatus::moved:
        break;
    }
    return Chip::Tone::warning;
}

Chip::Tone paymentTone(PaymentStatus status)
{
    // inPackage, and any value not listed, falls out to neutral.
    switch (status) {
    case PaymentStatus::unpaid:
        return Chip::Tone::warning;
    case PaymentStatus::paid:
        return Chip::Tone::success;
    case PaymentStatus::prepaid:
        return Chip::Tone::primary;
    case PaymentStatus::inPackage:
        break;
    }
    return Chip::Tone::neutral;
}

QString actionIcon(LessonAction action)
{
    // archive, and any value not listed, falls out to "archive".
    switch (action) {
    case LessonAction::documents:
        return QStringLiteral("description");
    case LessonAction::message:
        return QStringLiteral("chat");
    case LessonAction::edit:
        return QStringLiteral("edit");
    case LessonAction::done:
        return QStringLiteral("check_circle");
    case LessonAction::move:
        return QStringLiteral("schedule");
    case LessonAction::payment:
        return QStringLiteral("payments");
    case LessonAction::cancel:
        return QStringLiteral("cancel");
    case LessonAction::archive:
        break;
    }
    return QStringLiteral("archive");
}

QLabel *lineLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    return label;
}

// Sets a label's text and shows it when the text is not empty.
void showText(QLabel *label, const QString &text)
{
    label->setText(text);
    // A hidden label takes no room in the layout, though heightFor still reserves its line.
    label->setVisible(!text.isEmpty());
}

} // namespace

// State and widgets of one tile. An empty lessonId means the tile shows no lesson and carries no
// object names.
struct CompactLessonTile::Parts
{
    QString lessonId;
    // Kept so that the tile repaints only when the conflict flag changes.
    bool conflict = false;
    // The menu's items are built from these entries whenever the first menu callback runs, so they
    // follow the last showLesson.
    QList<LessonMenuEntry> entries;

    QLabel *when = nullptr;
    QToolButton *menu = nullptr;
    QBoxLayout *summary = nullptr;
    ClampedLabel *name = nullptr;
    ClampedLabel *topic = nullptr;
    Chip *status = nullptr;
    Chip *payment = nullptr;
    ConflictChip *conflictChip = nullptr;
    QWidget *right = nullptr;
    QLabel *price = nullptr;
    QLabel *paid = nullptr;
    QLabel *remaining = nullptr;
    QLabel *overpaid = nullptr;
    QLabel *package = nullptr;
    QPushButton *documents = nullptr;
    QPushButton *message = nullptr;
};

CompactLessonTile::CompactLessonTile(QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    Parts &p = *m_parts;
    // A fixed vertical policy with height-for-width makes a list give the tile exactly
    // heightForWidth.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    p.when = new QLabel(this);
    p.when->setProperty("role", QStringLiteral("strong"));
    p.menu = iconButton(QStringLiteral("more_vert"), QStringLiteral("Действия"), this);
    p.menu->setFixedSize(headerHeight, headerHeight);
    // The first callback turns the current entries into menu items; the second maps a chosen key
    // back to its entry's action.
    attachActionMenu(
        p.menu,
        [this] {
            QList<ActionMenuItem> items;
            for (const LessonMenuEntry &entry : std::as_const(m_parts->entries))
                items.append(
                    {lessonActionKey(entry.action), entry.label, actionIcon(entry.action)});
            return items;
        },
        [this](const QString &key) {
            for (const LessonMenuEntry &entry : std::as_const(m_parts->entries)) {
                // The key matches by lessonActionKey, the same function used when the items were
                // built.
                if (lessonActionKey(entry.action) == key)
                    Q_EMIT actionChosen(m_parts->lessonId, entry.action);
            }
        });

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(p.when, 1);
    header->addWidget(p.menu);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(nameTopicGap);
    p.name = new ClampedLabel(this);
    p.name->setProperty("role", QStringLiteral("strong"));
    p.topic = new ClampedLabel(this);
    p.topic->setProperty("role", QStringLiteral("subtitle"));
    // The chips wrap in a flowing row; chipRows predicts how many rows it takes.
    auto *chips = new FlowRow(chipSpacing, chipSpacing, this);
    p.status = new Chip({}, Chip::Tone::primary, chips);
    p.payment = new Chip({}, Chip::Tone::warning, chips);
    p.conflictChip = new ConflictChip(chips);
    // Shown only by showLesson, when the lesson conflicts.
    p.conflictChip->hide();
    for (QWidget *chip : {static_cast<QWidget *>(p.status), static_cast<QWidget *>(p.payment),
                          static_cast<QWidget *>(p.conflictChip)})
        chips->addWidget(chip);
    left->addWidget(p.name);
    left->addWidget(p.topic);
    // The layout already puts nameTopicGap between items, so only the difference is added, for a
    // gap of 8 before the chips.
    left->addSpacing(chipsGap - nameTopicGap);
    left->addWidget(chips);
    // The stretch keeps the left column at the top when the right column is taller.
    left->addStretch(1);

    p.right = new QWidget(this);
    auto *right = new QVBoxLayout(p.right);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(lineGap);
    p.price = lineLabel(p.right);
    p.paid = lineLabel(p.right);
    p.remaining = lineLabel(p.right);
    p.overpaid = lineLabel(p.right);
    p.package = lineLabel(p.right);
    p.package->setProperty("role", QStringLiteral("subtitle"));
    for (QLabel *line : {p.price, p.paid, p.remaining, p.overpaid, p.package})
        right->addWidget(line);
    auto *buttons = new FlowRow(buttonSpacing, buttonSpacing, p.right);
    p.documents = textButton(QStringLiteral("Документы"), {}, buttons);
    p.message = textButton(QStringLiteral("Сообщение"), {}, buttons);
    buttons->addWidget(p.documents);
    buttons->addWidget(p.message);
    // As above: the layout's spacing of lineGap plus this gives buttonsGap.
    right->addSpacing(buttonsGap - lineGap);
    right->addWidget(buttons);
    right->addStretch(1);
    connect(p.documents, &QPushButton::clicked, this,
            [this] { Q_EMIT actionChosen(m_parts->lessonId, LessonAction::documents); });
    connect(p.message, &QPushButton::clicked, this,
            [this] { Q_EMIT actionChosen(m_parts->lessonId, LessonAction::message); });

    // The summary starts stacked; resizeEvent sets its direction and spacing from the width.
    p.summary = new QBoxLayout(QBoxLayout::TopToBottom);
    p.summary->setContentsMargins(0, 0, 0, 0);
    p.summary->setSpacing(stackGap);
    p.summary->addLayout(left, 1);
    p.summary->addWidget(p.right, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(leftPadding, topPadding, rightPadding, bottomPadding);
    column->setSpacing(headerGap);
    column->addLayout(header);
    column->addLayout(p.summary);
    column->addStretch(1); // the fixed height leaves its room below
}

CompactLessonTile::~CompactLessonTile() = default;

void CompactLessonTile::showLesson(const Lesson &lesson, const TutorWorkspace &workspace,
                                   bool conflict, LessonExtras extras)
{
    Parts &p = *m_parts;
    // The object names change only with the lesson.
    if (p.lessonId != lesson.id)
        setNames(lesson.id);
    // The menu entries depend on the lesson, the workspace and which extras are offered, so they
    // are rebuilt on every call.
    p.entries = lessonMenuEntries(lesson, workspace, extras.documents, extras.message);

    p.when->setText(lessonTime(lesson.startsAt) + QStringLiteral(" · ")
                    + QString::number(lesson.durationMinutes) + QStringLiteral(" мин"));
    const Student *student = workspace.findStudent(lesson.studentId);
    // findStudent returns null for a student not loaded, and the name falls back to "Ученик".
    p.name->setText(student ? student->fullName() : QStringLiteral("Ученик"));
    // Every tile has its menu "Действия": a screen reader also tells whose lesson it acts on.
    p.menu->setAccessibleDescription(dateText(lesson.startsAt.date()) + QLatin1Char(' ')
                                     + lessonTime(lesson.startsAt) + QLatin1Char(' ')
                                     + p.name->text());
    showText(p.topic, lesson.topic.trimmed());
    p.status->setText(label(lesson.status));
    p.status->setTone(statusTone(lesson.status));
    p.payment->setText(label(lesson.paymentStatus));
    p.payment->setTone(paymentTone(lesson.paymentStatus));
    p.conflictChip->setVisible(conflict);
    // The border is painted from this flag, so a change needs a repaint.
    if (p.conflict != conflict) {
        p.conflict = conflict;
        update();
    }

    p.price->setText(QStringLiteral("Стоимость: ") + money(lesson.price));
    const bool inPackage = lesson.packageId.has_value();
    // A lesson in a package shows no paid, remaining or overpaid amount, only the package line.
    const qint64 overpaid = inPackage ? 0 : workspace.lessonOverpaymentAmount(lesson);
    showText(p.paid,
             inPackage
                 ? QString()
                 : QStringLiteral("Оплачено: ") + money(workspace.lessonPaidAmount(lesson.id)));
    showText(p.remaining,
             inPackage
                 ? QString()
                 : QStringLiteral("Осталось: ") + money(workspace.lessonRemainingAmount(lesson)));
    // The overpayment line appears only for an amount above zero.
    showText(p.overpaid,
             overpaid > 0 ? QStringLiteral("Переплата: ") + money(overpaid) : QString());
    showText(p.package, inPackage ? QStringLiteral("Оплата учитывается в абонементе") : QString());
    p.documents->setVisible(extras.documents);
    p.message->setVisible(extras.message);
}

const QString &CompactLessonTile::lessonId() const
{
    return m_parts->lessonId;
}

// Clears the id as well, so the next showLesson renames the parts even for the same lesson.
void CompactLessonTile::forgetLesson()
{
    setNames({});
}

void CompactLessonTile::setNames(const QString &lessonId)
{
    Parts &p = *m_parts;
    p.lessonId = lessonId;
    // With id "42", the tile becomes "lesson-tile-42" and its parts "lesson-tile-42-actions",
    // "-documents" and "-message"; with an empty id every name is cleared.
    const QString name = lessonId.isEmpty() ? QString() : QStringLiteral("lesson-tile-") + lessonId;
    const auto part = [&name](const char *suffix) {
        return name.isEmpty() ? QString() : name + QLatin1StringView(suffix);
    };
    setObjectName(name);
    p.menu->setObjectName(part("-actions"));
    p.documents->setObjectName(part("-documents"));
    p.message->setObjectName(part("-message"));
}

// Example: at a width of 600 the summary gets 578, which is at least 520, so the layout is side by
// side with a left column of 578 - 225 - 16 = 337. At 500 the summary gets 478 and is stacked.
int CompactLessonTile::heightFor(int width)
{
    const int body = QFontMetrics(bodyFont()).lineSpacing();
    const int bold = QFontMetrics(boldFont()).lineSpacing();
    const int chip = QFontMetrics(chipFont()).height() + 6;
    const int summaryWidth = width - leftPadding - rightPadding;
    const bool sideBySide = summaryWidth >= sideBySideFrom;
    const int leftWidth = sideBySide ? summaryWidth - rightColumnWidth - columnGap : summaryWidth;
    const int rows = chipRows(leftWidth);
    // Two lines each are reserved for the name and the topic, even when they are shorter or the
    // topic is hidden, so all tiles of one width have the same height.
    const int left = maximumLines * bold + nameTopicGap + maximumLines * body + chipsGap
        + rows * chip + (rows - 1) * chipSpacing;
    const int buttons = buttonRows(sideBySide ? rightColumnWidth : summaryWidth);
    // At most four payment lines show at once: price, paid, remaining and overpaid, or only price
    // and the package line.
    const int right = 4 * body + 3 * lineGap + buttonsGap + buttons * buttonHeight
        + (buttons - 1) * buttonSpacing;
    // Side by side the taller column counts; stacked, both columns plus the gap between them.
    const int summary = sideBySide ? std::max(left, right) : left + stackGap + right;
    return topPadding + headerHeight + headerGap + summary + bottomPadding;
}

bool CompactLessonTile::hasHeightForWidth() const
{
    return true;
}

int CompactLessonTile::heightForWidth(int width) const
{
    return heightFor(width);
}

QSize CompactLessonTile::sizeHint() const
{
    // In a list the tile takes the list's width.
    const int width = parentWidget() ? parentWidget()->width() : this->width();
    // The hint's width is the side-by-side threshold; its height follows the list's width.
    return {sideBySideFrom, heightFor(width)};
}

void CompactLessonTile::resizeEvent(QResizeEvent *event)
{
    Parts &p = *m_parts;
    // The same rule as heightFor, so the layout matches the height already given.
    const bool sideBySide = event->size().width() - leftPadding - rightPadding >= sideBySideFrom;
    p.summary->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    p.summary->setSpacing(sideBySide ? columnGap : stackGap);
    p.right->setMinimumWidth(sideBySide ? rightColumnWidth : 0);
    p.right->setMaximumWidth(sideBySide ? rightColumnWidth : QWIDGETSIZE_MAX);
    QWidget::resizeEvent(event);
}

void CompactLessonTile::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The conflict border is 1.5 wide; the box is inset by half of it, 0.75, so the stroke stays
    // inside the widget.
    const qreal border = m_parts->conflict ? 1.5 : 1;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(
        QPen(m_parts->conflict ? theme.error : withAlpha(theme.onSurface, 0.12), border));
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
}

} // namespace kalinor
