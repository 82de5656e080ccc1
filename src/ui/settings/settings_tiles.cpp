#include "settings_tiles.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kalinor {

SettingsTile::SettingsTile(const QString &key, const QString &icon, const QString &title,
                           const QString &subtitle, std::function<void()> action, QWidget *parent)
    : RowButton(parent)
    , m_subtitle(roleLabel(subtitle, "subtitle", this))
{
    setObjectName(QStringLiteral("settings-tile-") + key);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 10, 6, 10);
    line->setSpacing(14);
    auto *leading = new QLabel(this);
    leading->setPixmap(materialPixmap(icon, Theme::palette().primary, 24));
    line->addWidget(leading, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *heading = roleLabel(title, "strong", this);
    heading->setWordWrap(true);
    texts->addWidget(heading);
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_subtitle);
    line->addLayout(texts, 1);
    auto *chevron = new QLabel(this);
    chevron->setPixmap(
        materialPixmap(QStringLiteral("chevron_right"), Theme::palette().onSurfaceVariant, 22));
    line->addWidget(chevron);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void SettingsTile::setSubtitle(const QString &subtitle)
{
    if (subtitle == m_subtitle->text())
        return;
    m_subtitle->setText(subtitle);
    setAccessibleDescription(subtitle);
}

QString SettingsTile::subtitle() const
{
    return m_subtitle->text();
}

SettingsSection::SettingsSection(const QString &title, QWidget *parent)
    : InfoCard(16, parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_column->addWidget(roleLabel(title, "section", this));
}

SettingsTile *SettingsSection::addTile(SettingsTile *tile)
{
    tile->setParent(this);
    m_column->addWidget(tile);
    return tile;
}

} // namespace kalinor
