/*
 * Opens a dialog for changing the lessons of one series in bulk. The tutor picks weekly slots, may
 * retype their times, and sets one duration and one topic for the chosen lessons. SeriesUpdateForm
 * reads the series' lessons and slots from the workspace once, then builds slot chips and a lazily
 * built lesson list. It keeps the choice as a set plus a list in choice order, and both slot chips
 * and row check boxes change it through setChosen before refreshing the rows and the save button.
 * Saving builds one BulkLessonSeriesUpdate, hands it to the caller's updateSeries, and closes only
 * when that succeeds and every notification was updated.
 */
#include "lesson_series_update_dialog.h"

#include "domain/errors.h"
#include "domain/formatters.h"
#include "domain/lesson_series_service.h"
#include "lesson_actions.h"
#include "ui/kit/buttons.h"
#include "ui/kit/check_box.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/filter_chip.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kalinor {

namespace {

// Upper bound of the dialog's fixed width.
constexpr int maxWidth = 920;
constexpr int maxHeight = 700;
constexpr int inset = 20; // the least room left around the dialog in its window

// Why a lesson may not be changed with the others, as the tutor reads it; empty when it may.
QString protectionLabel(const Lesson &lesson, const TutorWorkspace &workspace, const QDateTime &now)
{
    // The paid amount is looked up once and serves both to decide the protection and to show the
    // sum in the label.
    const qint64 paid = workspace.lessonPaidAmount(lesson.id);
    switch (lessonProtection(lesson.startsAt, lesson.status, lesson.paymentStatus, paid, now)) {
    case LessonProtection::none:
        return {};
    case LessonProtection::started:
        return QStringLiteral("Защищено: прошло");
    case LessonProtection::completed:
        return QStringLiteral("Защищено: проведено");
    case LessonProtection::paid:
        return QStringLiteral("Защищено: есть оплата ") + money(paid);
    case LessonProtection::notUnpaid:
        return QStringLiteral("Защищено: оплачено");
    }
    // Reached only for a value outside the listed cases.
    return {};
}

// One lesson of the series as the list shows it.
struct LessonEntry
{
    Lesson lesson;
    QString protection; // empty when the lesson may be changed
    QString title;
    QString subtitle;
};

LessonEntry lessonEntry(const Lesson &lesson, const TutorWorkspace &workspace, const QDateTime &now)
{
    // The subtitle is left empty here and filled in below.
    LessonEntry entry {lesson,
                       protectionLabel(lesson, workspace, now),
                       dateText(lesson.startsAt.date()) + QStringLiteral(" · ")
                           + lessonTime(lesson.startsAt),
                       {}};
    // A protection reason wins over the status, so a protected canceled lesson shows its
    // protection; canceled and moved lessons are labeled as not chosen, matching what selectSlot
    // does with them.
    if (!entry.protection.isEmpty())
        entry.subtitle = entry.protection;
    else if (lesson.status == LessonStatus::canceled)
        entry.subtitle = QStringLiteral("Отменено — не выбрано");
    else if (lesson.status == LessonStatus::moved)
        entry.subtitle = QStringLiteral("Перенесено — не выбрано");
    else
        entry.subtitle = QStringLiteral("Можно изменить");
    return entry;
}

// A rounded box with a thin outline, tinted while `highlighted`.
class OutlinedBox : public QWidget
{
public:
    explicit OutlinedBox(int radius, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_radius(radius)
    { }

    // Repaints at once, so the tint follows the chip's state.
    void setHighlighted(bool highlighted)
    {
        m_highlighted = highlighted;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette &theme = Theme::palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_highlighted ? theme.primary : theme.outline, 1));
        // The tint is the primary color at 10% opacity.
        painter.setBrush(m_highlighted ? withAlpha(theme.primary, 0.10) : QColor(Qt::transparent));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    int m_radius;
    bool m_highlighted = false;
};

// One row of the lesson list: the check box, the date and time over the reason, the price.
class LessonRow : public QWidget
{
public:
    // The ticked callback gets the id of the lesson bound at click time, so a reused row reports
    // its current lesson.
    explicit LessonRow(std::function<void(const QString &, bool)> ticked)
        : m_check(new CheckBox({}, this))
        , m_title(new QLabel(this))
        , m_subtitle(new QLabel(this))
        , m_price(new QLabel(this))
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 16, 6);
        row->setSpacing(8);
        row->addWidget(m_check);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title->setProperty("role", QStringLiteral("strong"));
        texts->addWidget(m_title);
        m_subtitle->setProperty("role", QStringLiteral("caption"));
        texts->addWidget(m_subtitle);
        row->addLayout(texts, 1);
        m_price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(m_price);
        connect(m_check, &CheckBox::clicked, this,
                [this, ticked = std::move(ticked)](bool on) { ticked(m_lessonId, on); });
    }

    void showEntry(const LessonEntry &entry, bool chosen, bool first)
    {
        m_lessonId = entry.lesson.id;
        // Names follow the lesson id: a lesson with id 7 gives "series-lesson-7" and
        // "series-lesson-7-check".
        setObjectName(QStringLiteral("series-lesson-") + m_lessonId);
        m_check->setObjectName(objectName() + QStringLiteral("-check"));
        m_check->setAccessibleName(entry.title + QStringLiteral(", ") + entry.subtitle);
        m_check->setChecked(chosen);
        // A protected lesson's box cannot be ticked, though its chosen state is still shown.
        m_check->setEnabled(entry.protection.isEmpty());
        m_title->setText(entry.title);
        m_subtitle->setText(entry.subtitle);
        m_price->setText(money(entry.lesson.price));
        // Remembered for paintEvent, which skips the divider on the first row.
        m_first = first;
    }

    void clear()
    {
        // Drops the lesson id and the names, so an unbound row can no longer be found by them.
        m_lessonId.clear();
        setObjectName({});
        m_check->setObjectName({});
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_first)
            return;
        // Every row but the first draws a 1-pixel line at its top, separating it from the row
        // above.
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), withAlpha(Theme::palette().onSurface, 0.10));
    }

