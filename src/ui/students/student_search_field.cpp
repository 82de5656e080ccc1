/*
 * Picks one student by typing. Each edit runs searchStudents over m_students and mirrors the
 * result into m_offered and the list widget row for row, so a row number names the same Student in
 * both. The list is moved into the top-level window when it first opens and is placed under or
 * over the edit. The field filters events on the edit (keys, focus) and on that window (resizes).
 * A choice lives only in m_selected, which typing resets and validate checks against m_students
 * and the current text. After every refresh updateActions shows or hides the clear and create
 * buttons.
 */
#include "student_search_field.h"

#include "domain/student_search.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kalinor {

namespace {

// Fixed height of every suggestion row. It also sizes the list in refreshSuggestions, e.g. three
// matches give 3 × 76 plus twice the frame width.
constexpr int rowHeight = 76;
// Cap on the list's height: four rows would need 304 px, so the list stops at 240 and the rest
// scrolls.
constexpr int listMaxHeight = 240;
// Cap on the list's width, applied in placeSuggestions together with the field's and the window's
// widths.
constexpr int listMaxWidth = 672;

// The line under a suggestion's name: the contact, the caller's extra terms (or the subject when
// there are none) and the archive mark.
QString suggestionDetail(const Student &student, const QStringList &extraTerms)
{
    // Blank terms are dropped and the rest trimmed, e.g. {" ", " Algebra "} gives just "Algebra".
    QStringList terms;
    for (const QString &term : extraTerms) {
        if (!term.trimmed().isEmpty())
            terms.append(term.trimmed());
    }
    QStringList items;
    if (!student.contact.trimmed().isEmpty())
        items.append(student.contact.trimmed());
    // Extra terms replace the subject rather than adding to it. With no terms, contact "a@b",
    // subject "Math" and an archived student, the result is "a@b · Math · Архив".
    const QString topic =
        terms.isEmpty() ? student.subject.trimmed() : terms.join(QStringLiteral(", "));
    if (!topic.isEmpty())
        items.append(topic);
    if (student.isArchived())
        items.append(QStringLiteral("Архив"));
    return items.join(QStringLiteral(" · "));
}

// Paints a suggestion: the name on one line, the detail (Qt::AccessibleDescriptionRole) on at
// most two lines below it.
class SuggestionDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every row has the same height whatever its text, which matches setUniformItemSizes and the
    // height arithmetic in refreshSuggestions.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), rowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const ThemePalette &theme = Theme::palette();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Inset so the rounded highlights of neighbouring rows do not touch.
        const QRect area = option.rect.adjusted(4, 2, -4, -2);
        // Selection wins over hover; a row that is neither gets no background.
        if (option.state & QStyle::State_Selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withAlpha(theme.primary, 0.12));
            painter->drawRoundedRect(area, 10, 10);
        } else if (option.state & QStyle::State_MouseOver) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withAlpha(theme.onSurface, 0.06));
            painter->drawRoundedRect(area, 10, 10);
        }
        // Box for the two texts, padded inside the highlight.
        const QRect text = area.adjusted(12, 10, -12, -8);

        const QFont nameFont = Theme::font(10.5, QFont::Medium);
        const QFontMetrics nameMetrics(nameFont);
        painter->setFont(nameFont);
        painter->setPen(theme.onSurface);
        // The name is cut to one line with an ellipsis at the right.
        painter->drawText(QRect(text.left(), text.top(), text.width(), nameMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                 Qt::ElideRight, text.width()));

        const QString detail = index.data(Qt::AccessibleDescriptionRole).toString();
        if (!detail.isEmpty()) {
            const QFont detailFont = Theme::font(9);
            painter->setFont(detailFont);
            painter->setPen(theme.onSurfaceVariant);
            // The detail starts 4 px below the name's line.
            drawTwoLines(painter, detail, detailFont,
                         QPointF(text.left(), text.top() + nameMetrics.height() + 4), text.width());
        }
        // Undoes the font, pen, brush and render hint, so the next row starts from the view's own
        // painter state.
        painter->restore();
    }

