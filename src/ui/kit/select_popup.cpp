/*
 * Builds the self-deleting list popup: a QListWidget of the given texts, drawn by a private
 * delegate, with a filter line edit and a "nothing found" label added above it only for long
 * lists. The constructor marks the chosen row through a custom item role and puts the cursor on
 * it. open sizes and places the popup against a global anchor rectangle. An event filter on the
 * list and the filter field turns Enter and Escape into choosing and closing, and routes moving
 * keys from the filter to the list. choose emits chosen only for a visible row and then closes,
 * and hideEvent emits closed on every hide, whether a choice was made or not.
 */
#include "select_popup.h"

#include "icons.h"
#include "popup_surface.h"
#include "theme.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

// The chosen item is marked with a boolean kept apart from the list's own selection, which follows
// the keyboard and the mouse.
constexpr int chosenRole = Qt::UserRole + 1;
constexpr int verticalPadding = 8;
constexpr int textPadding = 12;
constexpr int checkSize = 18;

// Paints an item: the chosen one tinted in the primary colour with a check mark, the one under
// the keyboard or the mouse with the state layer of the surface.
class ItemDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every row is rowHeight tall whatever its text, which matches setUniformItemSizes and the
    // height arithmetic in open.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), SelectPopup::rowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const ThemePalette &theme = Theme::palette();
        const bool chosen = index.data(chosenRole).toBool();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        if (chosen)
            painter->fillRect(option.rect, withAlpha(theme.primary, 0.12));
        // setCurrentRow selects the row in single-selection mode, and hovering moves the current
        // row through the entered connection. The chosen row under the cursor therefore gets both
        // layers.
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            painter->fillRect(option.rect, withAlpha(theme.onSurface, 0.08));
        QRect text = option.rect.adjusted(textPadding, 0, -textPadding, 0);
        if (chosen) {
            // The check mark sits at the right end of the text area, centred vertically, and the
            // text is then cut to end 8 before it.
            const QRect check(text.right() - checkSize + 1,
                              text.top() + (text.height() - checkSize) / 2, checkSize, checkSize);
            painter->drawPixmap(check,
                                materialPixmap(QStringLiteral("check"), theme.primary, checkSize));
            text.setRight(check.left() - 8);
        }
        // open measures widths in the Medium weight, so a chosen row still fits its text.
        const QFont font = Theme::font(10, chosen ? QFont::Medium : QFont::Normal);
        painter->setFont(font);
        painter->setPen(chosen ? theme.primary : theme.onSurface);
        painter->drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        // Restoring the painter keeps this row's pen, font and render hint from leaking into the
        // rows painted after it.
        painter->restore();
    }
};

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

SelectPopup::SelectPopup(const QStringList &items, int chosen, const QString &name, QWidget *anchor)
    : QWidget(anchor, Qt::Popup)
    , m_list(new QListWidget(this))
{
    // Each opening builds a new popup, and closing deletes it. SelectField's QPointer notices the
    // deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("select-popup"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, verticalPadding, 1, verticalPadding);
    column->setSpacing(0);

    // The comparison is strict: 12 items get no filter, and 13 get one.
    if (items.size() > filterThreshold) {
        m_filter = new QLineEdit(this);
        m_filter->setObjectName(QStringLiteral("select-popup-filter"));
        m_filter->setPlaceholderText(QStringLiteral("Найти"));
        m_filter->setAccessibleName(QStringLiteral("Поиск: ") + name);
        m_filter->addAction(
            materialIcon(QStringLiteral("search"), Theme::palette().onSurfaceVariant, 20),
            QLineEdit::LeadingPosition);
        // Watching the filter lets Enter, Escape and the moving keys be handled before the line
        // edit sees them.
        m_filter->installEventFilter(this);
        auto *filterRow = new QVBoxLayout;
        filterRow->setContentsMargins(8, 0, 8, 8);
        filterRow->addWidget(m_filter);
        column->addLayout(filterRow);
        connect(m_filter, &QLineEdit::textChanged, this, &SelectPopup::applyFilter);

        m_nothingFound = new QLabel(QStringLiteral("Ничего не найдено"), this);
        m_nothingFound->setProperty("role", QStringLiteral("muted"));
        m_nothingFound->setContentsMargins(textPadding, 8, textPadding, 8);
        m_nothingFound->hide();
        column->addWidget(m_nothingFound);
    }

    m_list->setObjectName(QStringLiteral("select-popup-list"));
    m_list->setAccessibleName(name);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new ItemDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse tracking makes entered fire without a button held down, which lets hovering move the
    // cursor.
    m_list->setMouseTracking(true);
    m_list->installEventFilter(this);
    m_list->addItems(items);
    // A chosen index outside the list is ignored, and no row is marked.
    if (chosen >= 0 && chosen < m_list->count())
        m_list->item(chosen)->setData(chosenRole, true);
    column->addWidget(m_list, 1);
    // The cursor starts on the chosen row, or on the first row when nothing is chosen. On an empty
    // list, setCursorRow returns without doing anything.
    setCursorRow(std::max(chosen, 0));
    // A filter takes the typing; without one the list does, with its own type-ahead.
    setFocusProxy(m_filter ? static_cast<QWidget *>(m_filter) : m_list);
    // With a filter, the list can never take focus, so every key arrives at the filter and is
    // forwarded from there.
    if (m_filter)
        m_list->setFocusPolicy(Qt::NoFocus);

    // Hovering moves the cursor, so Enter chooses the row under the mouse.
    connect(m_list, &QListWidget::entered, this,
            [this](const QModelIndex &index) { m_list->setCurrentRow(index.row()); });
    connect(m_list, &QListWidget::clicked, this,
            [this](const QModelIndex &index) { choose(index.row()); });
}