private:
    CheckBox *m_check;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_price;
    QString m_lessonId;
    bool m_first = false;
};

// The weekly slots of a series to choose, the duration and topic for the chosen lessons and
// every lesson of the series. It hands one bulk change to its caller.
class SeriesUpdateForm : public DialogFrame, private LazyColumnSource
{
public:
    // Builds in a fixed order. collectSeries comes first, because the slot controls and the list
    // keys depend on it. Then come the fields, the body swap and the footer, and last the column's
    // keys, once the list is in place.
    SeriesUpdateForm(LessonSeriesUpdateInputs inputs, QWidget *parent)
        : DialogFrame(QStringLiteral("Изменить будущие занятия серии"), maxWidth, parent,
                      QStringLiteral("Выберите нужные дни. История, проведённые и оплаченные "
                                     "занятия защищены."))
        , m_inputs(std::move(inputs))
        , m_duration(new TextField(QStringLiteral("Длительность"), {}, QStringLiteral("мин"), this))
        , m_topic(new TextField(QStringLiteral("Тема"), {}, {}, this))
        , m_column(new LazyColumn(*this, 0))
        , m_error(refusalLabel(QStringLiteral("series-update-error"), this))
        , m_cancel(textButton(QStringLiteral("Отмена"), {}, this))
        , m_save(filledButton({}, {}, this))
    {
        setObjectName(QStringLiteral("series-update-dialog"));
        const QWidget *window = parent ? parent->window() : nullptr;
        if (window) {
            // The width is the window's width minus 20 on each side, kept between 280 and 920: a
            // 1000-pixel window gives 920, a 600-pixel one gives 560.
            setFixedWidth(std::clamp(window->width() - 2 * inset, 280, maxWidth));
            limitHeight(std::max(2 * inset, window->height() - maxHeight));
        }
        collectSeries();

        auto *fields = new QWidget(this);
        auto *fieldColumn = new QVBoxLayout(fields);
        fieldColumn->setContentsMargins(0, 0, 0, 0);
        fieldColumn->setSpacing(12);
        QList<QWidget *> chain;
        auto *slots = new FlowRow(8, 8, fields);
        for (const LessonSeriesSlot &slot : std::as_const(m_slots)) {
            slots->addWidget(slotControl(slot));
            // Each slot adds its chip and then its time edit to the tab chain, which continues
            // with duration, topic, cancel and save.
            chain.append({m_chips.back(), m_slotTimes.value(slot.id)->edit()});
        }
        fieldColumn->addWidget(slots);

        m_duration->edit()->setObjectName(QStringLiteral("update-series-duration"));
        m_duration->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        m_duration->setText(QString::number(m_inputs.lesson.durationMinutes));
        m_topic->edit()->setObjectName(QStringLiteral("update-series-topic"));
        m_topic->setText(m_inputs.lesson.topic);
        auto *values = new QHBoxLayout;
        values->setSpacing(12);
        values->addWidget(m_duration, 1, Qt::AlignTop);
        values->addWidget(m_topic, 2, Qt::AlignTop);
        fieldColumn->addLayout(values);
        chain.append({m_duration->edit(), m_topic->edit(), m_cancel, m_save});
        // setTabOrder links each neighboring pair in turn to form the chain.
        for (qsizetype i = 0; i + 1 < chain.size(); ++i)
            setTabOrder(chain[i], chain[i + 1]);

        replaceBody({fields, lessonList(), m_error});

        m_cancel->setObjectName(QStringLiteral("series-update-cancel"));
        m_cancel->setAutoDefault(false);
        m_save->setObjectName(QStringLiteral("series-update-save"));
        m_save->setAutoDefault(false);
        footer()->addWidget(m_cancel);
        footer()->addWidget(m_save);
        connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(m_save, &QPushButton::clicked, this, [this] { save(); });

        // Tab moves from the topic into the lesson rows; the topic is also set as the column's
        // focus fallback.
        m_column->setTabPredecessor(m_topic->edit());
        m_column->setFocusFallback(m_topic->edit());
        m_column->setKeys(m_keys);
        // Starts with nothing chosen, so save reads "Изменить 0 занятий" and is disabled.
        refreshButtons();
    }

private:
    void collectSeries()
    {
        const TutorWorkspace &workspace = *m_inputs.workspace;
        // Dereferenced without a check, because showLessonSeriesUpdateDialog refuses a lesson
        // without a series before the form is built.
        const QString &seriesId = *m_inputs.lesson.seriesId;
        // Without a clock, the system clock decides which lessons have already started.
        const QDateTime now = m_inputs.clock ? m_inputs.clock->now() : systemClock()->now();
        QList<Lesson> lessons;
        for (const Lesson &lesson : workspace.lessons()) {
            if (lesson.seriesId == seriesId)
                lessons.append(lesson);
        }
        // Local dates and times order the lessons as their moments do, and cost far less.
        std::stable_sort(lessons.begin(), lessons.end(), [](const Lesson &a, const Lesson &b) {
            const QDate dayA = a.startsAt.date();
            const QDate dayB = b.startsAt.date();
            return dayA != dayB ? dayA < dayB : a.startsAt.time() < b.startsAt.time();
        });
        // m_entries and m_keys are filled in the same order, so a list index names the same lesson
        // in both.
        for (const Lesson &lesson : std::as_const(lessons)) {
            m_entries.append(lessonEntry(lesson, workspace, now));
            m_keys.append(lesson.id);
        }
        for (const LessonSeriesSlot &slot : workspace.lessonSeriesSlots()) {
            if (slot.seriesId == seriesId)
                m_slots.append(slot);
        }
        // Slots go by weekday, then minute of day, so the chips read through the week.
        std::stable_sort(m_slots.begin(), m_slots.end(),
                         [](const LessonSeriesSlot &a, const LessonSeriesSlot &b) {
                             return std::pair(a.weekday, a.minuteOfDay)
                                 < std::pair(b.weekday, b.minuteOfDay);
                         });
    }