private:
    // Wraps `text` at word boundaries and draws at most two lines, the second cut with an
    // ellipsis when the text goes on.
    static void drawTwoLines(QPainter *painter, const QString &text, const QFont &font,
                             QPointF topLeft, int width)
    {
        // Lines are laid out from (0, 0) and shifted by topLeft only when drawn.
        QTextLayout layout(text, font);
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrapping);
        layout.beginLayout();
        qreal y = 0;
        int lines = 0;
        bool cut = false;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Being able to create a third line means the text runs past two. That line is left
            // unpositioned and only the flag is kept.
            if (lines == 2) {
                cut = true;
                break;
            }
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            ++lines;
        }
        layout.endLayout();
        for (int i = 0; i < lines; ++i) {
            const QTextLine line = layout.lineAt(i);
            // When the text was cut, the second line is redrawn from its own start through the end
            // of the text, elided to the width. The ellipsis thus stands for everything left over.
            // drawText takes a baseline point, hence y plus ascent.
            if (i == 1 && cut) {
                const QFontMetrics metrics(font);
                painter->drawText(
                    topLeft + QPointF(0, line.y() + line.ascent()),
                    metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            } else {
                // Lines that are not cut are drawn exactly as laid out.
                line.draw(painter, topLeft);
            }
        }
    }
};

// The look of the suggestion list: a rounded surface with a thin outline.
QString suggestionListStyle()
{
    const ThemePalette &theme = Theme::palette();
    // HexArgb keeps the alpha of the theme colours in the style sheet.
    return QStringLiteral(
               "QListWidget { background: %1; border: 1px solid %2; border-radius: 12px; "
               "outline: none; }")
        .arg(theme.surface.name(QColor::HexArgb), theme.outline.name(QColor::HexArgb));
}

} // namespace

