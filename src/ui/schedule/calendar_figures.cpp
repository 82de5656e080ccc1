/*
 * Draws figure chips, each a pill-shaped background behind an optional icon and a label, and lays
 * them out in a wrapping row. The row makes its chips once from the figure list; setTexts later
 * changes their labels by position.
 */
#include "calendar_figures.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace kalinor {

// A rounded chip: an icon in the primary colour and a text.
class FigureChip : public QWidget
{
public:
    FigureChip(const QString &icon, QWidget *parent)
        : QWidget(parent)
        , m_text(new QLabel(this))
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        // Without an icon the left margin matches the right one, 12; with an icon it shrinks to 8
        // so the icon sits closer to the edge.
        row->setContentsMargins(icon.isEmpty() ? 12 : 8, 5, 12, 5);
        row->setSpacing(6);
        if (!icon.isEmpty()) {
            auto *picture = new QLabel(this);
            picture->setPixmap(materialPixmap(icon, Theme::palette().primary, 16));
            picture->setFixedSize(16, 16);
            row->addWidget(picture);
        }
        m_text->setProperty("chip", QStringLiteral("neutral"));
        row->addWidget(m_text);
    }

    QLabel *text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(Theme::palette().primary, 0.08));
        // A corner radius of half the height turns the rectangle into a pill whatever the chip's
        // size.
        painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    }

private:
    QLabel *m_text;
};

FigureChips::FigureChips(const QString &prefix, const QList<Figure> &figures, QWidget *parent)
    : FlowRow(8, 8, parent)
{
    for (const Figure &figure : figures) {
        auto *chip = new FigureChip(QString::fromLatin1(figure.icon), this);
        chip->text()->setObjectName(prefix + QLatin1Char('-') + QLatin1StringView(figure.key));
        addWidget(chip);
        m_chips.append(chip);
    }
}

void FigureChips::setTexts(const QStringList &texts)
{
    // Stops at the shorter of the two lists, so extra texts are ignored and chips without a text
    // keep their old one.
    for (qsizetype i = 0; i < m_chips.size() && i < texts.size(); ++i) {
        // An unchanged text is not set again, which spares the label a needless update.
        if (m_chips[i]->text()->text() != texts[i])
            m_chips[i]->text()->setText(texts[i]);
    }
}

} // namespace kalinor