    QWidget *slotControl(const LessonSeriesSlot &slot)
    {
        auto *box = new OutlinedBox(12);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(8);
        // Object names use the weekday number: weekday 3 gives "update-weekday-3" and
        // "update-weekday-3-time".
        const QString key = QStringLiteral("update-weekday-") + QString::number(slot.weekday);
        QPushButton *chip = filterChip(shortWeekdayName(slot.weekday), box);
        chip->setObjectName(key);
        row->addWidget(chip, 0, Qt::AlignVCenter);
        auto *time = new TextField(QStringLiteral("Время"), {}, {}, box);
        time->edit()->setObjectName(key + QStringLiteral("-time"));
        // Every slot has a field "Время": the day tells them apart to a screen reader.
        time->edit()->setAccessibleName(QStringLiteral("Время для ")
                                        + shortWeekdayName(slot.weekday));
        // minuteOfDay 570 gives hour 9 and minute 30, shown as 09:30.
        time->setText(
            QTime(slot.minuteOfDay / 60, slot.minuteOfDay % 60).toString(QStringLiteral("HH:mm")));
        time->setFixedWidth(92);
        // The time stays disabled until its chip is switched on, and is disabled again when the
        // chip is switched off.
        time->setEnabled(false);
        row->addWidget(time);
        m_chips.append(chip);
        m_slotTimes.insert(slot.id, time);
        const QString slotId = slot.id;
        // A chip toggles the whole slot: on chooses its eligible lessons, off clears every lesson
        // of the slot, including ones ticked by hand.
        connect(chip, &QPushButton::clicked, this, [this, slotId, box, time](bool on) {
            if (on)
                selectSlot(slotId);
            else
                clearSlot(slotId);
            box->setHighlighted(on);
            time->setEnabled(on);
        });
        return box;
    }

