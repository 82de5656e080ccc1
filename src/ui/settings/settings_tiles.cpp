/*
 * Draws one settings row as a RowButton: an icon, wrapped title and subtitle, and, only for tiles
 * with an action, a hidden BusyRing beside a chevron. setBusy swaps the ring and chevron and keeps
 * the state in the dynamic property "busy". describe rebuilds the accessible description from that
 * property and the subtitle whenever either changes. SettingsSection is the card that stacks a
 * bold title over its tiles and other items.
 */
#include "settings_tiles.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kalinor {

namespace {

// Pixel size of the tile's icon pixmap.
constexpr int tileIconSize = 24;
// The widget is ringSize + 2 = 22 px square; painting insets 2 px per side, so the ring is drawn
// in 18 px.
constexpr int ringSize = 20;
// Duration of one full turn; with fullTurn as the end value the ring turns 360 degrees every 900
// ms.
constexpr int turnMs = 900;
constexpr int fullTurn = 360;

} // namespace

// A small ring that turns while some work is under way.
class BusyRing : public QWidget
{
public:
    explicit BusyRing(QWidget *parent)
        : QWidget(parent)
        , m_turn(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("settings-tile-busy"));
        setFixedSize(ringSize + 2, ringSize + 2);
        m_turn->setStartValue(0);
        m_turn->setEndValue(fullTurn);
        m_turn->setDuration(turnMs);
        // A loop count of -1 repeats until hideEvent stops it.
        m_turn->setLoopCount(-1);
        // Each new angle schedules a repaint, which is all that drives the motion.
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    // The animation runs only while the ring is shown, so hidden rings on idle tiles cost nothing.
    void showEvent(QShowEvent *event) override
    {
        m_turn->start();
        QWidget::showEvent(event);
    }
    void hideEvent(QHideEvent *event) override
    {
        m_turn->stop();
        QWidget::hideEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The current angle, 0 to 360, is passed as an int along with the palette's primary
        // colour.
        paintBusyRing(painter, QRectF(rect()).adjusted(2, 2, -2, -2),
                      m_turn->currentValue().toInt(), Theme::palette().primary);
    }

private:
    QVariantAnimation *m_turn;
};

SettingsTile::SettingsTile(const QString &key, const QString &icon, const QString &title,
                           const QString &subtitle, std::function<void()> action, QWidget *parent)
    : RowButton(parent)
    , m_icon(new QLabel(this))
    , m_title(roleLabel(title, "strong", this))
    , m_subtitle(roleLabel(subtitle, "subtitle", this))
{
    // The key gives the object name, e.g. "settings-tile-csv".
    setObjectName(QStringLiteral("settings-tile-") + key);
    setAccessibleName(title);
    // A button keeps to its preferred width; a tile may narrow with its page and wrap its texts.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Height-for-width lets the layout grow the tile when the wrapped texts need more lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 10, 6, 10);
    line->setSpacing(14);
    // m_iconName starts empty, so any non-empty icon name differs and draws its pixmap.
    setIcon(icon);
    // Top alignment keeps the icon level with the first title line when the texts wrap.
    line->addWidget(m_icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_subtitle);
    line->addLayout(texts, 1);
    // The ring and chevron exist only for action tiles; a null m_ring is how setBusy recognises
    // display-only tiles.
    if (action) {
        m_ring = new BusyRing(this);
        m_ring->hide();
        line->addWidget(m_ring);
        m_chevron = new QLabel(this);
        m_chevron->setPixmap(
            materialPixmap(QStringLiteral("chevron_right"), Theme::palette().onSurfaceVariant, 22));
        line->addWidget(m_chevron);
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    } else {
        // A display-only tile takes no focus, no hover and no mouse events, so it cannot be
        // pressed.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover, false);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        unsetCursor();
    }
    describe();
}

void SettingsTile::setTitle(const QString &title)
{
    // An unchanged title is skipped; otherwise the accessible name follows the new title.
    if (title == m_title->text())
        return;
    m_title->setText(title);
    setAccessibleName(title);
}

QString SettingsTile::title() const
{
    return m_title->text();
}

void SettingsTile::setSubtitle(const QString &subtitle)
{
    if (subtitle == m_subtitle->text())
        return;
    m_subtitle->setText(subtitle);
    // describe is rerun so that the busy prefix, if any, stays in front of the new subtitle.
    describe();
}

QString SettingsTile::subtitle() const
{
    return m_subtitle->text();
}

void SettingsTile::setIcon(const QString &icon)
{
    // Compares names, not pixmaps; the pixmap is drawn in the palette colour current at this call.
    if (icon == m_iconName)
        return;
    m_iconName = icon;
    m_icon->setPixmap(materialPixmap(icon, Theme::palette().primary, tileIconSize));
}

void SettingsTile::setBusy(bool busy)
{
    // Ring and chevron are always created together, so past this check m_chevron is not null.
    if (!m_ring || busy == isBusy())
        return;
    m_ring->setVisible(busy);
    m_chevron->setVisible(!busy);
    // An unset property reads as an invalid QVariant, so isBusy is false until the first
    // setBusy(true).
    setProperty("busy", busy);
    describe();
}

bool SettingsTile::isBusy() const
{
    return property("busy").toBool();
}

void SettingsTile::describe()
{
    // Busy with subtitle "X" gives "Выполняется, подождите. X"; idle gives "X".
    const QString description = isBusy()
        ? QStringLiteral("Выполняется, подождите. ") + m_subtitle->text()
        : m_subtitle->text();
    // Screen readers hear of the change from setAccessibleDescription.
    setAccessibleDescription(description);
}

SettingsSection::SettingsSection(const QString &title, QWidget *parent)
    : InfoCard(16, parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // The title label goes in first, so every item added later lies below it.
    m_column->addWidget(roleLabel(title, "section", this));
}

// Returns the same tile so the caller can store it while adding it.
SettingsTile *SettingsSection::addTile(SettingsTile *tile)
{
    addItem(tile);
    return tile;
}

void SettingsSection::addItem(QWidget *item)
{
    // Reparenting makes the section own each item.
    item->setParent(this);
    m_column->addWidget(item);
}

} // namespace kalinor
