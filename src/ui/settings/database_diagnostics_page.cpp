/*
 * Shows a report on the database as a page of cards. The page keeps a DiagnosticsRunner in Parts;
 * refresh starts Parts::check unless a run is under way. check puts a progress view in the body,
 * awaits the runner, then puts in the report view (summary, file, checks and counts cards with a
 * copy button) or an error card, restores the scroll place and emits finished. The first run is
 * queued from the constructor, so it starts once control returns to the event loop.
 */
#include "database_diagnostics_page.h"

#include "domain/errors.h"
#include "ui/app/loading_page.h"
#include "ui/app/page_place.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace kalinor {

namespace {

// How long the "Отчет скопирован" snack stays, 4 seconds.
constexpr int snackMs = 4000;
constexpr int cardGap = InfoCard::spacingFor(12);
// Diameter of the round icon in the summary card.
constexpr int roundIconSize = 40;
// Side of the square progress indicator.
constexpr int progressSize = 160;

// The tables the counts card shows, in its order, with their labels.
const std::pair<const char *, const char *> countedTables[] = {
    {"students", "Ученики"},
    {"lessons", "Занятия"},
    {"payments", "Оплаты"},
    {"lesson_packages", "Абонементы"},
    {"homeworks", "Домашние задания"},
    {"reminders", "Напоминания"},
    {"app_settings", "Настройки"},
    {"message_templates", "Шаблоны сообщений"},
};

// An icon of one colour on a round 12 % tint of it.
class RoundIcon : public QWidget
{
public:
    RoundIcon(QString icon, QColor color)
        : m_icon(std::move(icon))
        , m_color(std::move(color))
    {
        setFixedSize(roundIconSize, roundIconSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The 12 % tint fills the whole 40 × 40 circle.
        painter.setBrush(withAlpha(m_color, 0.12));
        painter.drawEllipse(rect());
        constexpr int glyph = 24;
        // The 24-pixel glyph is centred: (40 − 24) / 2 = 8 pixels from the top and the left.
        painter.drawPixmap((width() - glyph) / 2, (height() - glyph) / 2,
                           materialPixmap(m_icon, m_color, glyph));
    }

private:
    QString m_icon;
    QColor m_color;
};

QLabel *wrappedLabel(const QString &text, const char *role)
{
    QLabel *label = roleLabel(text, role);
    label->setWordWrap(true);
    return label;
}

// Wrapped text that does not widen the page when a word is longer than the line (a path).
QLabel *breakableLabel(const QString &text, const char *role)
{
    QLabel *label = wrappedLabel(text, role);
    // With an Ignored horizontal policy the label's width no longer sets a minimum, so the layout
    // can make it narrower than its longest word.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The path of the file: selectable with the mouse and, once Tab has reached it, the keyboard.
QLabel *pathLabel(const QString &path)
{
    QLabel *label = breakableLabel(path, nullptr);
    label->setObjectName(QStringLiteral("diagnostics-path"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // StrongFocus lets both Tab and a click give the label focus, which keyboard selection needs.
    label->setFocusPolicy(Qt::StrongFocus);
    label->setIndent(0); // a label with a border would otherwise indent its text
    // A screen reader reads the path itself as the name.
    label->setAccessibleName(path);
    // The ring of the focused controls, just around the text, which stays in line with the card.
    label->setStyleSheet(QStringLiteral("QLabel { border: 2px solid transparent; border-radius: "
                                        "4px; padding: 1px 2px; margin-left: -4px; }"
                                        "QLabel:focus { border-color: %1; }")
                             .arg(Theme::palette().primary.name()));
    return label;
}

QLabel *iconLabel(const QString &icon, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(materialPixmap(icon, color, size));
    // Fixed at the pixmap's size, so the layouts do not stretch the icon's cell.
    label->setFixedSize(size, size);
    return label;
}

// A card of one column, 8 apart, under a bold heading when one is given.
std::pair<InfoCard *, QVBoxLayout *> columnCard(const char *objectName, const QString &heading)
{
    auto *card = new InfoCard(16);
    card->setObjectName(QLatin1StringView(objectName));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // An empty heading adds no label, as in errorCard.
    if (!heading.isEmpty())
        column->addWidget(roleLabel(heading, "strong"));
    return {card, column};
}

QWidget *summaryCard(const DatabaseDiagnosticsReport &report)
{
    const ThemePalette &theme = Theme::palette();
    // One flag chooses the icon, its colour and the verdict: check, success colour and "Проблем не
    // найдено", or warning, warning colour and "Нужна проверка".
    const bool healthy = report.isHealthy();
    auto *card = new InfoCard(16);
    card->setObjectName(QStringLiteral("diagnostics-summary"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // Aligned to the top, so the icon stays beside the verdict when the texts wrap.
    row->addWidget(new RoundIcon(healthy ? QStringLiteral("check") : QStringLiteral("warning"),
                                 healthy ? theme.success : theme.warning),
                   0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *verdict = wrappedLabel(healthy ? QStringLiteral("Проблем не найдено")
                                           : QStringLiteral("Нужна проверка"),
                                   "strong");
    verdict->setObjectName(QStringLiteral("diagnostics-verdict"));
    texts->addWidget(verdict);
    texts->addWidget(wrappedLabel(QStringLiteral("Отчет помогает понять, где лежит база и все ли "
                                                 "нормально со связями данных."),
                                  "muted"));
    // Stretch 1 gives the texts all the width the icon leaves.
    row->addLayout(texts, 1);
    return card;
}

QWidget *fileCard(const DatabaseDiagnosticsReport &report)
{
    auto [card, column] = columnCard("diagnostics-file", QStringLiteral("Файл базы"));
    column->addWidget(pathLabel(report.databasePath));
    QLabel *size =
        roleLabel(QStringLiteral("Размер: ") + formatFileSize(report.fileSizeBytes), nullptr);
    size->setObjectName(QStringLiteral("diagnostics-size"));
    column->addWidget(size);
    column->addWidget(wrappedLabel(
        QStringLiteral("На Windows и Android используются разные локальные базы. Удаление "
                       "приложения на Android удаляет его локальные данные."),
        "muted"));
    return card;
}

QWidget *checksCard(const DatabaseDiagnosticsReport &report)
{
    const ThemePalette &theme = Theme::palette();
    auto [card, column] = columnCard("diagnostics-checks", QStringLiteral("Проверки"));
    // Rows are named by their index, "diagnostics-check-0", "diagnostics-check-1" and so on, and
    // carry the outcome in the dynamic property "passed".
    for (qsizetype i = 0; i < report.checks.size(); ++i) {
        const DatabaseDiagnosticCheck &check = report.checks[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("diagnostics-check-%1").arg(i));
        row->setProperty("passed", check.passed);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(12);
        line->addWidget(check.passed ? iconLabel(QStringLiteral("check_circle"), theme.success, 22)
                                     : iconLabel(QStringLiteral("error"), theme.error, 22),
                        0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(wrappedLabel(check.title, nullptr));
        // Details can hold long unbroken text such as a path, so they may be narrower than a word.
        QLabel *details = breakableLabel(check.details, "muted");
        details->setObjectName(QStringLiteral("diagnostics-check-details"));
        texts->addWidget(details);
        line->addLayout(texts, 1);
        column->addWidget(row);
    }
    return card;
}

QWidget *countsCard(const DatabaseDiagnosticsReport &report)
{
    auto [card, column] = columnCard("diagnostics-counts", QStringLiteral("Данные"));
    column->setSpacing(6);
    // The order of countedTables sets the order of the lines. Each table scans all of tableCounts,
    // and the last entry with its name wins; for example, with no "reminders" entry, "Напоминания"
    // shows 0.
    for (const auto &[table, label] : countedTables) {
        qint64 rows = 0;
        for (const auto &[counted, count] : report.tableCounts) {
            if (counted == QLatin1StringView(table))
                rows = count;
        }
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        QLabel *name = wrappedLabel(QString::fromUtf8(label), nullptr);
        line->addWidget(name, 1);
        QLabel *value = roleLabel(QString::number(rows), "strong");
        // For example "diagnostics-count-students".
        value->setObjectName(QStringLiteral("diagnostics-count-") + QLatin1StringView(table));
        // The label and the number are read together, such as "Ученики: 12".
        value->setAccessibleName(QString::fromUtf8(label) + QStringLiteral(": ")
                                 + QString::number(rows));
        line->addWidget(value);
        column->addLayout(line);
    }
    return card;
}

QWidget *errorCard(const QString &text)
{
    // No heading; the text alone says what failed.
    auto [card, column] = columnCard("diagnostics-error", {});
    QLabel *label = wrappedLabel(text, nullptr);
    label->setObjectName(QStringLiteral("diagnostics-error-text"));
    column->addWidget(label);
    return card;
}

// The progress indicator in the middle of the body while the check runs.
QWidget *progressView()
{
    auto *view = new QWidget;
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 24, 0, 24);
    auto *indicator = new LoadingPage;
    // The LoadingPage serves here as a fixed 160 × 160 indicator centred in the body.
    indicator->setObjectName(QStringLiteral("diagnostics-progress"));
    indicator->setAccessibleName(QStringLiteral("Проверяем базу"));
    indicator->setFixedSize(progressSize, progressSize);
    row->addWidget(indicator, 0, Qt::AlignCenter);
    return view;
}

// The report's cards and "Скопировать отчет", whose snack message shows over `page`.
QWidget *reportView(QWidget *page, const DatabaseDiagnosticsReport &report)
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(cardGap);
    column->addWidget(summaryCard(report));
    column->addWidget(fileCard(report));
    column->addWidget(checksCard(report));
    column->addWidget(countsCard(report));
    column->addSpacing(InfoCard::liftRoom); // the cards keep room for their lift; the button not
    QPushButton *copy =
        filledButton(QStringLiteral("Скопировать отчет"), QStringLiteral("content_copy"));
    copy->setObjectName(QStringLiteral("diagnostics-copy"));
    // The plain text is made once, when the view is built, so each copy gives this report; the
    // page is the context, so the connection ends with it.
    QObject::connect(copy, &QPushButton::clicked, page, [page, text = report.toPlainText()] {
        QGuiApplication::clipboard()->setText(text);
        SnackBar::show(page, QStringLiteral("Отчет скопирован"), snackMs);
    });
    column->addWidget(copy, 0, Qt::AlignLeft);
    return view;
}

} // namespace

// State of one page: the runner, the view in the body and whether a run is under way.
struct DatabaseDiagnosticsPage::Parts
{
    DiagnosticsRunner run;
    QWidget *content = nullptr; // the body's view now: progress, error or report
    // True from the start of check until its result is in place; refresh reads it.
    bool running = false;

    QCoro::Task<> check(DatabaseDiagnosticsPage *page);
};

QCoro::Task<> DatabaseDiagnosticsPage::Parts::check(DatabaseDiagnosticsPage *page)
{
    // The page can be deleted while the runner is awaited; the guard then turns null.
    QPointer<DatabaseDiagnosticsPage> self(page);
    // Set before the first await, so a refresh pressed during the run returns at once.
    running = true;
    // Where the user was: the report that comes back stands at the same place.
    const PagePlace place = PagePlace::of(page);
    // Even a report already shown gives way to the progress indicator while the run is awaited.
    replaceContent(content, progressView());
    std::optional<DatabaseDiagnosticsReport> report;
    QString failure;
    try {
        // The runner is called anew for each run and gives a new task.
        QCoro::Task<DatabaseDiagnosticsReport> checking = run();
        report = co_await std::move(checking);
    } catch (const Error &error) {
        failure = error.message();
    }
    if (!self)
        co_return; // the page was closed meanwhile
    // Cleared before the new view goes in, so a refresh from now on starts a new run.
    running = false;
    if (report) {
        replaceContent(content, reportView(page, *report));
    } else {
        // For example "Не удалось выполнить диагностику: " followed by the error's message.
        const QString text = QStringLiteral("Не удалось выполнить диагностику: ") + failure;
        replaceContent(content, errorCard(text));
        // The failure is announced because, unlike a report, it comes with no new focusable
        // content.
        announce(content, text);
    }
    // The place taken before the run is restored on the new content.
    place.restore(page, nullptr);
    // Emitted after either outcome, but never when the page was deleted during the run.
    Q_EMIT page->finished();
}

DatabaseDiagnosticsPage::DatabaseDiagnosticsPage(DiagnosticsRunner run, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("diagnostics-page"));
    m_parts->run = std::move(run);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The progress view is in place from the start, so the page shows the indicator before the
    // queued run begins.
    m_parts->content = progressView();
    column->addWidget(m_parts->content);

    QToolButton *refreshButton =
        iconButton(QStringLiteral("refresh"), QStringLiteral("Проверить снова"));
    refreshButton->setObjectName(QStringLiteral("diagnostics-refresh"));
    // A press during a run does nothing, because refresh checks running.
    connect(refreshButton, &QToolButton::clicked, this, &DatabaseDiagnosticsPage::refresh);

    auto *frame = new PageFrame(QStringLiteral("Диагностика базы"),
                                QStringLiteral("Файл, таблицы, связи и счетчики локальных данных."),
                                {refreshButton}, body);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    // The first run starts from the event loop, once whoever made the page can hear `finished`.
    QMetaObject::invokeMethod(this, &DatabaseDiagnosticsPage::refresh, Qt::QueuedConnection);
}

// Defined here, where Parts is a complete type, as std::unique_ptr needs in order to delete it.
DatabaseDiagnosticsPage::~DatabaseDiagnosticsPage() = default;

// Both the queued first run and the refresh button arrive here; the task of check is started and
// runs on by itself.
void DatabaseDiagnosticsPage::refresh()
{
    if (m_parts->running)
        return; // a run is under way: its result comes
    m_parts->check(this);
}

} // namespace kalinor