    // Puts the fields, the lesson list and the error in the place of the frame's scrolling
    // body: the fields keep the height they need, the list takes the rest and scrolls by itself.
    void replaceBody(const QList<QWidget *> &widgets)
    {
        auto *frame = static_cast<QBoxLayout *>(layout());
        QWidget *bodyArea = body()->parentWidget();
        // Walks up from the frame's body to the scroll area around it, then hides that area
        // without stretch; the widgets go in right after it in the given order, and only the list
        // box stretches.
        while (bodyArea && !qobject_cast<QScrollArea *>(bodyArea))
            bodyArea = bodyArea->parentWidget();
        bodyArea->hide();
        int index = frame->indexOf(bodyArea);
        frame->setStretch(index, 0);
        for (QWidget *widget : widgets)
            frame->insertWidget(++index, widget, widget == m_listBox ? 1 : 0);
    }

    void showEvent(QShowEvent *event) override
    {
        DialogFrame::showEvent(event);
        // The frame starts in its body's first field; the fields stand outside it.
        if (!m_chips.isEmpty() && !isAncestorOf(QApplication::focusWidget()))
            m_chips.front()->setFocus(Qt::TabFocusReason);
    }

    QWidget *lessonList()
    {
        auto *box = new OutlinedBox(16);
        // The minimum height keeps a few rows visible when the dialog is short.
        box->setMinimumHeight(160);
        m_listBox = box;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(1, 1, 1, 1);
        auto *scroll = new QScrollArea(box);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *holder = new QWidget;
        auto *rows = new QVBoxLayout(holder);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->addWidget(m_column);
        // The stretch under the column keeps a short list at the top.
        rows->addStretch(1);
        scroll->setWidget(holder);
        column->addWidget(scroll);
        return box;
    }

