#pragma once

#include "ui/kit/info_card.h"

class QLabel;
class QToolButton;

namespace kalinor {

class ElidedLabel;

// The card of one payment or expense in the finance lists, always of the same height: an icon,
// up to three lines of text at the left (each shortened with "…" when narrow; an empty line
// keeps its room), the amount in bold over the date at the right, and the edit and archive
// buttons. Rows are reused for other records: setTexts() changes only what differs.
class FinanceRow : public InfoCard
{
    Q_OBJECT

public:
    struct Texts
    {
        QString icon;
        QString title;
        QString detail;
        QString note;
        QString amount;
        QString date;
    };

    // `editName` and `archiveName` are the buttons' tooltips and accessible names.
    FinanceRow(const QString &editName, const QString &archiveName, QWidget *parent = nullptr);

    void setTexts(const Texts &texts);
    // Names the row and its parts by `prefix` ("payment", "expense") and the record's id, or
    // drops the names for an empty id.
    void setNames(const QString &prefix, const QString &id);
    const QString &recordId() const { return m_id; }

Q_SIGNALS:
    void editClicked(const QString &id);
    void archiveClicked(const QString &id);

private:
    QString m_id;
    QString m_iconName;
    QLabel *m_icon;
    ElidedLabel *m_title;
    ElidedLabel *m_detail;
    ElidedLabel *m_note;
    QLabel *m_amount;
    QLabel *m_date;
    QToolButton *m_edit;
    QToolButton *m_archive;
};

} // namespace kalinor
