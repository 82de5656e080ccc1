#pragma once

#include "finance_row.h"
#include "ui/kit/lazy_column.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace kalinor {

class TutorWorkspace;
struct Expense;
struct Payment;

// A list of the finance page (payments or expenses): one FinanceRow per record, 10 apart, of
// which only those near the view are built (a LazyColumn), so a year of a busy practice costs
// what one screen of it costs. A new list of records updates the built rows in place; the row
// with the keyboard focus keeps it.
class FinanceList : public QWidget, private LazyColumnSource
{
    Q_OBJECT

public:
    // `prefix` names the rows ("payment" gives "payment-row-<id>", "payment-edit-<id>", …);
    // `editName` and `archiveName` are the row buttons' names.
    FinanceList(QString prefix, QString editName, QString archiveName, QWidget *parent = nullptr);

    // Shows the records of `ids`, the texts of the record at an index given by `texts`.
    void showRecords(const QStringList &ids, std::function<FinanceRow::Texts(qsizetype)> texts);
    // The control the keyboard reaches just before the first row; it takes the focus when the
    // focused row's record goes and no row is left.
    void setTabPredecessor(QWidget *before);
    LazyColumn *column() const { return m_column; }

Q_SIGNALS:
    void editClicked(const QString &id);
    void archiveClicked(const QString &id);

private:
    QWidget *createRow() override;
    void bindRow(QWidget *row, qsizetype index) override;
    void unbindRow(QWidget *row) override;

    QString m_prefix;
    QString m_editName;
    QString m_archiveName;
    QStringList m_ids;
    std::function<FinanceRow::Texts(qsizetype)> m_texts;
    LazyColumn *m_column;
};

// What a payment row shows: the card icon (robokassa) or a note (manual), the student, purpose ·
// payer · provider, the provider's payment id, the amount and the date.
FinanceRow::Texts paymentRowTexts(const Payment &payment, const TutorWorkspace &workspace);
// What an expense row shows: the category, the comment, the amount and the date.
FinanceRow::Texts expenseRowTexts(const Expense &expense);

} // namespace kalinor