    // Chooses every lesson of the slot that may be changed and is still to take place as
    // planned; the others of the slot are left out.
    void selectSlot(const QString &slotId)
    {
        for (const LessonEntry &entry : std::as_const(m_entries)) {
            const Lesson &lesson = entry.lesson;
            if (lesson.seriesSlotId != slotId)
                continue;
            // Protected, canceled and moved lessons of the slot are unchosen, even if they were
            // ticked by hand before.
            const bool eligible = entry.protection.isEmpty()
                && lesson.status != LessonStatus::canceled && lesson.status != LessonStatus::moved;
            setChosen(lesson.id, eligible);
        }
        refreshChoice();
    }

    void clearSlot(const QString &slotId)
    {
        for (const LessonEntry &entry : std::as_const(m_entries)) {
            if (entry.lesson.seriesSlotId == slotId)
                setChosen(entry.lesson.id, false);
        }
        refreshChoice();
    }

    void setChosen(const QString &lessonId, bool chosen)
    {
        // The set and the order list change together: choosing an id twice adds nothing, and an id
        // leaves the list only if the set held it.
        if (chosen && !m_chosen.contains(lessonId)) {
            m_chosen.insert(lessonId);
            m_chosenOrder.append(lessonId);
        } else if (!chosen && m_chosen.remove(lessonId)) {
            m_chosenOrder.removeOne(lessonId);
        }
    }

    void refreshChoice()
    {
        m_column->setKeys(m_keys); // the built rows show the choice again
        refreshButtons();
    }

    void refreshButtons()
    {
        // The label follows the count: 1 gives "Изменить 1 занятие" and 5 gives "Изменить 5
        // занятий".
        const qint64 count = m_chosen.size();
        m_save->setText(QStringLiteral("Изменить ") + QString::number(count) + QLatin1Char(' ')
                        + lessonCountNoun(count));
        // Both buttons are off while a save runs, and save also needs at least one chosen lesson.
        m_save->setEnabled(!m_saving && count > 0);
        m_cancel->setEnabled(!m_saving);
    }

    void showError(const QString &text) { showRefusal(m_error, text); }

    void save()
    {
        bool ok = false;
        // Accepts whole minutes only: " 45 " gives 45, while "0", "-5", "1.5" or empty text are
        // refused before anything is sent.
        const qint64 duration = m_duration->text().trimmed().toLongLong(&ok);
        if (!ok || duration < 1) {
            showError(QStringLiteral("Проверьте длительность"));
            return;
        }
        QHash<QString, LessonSeriesSlot> slotsById;
        for (const LessonSeriesSlot &slot : std::as_const(m_slots))
            slotsById.insert(slot.id, slot);
        // The ids go in choice order, while the updates below go in start order.
        BulkLessonSeriesUpdate update {*m_inputs.lesson.seriesId, m_chosenOrder, {}};
        for (const LessonEntry &entry : std::as_const(m_entries)) {
            const Lesson &lesson = entry.lesson;
            if (!m_chosen.contains(lesson.id))
                continue;
            // A lesson keeps its day; only its slot's time of day can change.
            QTime time = lesson.startsAt.time();
            // A lesson whose slot is not among m_slots keeps its own time.
            if (lesson.seriesSlotId && slotsById.contains(*lesson.seriesSlotId)) {
                const LessonSeriesSlot &slot = slotsById[*lesson.seriesSlotId];
                const std::optional<QTime> typed =
                    parseTimeOfDay(m_slotTimes.value(slot.id)->text());
                // One unreadable slot time stops the whole save, and nothing is sent.
                if (!typed) {
                    showError(QStringLiteral("Проверьте время для ")
                              + shortWeekdayName(slot.weekday));
                    return;
                }
                time = *typed;
            }
            // Price, base price and discount are passed on unchanged; only start, duration and
            // topic come from the form.
            update.updates.append(
                {lesson.id, localDateTime(lesson.startsAt.date(), time), duration, m_topic->text(),
                 LessonPriceBreakdown {lesson.basePrice, lesson.price}, lesson.discount});
        }

        // The buttons are disabled and the old error cleared before the call.
        m_saving = true;
        showError({});
        refreshButtons();
        LessonSeriesMutationResult result;
        try {
            // A kalinor::Error from the caller shows its message and leaves the form open with the
            // buttons enabled; other exceptions pass through.
            result = m_inputs.updateSeries(update);
        } catch (const Error &error) {
            m_saving = false;
            refreshButtons();
            showError(error.message());
            return;
        }
        m_saving = false;
        refreshButtons();
        // The lessons are already changed at this point, so the dialog stays open only to report
        // how many notifications were not updated; Cancel then closes it.
        if (!result.failedNotificationLessonIds.isEmpty()) {
            showError(QStringLiteral("Занятия изменены, но ")
                      + QString::number(result.failedNotificationLessonIds.size())
                      + QStringLiteral(" уведомлений не обновлено"));
            return;
        }
        accept();
    }