// The clear button is a child of the line edit, so it is drawn inside the edit's frame.
StudentSearchField::StudentSearchField(const QString &key, QList<Student> students,
                                       QHash<QString, QStringList> extraTerms, QWidget *parent)
    : QWidget(parent)
    , m_students(std::move(students))
    , m_extraTerms(std::move(extraTerms))
    , m_edit(new QLineEdit(this))
    , m_suggestions(new QListWidget(this))
    , m_createButton(textButton(QString(), QStringLiteral("person_add"), this))
    , m_clear(iconButton(QStringLiteral("close"), QStringLiteral("Очистить выбор ученика"), m_edit))
    , m_error(new QLabel(this))
{
    const ThemePalette &theme = Theme::palette();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *caption = new QLabel(QStringLiteral("Ученик"), this);
    caption->setProperty("role", QStringLiteral("field-label"));
    // The buddy lets the caption's mnemonic move focus to the edit.
    caption->setBuddy(m_edit);
    column->addWidget(caption);

    // The key names the edit, and every sub-control's name is derived from it.
    m_edit->setObjectName(key);
    m_edit->setAccessibleName(QStringLiteral("Ученик"));
    m_edit->setPlaceholderText(QStringLiteral("ФИО, контакт, контактное лицо или услуга"));
    // Leading action showing the search icon; its text and tooltip give it a readable name.
    QAction *searchIcon =
        m_edit->addAction(materialIcon(QStringLiteral("search"), theme.onSurfaceVariant, 20),
                          QLineEdit::LeadingPosition);
    searchIcon->setText(QStringLiteral("Найти ученика"));
    searchIcon->setToolTip(QStringLiteral("Найти ученика"));
    m_clear->setObjectName(key + QStringLiteral("-clear"));
    m_clear->setIconSize(QSize(18, 18));
    // A click on the clear button leaves focus in the edit.
    m_clear->setFocusPolicy(Qt::NoFocus);
    // The stretch pushes the clear button to the right edge. The text margin reserves its width,
    // so typed text never runs under it.
    auto *inside = new QHBoxLayout(m_edit);
    inside->setContentsMargins(0, 0, 4, 0);
    inside->addStretch(1);
    inside->addWidget(m_clear);
    m_edit->setTextMargins(0, 0, m_clear->sizeHint().width(), 0);
    // Keys and focus changes of the edit go through eventFilter.
    m_edit->installEventFilter(this);
    column->addWidget(m_edit);

    m_suggestions->setObjectName(key + QStringLiteral("-suggestions"));
    // The list never takes focus: clicks still reach itemClicked, and arrow keys are handled from
    // the edit through moveHighlight.
    m_suggestions->setFocusPolicy(Qt::NoFocus);
    m_suggestions->setItemDelegate(new SuggestionDelegate(m_suggestions));
    // Every row has the same size, since the delegate returns a constant height.
    m_suggestions->setUniformItemSizes(true);
    m_suggestions->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_suggestions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_suggestions->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse tracking lets rows get State_MouseOver, so the delegate can paint hover.
    m_suggestions->setMouseTracking(true);
    m_suggestions->setStyleSheet(suggestionListStyle());
    m_suggestions->setAccessibleName(QStringLiteral("Подходящие ученики"));
    // The list floats over the form, anchored under the field: it is placed in the window
    // when it opens and never pushes the form down.
    m_suggestions->hide();

    m_error->setObjectName(key + QStringLiteral("-error"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->hide();
    column->addWidget(m_error);

    m_createButton->setObjectName(key + QStringLiteral("-create"));
    m_createButton->setAutoDefault(false);
    m_createButton->hide();
    column->addWidget(m_createButton, 0, Qt::AlignLeft);

    // textEdited fires only for the user's typing, not for setText. The names written by choose
    // and setSelectedStudent therefore keep m_selected.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Typing drops an earlier choice: it only counts again once a suggestion is chosen.
        m_selected.reset();
        refreshSuggestions();
        showSuggestions(true);
        // An error already on screen is rechecked on every change, so it disappears as soon as the
        // field becomes valid. No error appears merely by typing.
        if (!m_error->isHidden())
            validate();
        Q_EMIT textEdited(text);
    });
    connect(m_clear, &QToolButton::clicked, this, &StudentSearchField::clearChoice);
    // Rows were added in m_offered's order, so the clicked row indexes m_offered directly; the
    // bounds check covers a stale item.
    connect(m_suggestions, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_suggestions->row(item);
        if (row >= 0 && row < m_offered.size())
            choose(m_offered[row]);
    });
    // Without a create action the click does nothing; updateActions keeps the button hidden in
    // that case anyway.
    connect(m_createButton, &QPushButton::clicked, this, [this] {
        if (m_create)
            m_create(m_edit->text().trimmed());
    });
    // Sets up the buttons for the initial text. Refreshing never shows the list; only
    // showSuggestions does.
    refreshSuggestions();
}

// While the list is still a child of this field, QWidget's own destructor deletes it. After
// placeSuggestions moves it into the window, it has to be deleted here.
StudentSearchField::~StudentSearchField()
{
    // The floating list lives in the window, not in this field.
    if (m_suggestions->parentWidget() != this)
        delete m_suggestions;
}

// Updating at once makes the create button appear or vanish for the current text.
void StudentSearchField::setCreateAction(std::function<void(const QString &)> create)
{
    m_create = std::move(create);
    updateActions();
}

// The selection is kept even if its student is gone. validate then fails, because no student has
// that id.
void StudentSearchField::setStudents(QList<Student> students)
{
    m_students = std::move(students);
    refreshSuggestions();
    if (!m_error->isHidden())
        validate();
}

// An id found in no student leaves m_selected set but the text empty, and validate rejects it.
void StudentSearchField::setSelectedStudent(const std::optional<QString> &studentId)
{
    m_selected = studentId;
    QString name;
    if (studentId) {
        const auto found =
            std::find_if(m_students.cbegin(), m_students.cend(),
                         [&](const Student &student) { return student.id == *studentId; });
        if (found != m_students.cend())
            name = found->fullName();
    }
    // setText does not emit textEdited, so the selection just set survives.
    m_edit->setText(name);
    refreshSuggestions();
    showSuggestions(false);
    if (!m_error->isHidden())
        validate();
}

std::optional<QString> StudentSearchField::selectedStudentId() const
{
    return m_selected;
}

