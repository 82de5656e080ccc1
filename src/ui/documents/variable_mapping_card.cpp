/*
 * Builds the folded warning card for tokens of another program and keeps one SelectField per token
 * in a column under a collapsible header. setTokens reuses the drop-down of each token that stays,
 * makes new ones with makeField, and hands the rest to discardLater. Each drop-down reports the
 * user's choice as mappingChosen(token, variable). The card watches every field and its child
 * widgets through eventFilter, so a list that opens as its own window can be capped to
 * popupMaxHeight. paintEvent draws the tinted, rounded frame behind all of it.
 */
#include "variable_mapping_card.h"

#include "documents/document_variables.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/icons.h"
#include "ui/kit/select_field.h"
#include "ui/kit/theme.h"
#include "ui/kit/view_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kalinor {

namespace {

// Pixel cap on the height of an opened drop-down list, applied in eventFilter.
constexpr int popupMaxHeight = 260;
constexpr qreal radius = 16;

const QString subtitleText =
    QStringLiteral("Документ показан ниже. Раскройте только если нужно сопоставление.");

// The constructor passes 0 because the card starts with no tokens; setTokens rewrites the header
// with the real count.
QString titleFor(qsizetype count)
{
    return QStringLiteral("Переменные другого формата: ") + QString::number(count);
}

// The catalogue as the drop-downs offer it: "label · variable", the variable as the item's data.
const QList<std::pair<QString, QString>> &choices()
{
    // Built on the first call and kept for the program's life, so each new drop-down copies the
    // same list instead of reading the catalogue again.
    static const QList<std::pair<QString, QString>> all = [] {
        QList<std::pair<QString, QString>> items;
        for (const DocumentVariableDefinition &definition : DocumentVariableService::catalog())
            items.append({definition.label + QStringLiteral(" · ") + definition.variable,
                          definition.variable});
        return items;
    }();
    return all;
}

QString objectNameFor(const QString &token)
{
    // Drops the first and last character, so "{client}" gives "docx-preview-map-client".
    return QStringLiteral("docx-preview-map-") + token.mid(1, token.size() - 2);
}

} // namespace

VariableMappingCard::VariableMappingCard(QWidget *parent)
    : QWidget(parent)
    , m_header(new CollapsibleHeader(titleFor(0), this))
    , m_content(new QWidget(this))
    , m_fieldColumn(new QVBoxLayout)
{
    setObjectName(QStringLiteral("docx-preview-unknown"));
    m_header->setObjectName(QStringLiteral("docx-preview-unknown-header"));
    // Screen readers hear the subtitle with the header's title, because the visible subtitle is a
    // separate label.
    m_header->setAccessibleDescription(subtitleText);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 8, 12);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    auto *sign = new QLabel(this);
    sign->setPixmap(materialPixmap(QStringLiteral("warning_amber"), Theme::palette().warning, 24));
    sign->setContentsMargins(0, 12, 0, 0); // level with the header's title
    top->addWidget(sign, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(m_header);
    auto *subtitle = new QLabel(subtitleText, this);
    subtitle->setProperty("role", QStringLiteral("caption"));
    subtitle->setWordWrap(true);
    subtitle->setContentsMargins(16, 0, 0, 0);
    titles->addWidget(subtitle);
    top->addLayout(titles, 1);
    column->addLayout(top);

    auto *inner = new QVBoxLayout(m_content);
    inner->setContentsMargins(8, 8, 8, 0);
    inner->setSpacing(12);
    auto *explanation =
        new QLabel(QStringLiteral("Этот DOCX создан не для Kalinor. Сопоставьте нужные поля или "
                                  "замените их в Word переменными Kalinor."),
                   m_content);
    explanation->setWordWrap(true);
    inner->addWidget(explanation);
    m_fieldColumn->setSpacing(8);
    inner->addLayout(m_fieldColumn);
    // The content stays hidden, and the card folded, until the header's toggled signal shows it.
    m_content->hide();
    column->addWidget(m_content);
    // setExpanded goes through setChecked, so folding from code and by click both pass through
    // this one connection.
    connect(m_header, &QAbstractButton::toggled, m_content, &QWidget::setVisible);
}

bool VariableMappingCard::isExpanded() const
{
    return m_header->isChecked();
}

void VariableMappingCard::setExpanded(bool expanded)
{
    m_header->setChecked(expanded);
}