    QWidget *createRow() override
    {
        // A tick by hand only updates the choice and the button; the row's own box already shows
        // the new state, so no rebind is needed.
        return new LessonRow([this](const QString &lessonId, bool on) {
            setChosen(lessonId, on);
            refreshButtons();
        });
    }

    void bindRow(QWidget *row, qsizetype index) override
    {
        const LessonEntry &entry = m_entries[index];
        // The ticked state comes from m_chosen, so rows rebuilt while scrolling keep the choice.
        static_cast<LessonRow *>(row)->showEntry(entry, m_chosen.contains(entry.lesson.id),
                                                 index == 0);
    }

    void unbindRow(QWidget *row) override { static_cast<LessonRow *>(row)->clear(); }

    LessonSeriesUpdateInputs m_inputs;
    QList<LessonEntry> m_entries; // the series' lessons by start
    QStringList m_keys; // their ids, same order
    QList<LessonSeriesSlot> m_slots; // by weekday, then time of day
    // Chips in slot order; the constructor reads the newest one when building the tab chain.
    QList<QPushButton *> m_chips;
    QHash<QString, TextField *> m_slotTimes; // by slot id
    // Ids of the chosen lessons, kept in step with m_chosenOrder by setChosen.
    QSet<QString> m_chosen;
    QList<QString> m_chosenOrder; // the chosen lessons in the order they were chosen
    // True only while the updateSeries call runs.
    bool m_saving = false;
    TextField *m_duration;
    TextField *m_topic;
    LazyColumn *m_column;
    QWidget *m_listBox = nullptr;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_save;
};

} // namespace

QCoro::Task<> showLessonSeriesUpdateDialog(QWidget *parent, LessonSeriesUpdateInputs inputs)
{
    // Refuses a lesson with no series id, or an empty one, before any dialog is built.
    if (!inputs.lesson.seriesId || inputs.lesson.seriesId->isEmpty())
        throw InvalidArgument(QStringLiteral("Занятие не входит в серию"));
    co_await runLessonDialog(new SeriesUpdateForm(std::move(inputs), parent));
}

QString lessonCountNoun(qint64 count)
{
    // Uses the last two digits of the absolute value. 11 to 14 always take the third form;
    // otherwise the last digit decides, so 21 gives "занятие", 22 gives "занятия", 112 gives
    // "занятий" and 0 gives "занятий".
    const qint64 lastTwo = (count < 0 ? -count : count) % 100;
    if (lastTwo >= 11 && lastTwo <= 14)
        return QStringLiteral("занятий");
    switch (lastTwo % 10) {
    case 1:
        return QStringLiteral("занятие");
    case 2:
    case 3:
    case 4:
        return QStringLiteral("занятия");
    default:
        return QStringLiteral("занятий");
    }
}

} // namespace kalinor