void SelectPopup::setCursorRow(int row)
{
    if (row < 0 || row >= m_list->count())
        return;
    m_list->setCurrentRow(row);
    m_list->scrollToItem(m_list->item(row), QAbstractItemView::PositionAtCenter);
}

void SelectPopup::open(const QRect &anchorRect)
{
    // The width allows for the widest text in the Medium weight, the padding on both sides, the
    // check mark, a gap of 8, the scroll bar, and the 1-pixel side margins. A widest text of 150
    // with a 12-pixel scroll bar gives 214, and the popup is never narrower than its anchor.
    const QFontMetrics metrics(Theme::font(10, QFont::Medium));
    int widest = 0;
    for (int row = 0; row < m_list->count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(m_list->item(row)->text()));
    const int scrollBar = m_list->verticalScrollBar()->sizeHint().width();
    const int width =
        std::max(anchorRect.width(), widest + 2 * textPadding + checkSize + 8 + scrollBar + 2);

    // The extra height is the top and bottom padding, plus, with a filter, its height and its
    // bottom margin of 8.
    int chrome = 2 * verticalPadding;
    if (m_filter) {
        m_filter->ensurePolished();
        chrome += m_filter->sizeHint().height() + 8;
    }
    // A maximumRows of 0 means no limit.
    const int rows =
        m_maximumRows > 0 ? std::min(int(m_list->count()), m_maximumRows) : int(m_list->count());
    // Five rows without a filter want 16+5*40=216 and accept no less than 16+3*40=136. An empty
    // list still reserves the height of one row.
    const QSize wanted(width, chrome + std::max(rows, 1) * rowHeight);
    const int minimum = chrome + std::clamp(rows, 1, 3) * rowHeight;
    // mousePressEvent needs the anchor later.
    m_anchorRect = anchorRect;
    setGeometry(popupGeometry(anchorRect, wanted, popupBounds(parentWidget()), minimum));
    show();
    // Focus goes through the focus proxy, to the filter if there is one and otherwise to the list.
    setFocus(Qt::PopupFocusReason);
    // The list is centred on its current item again now that the popup's real geometry is known.
    if (m_list->currentItem())
        m_list->scrollToItem(m_list->currentItem(), QAbstractItemView::PositionAtCenter);
}

bool SelectPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // choose ignores a current row of -1 or a row the filter has hidden, so Enter then does
    // nothing but is still consumed.
    if (isEnter(key->key())) {
        choose(m_list->currentRow());
        return true;
    }
    // Escape closes without a choice; closed still follows from hideEvent.
    if (key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (watched == m_filter) {
        // Moving keys belong to the list; Home and End too while there is no text to move in.
        const bool moving = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down
            || key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown
            || ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End)
                && m_filter->text().isEmpty());
        if (moving) {
            // The key is sent to the list synchronously and consumed, so the line edit does not
            // also move its own text cursor.
            QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(m_list, &forwarded);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SelectPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPopupSurface(painter, rect());
}

void SelectPopup::mousePressEvent(QMouseEvent *event)
{
    keepAnchorPressFromReopening(this, m_anchorRect, event);
    QWidget::mousePressEvent(event);
}

void SelectPopup::hideEvent(QHideEvent *event)
{
    // Qt::Popup also hides on a click outside the popup, so closed covers that case as well as
    // Escape and choosing.
    QWidget::hideEvent(event);
    Q_EMIT closed();
}

void SelectPopup::applyFilter(const QString &text)
{
    // A trimmed needle is matched anywhere in the text, ignoring case. An empty needle matches
    // every row, so clearing the filter shows them all.
    const QString needle = text.trimmed();
    int firstShown = -1;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool shown = item->text().contains(needle, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && firstShown < 0)
            firstShown = row;
    }
    // When nothing matches, the list is hidden and the label takes its place.
    m_nothingFound->setVisible(firstShown < 0);
    m_list->setVisible(firstShown >= 0);
    const QListWidgetItem *current = m_list->currentItem();
    // The cursor moves only when its row was filtered out. With the cursor on Banana, typing "an"
    // keeps it there.
    if (firstShown >= 0 && (!current || current->isHidden()))
        setCursorRow(firstShown);
}

void SelectPopup::choose(int row)
{
    // chosen is emitted before close, so the field has the new choice by the time closed arrives.
    if (row < 0 || row >= m_list->count() || m_list->item(row)->isHidden())
        return;
    Q_EMIT chosen(row);
    close();
}

} // namespace kalinor