SelectField *VariableMappingCard::field(const QString &token) const
{
    // m_tokens and m_fields are parallel lists: the field of a token sits at that token's index.
    const qsizetype index = m_tokens.indexOf(token);
    return index < 0 ? nullptr : m_fields[index];
}

void VariableMappingCard::setTokens(const QStringList &tokens)
{
    // An equal list returns here, leaving the fields, the tab order and the focus as they are.
    if (tokens == m_tokens)
        return;
    // The keyboard stays at the same place of the list when its drop-down goes.
    const qsizetype focused = m_fields.indexOf(qobject_cast<SelectField *>(focusWidget()));
    // The new list follows the new token order, and it reuses the field of each kept token so that
    // field keeps its chosen item.
    QList<SelectField *> fields;
    for (const QString &token : tokens) {
        const qsizetype kept = m_tokens.indexOf(token);
        fields.append(kept >= 0 ? m_fields[kept] : makeField(token));
    }
    for (SelectField *gone : std::as_const(m_fields)) {
        if (!fields.contains(gone))
            discardLater(gone); // it may be the sender of the choice that removed it
    }
    m_tokens = tokens;
    m_fields = fields;
    // Every field is added again, kept ones included, so the column ends up in the new order.
    for (SelectField *field : std::as_const(m_fields))
        m_fieldColumn->addWidget(field); // in the tokens' order
    chainTabStops(m_header, QList<QWidget *>(m_fields.cbegin(), m_fields.cend()));
    m_header->setText(titleFor(tokens.size()));
    // Focus is restored only if a drop-down had it and it did not stay on a kept field. For
    // example, with focus on index 3 of four fields and a new list of two, std::min picks index 1,
    // the last field; with no fields left, the header takes the focus.
    if (focused >= 0 && !m_fields.contains(qobject_cast<SelectField *>(focusWidget()))) {
        if (m_fields.isEmpty())
            m_header->setFocus(Qt::OtherFocusReason);
        else
            m_fields[std::min(focused, m_fields.size() - 1)]->setFocus(Qt::OtherFocusReason);
    }
}

SelectField *VariableMappingCard::makeField(const QString &token)
{
    // Parented to m_content, so the field hides when the card folds.
    auto *field = new SelectField(token, m_content);
    field->setObjectName(objectNameFor(token));
    field->setPlaceholderText(QStringLiteral("Выберите переменную"));
    for (const auto &[text, variable] : choices())
        field->addItem(text, variable);
    // The list opens as a child window of the field: its height is capped once it shows.
    field->installEventFilter(this);
    // The token is captured by value, so the signal names the token the field was made for. Index
    // -1 (no item chosen) emits nothing.
    connect(field, &SelectField::currentIndexChanged, this, [this, field, token](int index) {
        if (index >= 0)
            Q_EMIT mappingChosen(token, field->itemData(index).toString());
    });
    return field;
}

bool VariableMappingCard::eventFilter(QObject *watched, QEvent *event)
{
    // The filter spreads to each widget child of a field, and then to that child's own children,
    // so the list window created when the field opens is also watched.
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
    } else if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *popup = static_cast<QWidget *>(watched);
        auto *field = qobject_cast<SelectField *>(popup->parentWidget());
        // Only a separate window whose parent is a SelectField and that is taller than the cap
        // gets changed.
        if (popup->isWindow() && field && popup->height() > popupMaxHeight) {
            // Opened above the field it keeps its bottom edge, below it its top edge.
            const QRect shown = popup->geometry();
            // The list counts as above when its bottom edge lies over the box's centre. For
            // example, a list shown at y 100 with height 400 has its bottom at 499; with the
            // centre at 600 it is above. It is capped to 260 high and moved so its bottom stays at
            // 499, which puts its top at 240.
            const bool above = shown.bottom() < field->mapToGlobal(field->boxRect().center()).y();
            QRect capped = shown;
            capped.setHeight(popupMaxHeight);
            if (above)
                capped.moveBottom(shown.bottom());
            popup->setGeometry(capped);
        }
    }
    // The event is never swallowed, so the list still shows and children are still added normally.
    return QWidget::eventFilter(watched, event);
}

void VariableMappingCard::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The warning colour fills at 14% in a dark theme and 7% in a light one, under a 35% border.
    painter.setBrush(withAlpha(theme.warning, theme.dark ? 0.14 : 0.07));
    painter.setPen(QPen(withAlpha(theme.warning, 0.35), 1));
    // The half-pixel inset keeps the 1-pixel antialiased border inside the widget's rectangle.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace kalinor