QString StudentSearchField::text() const
{
    return m_edit->text();
}

// The choice must still name a student of the list, and the typed text, trimmed, must equal that
// student's full name. This catches a student whose name changed through setStudents after being
// chosen.
bool StudentSearchField::validate()
{
    const QString text = m_edit->text().trimmed();
    const bool valid = m_selected
        && std::any_of(m_students.cbegin(), m_students.cend(), [&](const Student &student) {
                           return student.id == *m_selected && student.fullName() == text;
                       });
    // An empty message hides the error and clears the invalid mark.
    setError(valid ? QString() : QStringLiteral("Выберите ученика или создайте нового"));
    return valid;
}

void StudentSearchField::setFieldEnabled(bool enabled)
{
    m_enabled = enabled;
    // Read-only rather than disabled, so the text stays readable. The refresh that follows empties
    // m_offered because m_enabled is false, which hides the list and both buttons.
    m_edit->setReadOnly(!enabled);
    refreshSuggestions();
    if (!enabled)
        showSuggestions(false);
}

bool StudentSearchField::eventFilter(QObject *watched, QEvent *event)
{
    // The window's filter is installed by placeSuggestions. A resize moves the open list so it
    // stays anchored to the edit.
    if (watched == window() && watched != m_edit) {
        if (event->type() == QEvent::Resize && !m_suggestions->isHidden())
            placeSuggestions();
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool open = !m_suggestions->isHidden();
        // Up or Down moves the highlight when the list is open and opens it otherwise. The key is
        // consumed only when there are suggestions; otherwise it goes on to the edit.
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            if (open)
                moveHighlight(key == Qt::Key_Down ? 1 : -1);
            else
                showSuggestions(true);
            return !m_offered.isEmpty();
        }
        // Enter in an open list picks the highlighted row. The key is consumed even when no row is
        // current.
        if (open && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            const int row = m_suggestions->currentRow();
            if (row >= 0 && row < m_offered.size())
                choose(m_offered[row]);
            return true;
        }
        // Escape is taken only to close the list; with the list closed it passes on, e.g. to a
        // dialog.
        if (open && key == Qt::Key_Escape) {
            showSuggestions(false);
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // Coming back to a field without a valid choice offers the matches again.
        if (!m_edit->text().trimmed().isEmpty() && !m_selected) {
            refreshSuggestions();
            showSuggestions(true);
        }
        break;
    // Focus lost to a popup or to another window keeps the list open. Tabbing away or clicking
    // elsewhere closes it.
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            showSuggestions(false);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void StudentSearchField::refreshSuggestions()
{
    // A disabled field offers nothing, whatever is typed.
    m_offered =
        m_enabled ? searchStudents(m_edit->text(), m_extraTerms, m_students) : QList<Student>();
    m_suggestions->clear();
    for (const Student &student : std::as_const(m_offered)) {
        // Row i corresponds to m_offered[i]; the detail line goes in AccessibleDescriptionRole,
        // where the delegate reads it.
        auto *item = new QListWidgetItem(student.fullName(), m_suggestions);
        item->setData(Qt::AccessibleDescriptionRole,
                      suggestionDetail(student, m_extraTerms.value(student.id)));
    }
    if (m_offered.isEmpty()) {
        m_suggestions->hide();
    } else {
        // The best match is highlighted, so Enter picks it straight away. The height follows the
        // row count up to the cap, e.g. two rows with a 1 px frame give 154 px.
        m_suggestions->setCurrentRow(0);
        m_suggestions->setFixedHeight(std::min(
            int(m_offered.size()) * rowHeight + 2 * m_suggestions->frameWidth(), listMaxHeight));
    }
    updateActions();
}

void StudentSearchField::choose(const Student &student)
{
    // `student` may live in m_offered, which the refresh below replaces.
    const Student chosen = student;
    m_selected = chosen.id;
    m_edit->setText(chosen.fullName());
    // The refresh runs with the chosen name as the query, so the buttons reflect it. A full name
    // that matches exactly hides the create button.
    refreshSuggestions();
    showSuggestions(false);
    if (!m_error->isHidden())
        validate();
    // Emitted after the state is updated, so slots already see the new selectedStudentId and text.
    Q_EMIT studentSelected(chosen);
    // Returning to the field later reopens no list, because FocusIn offers matches only without a
    // choice.
    m_edit->clearFocus();
}

void StudentSearchField::showSuggestions(bool show)
{
    // Nothing to offer keeps the list hidden even when showing is asked for.
    if (!show || m_offered.isEmpty()) {
        m_suggestions->hide();
        return;
    }
    placeSuggestions();
    m_suggestions->show();
    // Raised above the window's other children, so it floats over the form.
    m_suggestions->raise();
}

void StudentSearchField::placeSuggestions()
{
    QWidget *host = window();
    // Moved into the window on first placement, or again if the field ends up in another window.
    // From then on the window's resizes reach eventFilter.
    if (m_suggestions->parentWidget() != host) {
        m_suggestions->setParent(host);
        host->installEventFilter(this);
    }
    // As wide as the edit, but leaving 8 px on each side of the window and never beyond
    // listMaxWidth.
    const int width = std::min({m_edit->width(), host->width() - 16, listMaxWidth});
    // The height is the one refreshSuggestions fixed.
    const int height = m_suggestions->height();
    const QPoint below = m_edit->mapTo(host, QPoint(0, m_edit->height() + 4));
    const QPoint above = m_edit->mapTo(host, QPoint(0, -height - 4));
    // Under the field when it fits in the window, otherwise over it.
    const bool fitsBelow = below.y() + height <= host->height() - 8 || above.y() < 8;
    const QPoint at = fitsBelow ? below : above;
    // The upper bound never drops below 8, so clamp gets a valid range in a narrow window. E.g.
    // window 400 wide, list 384 wide gives x = 8.
    m_suggestions->setGeometry(std::clamp(at.x(), 8, std::max(8, host->width() - width - 8)),
                               at.y(), width, height);
}

void StudentSearchField::moveHighlight(int step)
{
    if (m_offered.isEmpty())
        return;
    // Clamped without wrapping: Up on the first row stays there, and from no current row (−1) Down
    // lands on row 0.
    const int row = std::clamp(m_suggestions->currentRow() + step, 0, int(m_offered.size()) - 1);
    m_suggestions->setCurrentRow(row);
    // Keeps the highlighted row in view once the list is capped and scrolls.
    m_suggestions->scrollToItem(m_suggestions->item(row));
}

void StudentSearchField::updateActions()
{
    // The clear button shows for any text, even spaces; the create offer needs a trimmed,
    // non-empty query.
    m_clear->setVisible(m_enabled && !m_edit->text().isEmpty());
    const QString query = m_edit->text().trimmed();
    // No create offer when an active student already bears exactly that name.
    const bool offerCreate = m_enabled && m_create && !query.isEmpty() && !hasExactMatch();
    if (offerCreate)
        m_createButton->setText(QStringLiteral("Создать ученика «") + query + QStringLiteral("»"));
    m_createButton->setVisible(offerCreate);
}

void StudentSearchField::clearChoice()
{
    // clear() does not emit textEdited, so the signal is emitted by hand at the end with the empty
    // text.
    m_edit->clear();
    m_selected.reset();
    refreshSuggestions();
    showSuggestions(false);
    if (!m_error->isHidden())
        validate();
    Q_EMIT textEdited(QString());
}

void StudentSearchField::setError(const QString &error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // The invalid property feeds the style sheet. Unpolishing and polishing make the style re-read
    // it, since a changed dynamic property alone does not restyle the widget.
    m_edit->setProperty("invalid", !error.isEmpty());
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
    announce(m_edit, error);
}

// Archived students do not count. A name held only by an archived student still offers creating a
// new one.
bool StudentSearchField::hasExactMatch() const
{
    const QString query = normalizeSearchText(m_edit->text());
    return std::any_of(m_students.cbegin(), m_students.cend(), [&](const Student &student) {
        return !student.isArchived() && normalizeSearchText(student.fullName()) == query;
    });
}

} // namespace kalinor
