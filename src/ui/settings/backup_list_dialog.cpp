/*
 * Shows backup files as a scrollable list and yields the path the user clicks. The list is a
 * LazyColumn whose row source is the dialog itself. createRow makes a BackupRow, bindRow attaches
 * a path to it and unbindRow detaches it. Arrow keys in a row call back into the dialog, which
 * focuses and scrolls to the neighbour. A click records the path and accepts, and awaitChoice
 * reads it as the dialog closes.
 */
#include "backup_list_dialog.h"

#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialog_run.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/row_button.h"
#include "ui/kit/theme.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace kalinor {

namespace {

constexpr int listWidth = 400;
constexpr int listHeight = 350;
constexpr int rowHeight = 60;
constexpr int rowSpacing = 2;

// One backup file of the list: the restore icon, the file name, when it was changed and how big
// it is. Up and Down ask for the neighbouring row.
class BackupRow : public RowButton
{
public:
    // `step` is the dialog's move, called with this row and +1 or -1.
    BackupRow(std::function<void(BackupRow *, int)> step, QWidget *parent = nullptr)
        : RowButton(parent)
        , m_name(new ElidedLabel({}, this))
        , m_details(roleLabel({}, "muted", this))
        , m_step(std::move(step))
    {
        setFixedHeight(rowHeight);
        // Long generated names end in "…" rather than being cut: the full name is the tooltip.
        m_name->setProperty("role", QStringLiteral("strong"));
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(12, 8, 12, 8);
        line->setSpacing(14);
        auto *icon = new QLabel(this);
        icon->setPixmap(materialPixmap(QStringLiteral("restore"), Theme::palette().primary, 24));
        line->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(m_name);
        texts->addWidget(m_details);
        line->addLayout(texts, 1);
    }

    // Everything shown or announced comes from the path at binding time. The details are computed
    // once here and are not refreshed while the dialog stays open.
    void showFile(const QString &path)
    {
        const QFileInfo file(path);
        const QString details = backupFileDetails(file);
        m_path = path;
        setObjectName(QStringLiteral("backup-row-") + file.fileName());
        setAccessibleName(file.fileName());
        setAccessibleDescription(details);
        m_name->setFullText(file.fileName());
        m_details->setText(details);
    }

    // The cleared path is what makes a click on an unbound row do nothing, as createRow checks.
    void forgetFile()
    {
        m_path.clear();
        setObjectName({});
        setAccessibleName({});
    }

    const QString &path() const { return m_path; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            // Up and Down are consumed here and never reach RowButton.
            m_step(this, event->key() == Qt::Key_Down ? 1 : -1);
            return;
        }
        RowButton::keyPressEvent(event);
    }

private:
    ElidedLabel *m_name;
    QLabel *m_details;
    std::function<void(BackupRow *, int)> m_step;
    QString m_path;
};

class BackupListDialog : public DialogFrame, private LazyColumnSource
{
public:
    BackupListDialog(QStringList paths, QWidget *parent)
        : DialogFrame(QStringLiteral("Выберите бэкап для восстановления"), listWidth, parent)
        , m_paths(std::move(paths))
        , m_scroll(new QScrollArea(this))
        , m_column(new LazyColumn(*this, rowSpacing))
    {
        setObjectName(QStringLiteral("backup-list-dialog"));
        m_scroll->setObjectName(QStringLiteral("backup-list"));
        m_scroll->setAccessibleName(QStringLiteral("Резервные копии"));
        m_scroll->setWidgetResizable(true);
        m_scroll->setFocusPolicy(Qt::NoFocus);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setMaximumWidth(listWidth);
        const qsizetype count = m_paths.size();
        // The height covers all rows with spacing between them, capped at 350. For example, 3
        // files give 3·62−2 = 184, 6 files give 370 and are capped to 350, and 0 files give −2,
        // which is raised to 0.
        const qsizetype wanted = count * (rowHeight + rowSpacing) - rowSpacing;
        m_scroll->setFixedHeight(
            int(std::min<qsizetype>(std::max<qsizetype>(wanted, 0), listHeight)));
        auto *holder = new QWidget;
        auto *rows = new QVBoxLayout(holder);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->addWidget(m_column);
        // The stretch keeps the column at the top when it is shorter than the resizable scroll
        // area.
        rows->addStretch(1);
        m_scroll->setWidget(holder);
        body()->addWidget(m_scroll);

        QPushButton *cancel = textButton(QStringLiteral("Отмена"), {}, this);
        cancel->setObjectName(QStringLiteral("backup-list-cancel"));
        footer()->addStretch(1);
        footer()->addWidget(cancel);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

        // Keys are the paths themselves: one row per file.
        m_column->setKeys(m_paths);
        m_column->setFocusFallback(cancel);
    }

    const QString &chosen() const { return m_chosen; }

private:
    QWidget *createRow() override
    {
        auto *row = new BackupRow([this](BackupRow *from, int step) { move(from, step); });
        connect(row, &QAbstractButton::clicked, this, [this, row] {
            if (row->path().isEmpty())
                return;
            // The path is stored before accept, so the accepted handler in awaitChoice can read
            // it.
            m_chosen = row->path();
            accept();
        });
        return row;
    }

    void bindRow(QWidget *row, qsizetype index) override
    {
        // The column's keys are m_paths, so `index` indexes m_paths directly.
        static_cast<BackupRow *>(row)->showFile(m_paths[index]);
    }

    void unbindRow(QWidget *row) override { static_cast<BackupRow *>(row)->forgetFile(); }

    // Puts the focus on the row `step` away from `from`; the rows just beyond the view are
    // built, so the next one is there to take it before the list scrolls to it.
    void move(BackupRow *from, int step)
    {
        // The row's index is found from its path, then stepped. A step past either end does
        // nothing; for example, Up on the first row gives −1.
        const qsizetype index = m_paths.indexOf(from->path()) + step;
        if (index < 0 || index >= m_paths.size())
            return;
        // When the column gives no row for that path, the key press is ignored.
        QWidget *row = m_column->rowOf(m_paths[index]);
        if (!row)
            return;
        row->setFocus(Qt::TabFocusReason);
        // With zero margins the list scrolls only as far as needed to show the whole row.
        m_scroll->ensureWidgetVisible(row, 0, 0);
    }

    QStringList m_paths;
    QScrollArea *m_scroll;
    LazyColumn *m_column;
    QString m_chosen;
};

QCoro::Task<std::optional<QString>> awaitChoice(BackupListDialog *dialog)
{
    QString chosen;
    // The choice is read as the dialog closes: runDialog deletes it afterwards.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog, &chosen] { chosen = dialog->chosen(); });
    const int result = co_await runDialog(dialog);
    // An accept without a chosen path still yields none.
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen;
}

} // namespace

QString backupFileDetails(const QFileInfo &file)
{
    // The text reads "Изменен: dd.MM.yyyy HH:mm · N KB" in local time. Size is bytes over 1024
    // with one decimal, so 1536 bytes gives "1.5 KB" and 100 bytes gives "0.1 KB".
    const QString changed =
        file.lastModified().toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    const QString size = QString::number(double(file.size()) / 1024.0, 'f', 1);
    return QStringLiteral("Изменен: ") + changed + QStringLiteral(" · ") + size
        + QStringLiteral(" KB");
}

QCoro::Task<std::optional<QString>> chooseBackupFile(QWidget *parent, QStringList paths)
{
    // The dialog is handed to awaitChoice, whose runDialog deletes it when it closes.
    return awaitChoice(new BackupListDialog(std::move(paths), parent));
}

} // namespace kalinor
