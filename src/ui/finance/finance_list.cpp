/*
 * Feeds finance records to a LazyColumn. showRecords stores the ids and a text function and passes
 * the ids on as keys. LazyColumn then calls the three LazyColumnSource overrides to make rows,
 * fill them with a record's names and texts, and clear them when released. Each row's edit and
 * archive clicks come out as the list's own signals with the record id.
 */
#include "finance_list.h"

#include "domain/formatters.h"
#include "domain/tutor_workspace.h"
#include "finance_selection.h"
#include "ui/kit/info_card.h"

#include <QVBoxLayout>

namespace kalinor {

FinanceList::FinanceList(QString prefix, QString editName, QString archiveName, QWidget *parent)
    : QWidget(parent)
    , m_prefix(std::move(prefix))
    , m_editName(std::move(editName))
    , m_archiveName(std::move(archiveName))
    , m_column(new LazyColumn(*this, InfoCard::spacingFor(10), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_column);
    layout->addStretch(1); // room left over while a change settles goes below the list
}

void FinanceList::showRecords(const QStringList &ids,
                              std::function<FinanceRow::Texts(qsizetype)> texts)
{
    // Ids and texts are stored before setKeys, because bindRow reads both by index.
    m_ids = ids;
    m_texts = std::move(texts);
    m_column->setKeys(ids);
}

void FinanceList::setTabPredecessor(QWidget *before)
{
    m_column->setTabPredecessor(before);
    m_column->setFocusFallback(before);
}

QWidget *FinanceList::createRow()
{
    auto *row = new FinanceRow(m_editName, m_archiveName);
    connect(row, &FinanceRow::editClicked, this, &FinanceList::editClicked);
    connect(row, &FinanceRow::archiveClicked, this, &FinanceList::archiveClicked);
    return row;
}

void FinanceList::bindRow(QWidget *row, qsizetype index)
{
    auto *financeRow = static_cast<FinanceRow *>(row);
    // Names are reset only when the row gets another record; rebinding the same id just refreshes
    // its texts.
    if (financeRow->recordId() != m_ids[index])
        financeRow->setNames(m_prefix, m_ids[index]);
    financeRow->setTexts(m_texts(index));
}

void FinanceList::unbindRow(QWidget *row)
{
    // An empty id clears the names of a row that no longer shows a record.
    static_cast<FinanceRow *>(row)->setNames(m_prefix, {});
}

FinanceRow::Texts paymentRowTexts(const Payment &payment, const TutorWorkspace &workspace)
{
    const QString dot = QStringLiteral(" · ");
    return {payment.provider == PaymentProvider::robokassa ? QStringLiteral("credit_card")
                                                           : QStringLiteral("sticky_note_2"),
            studentNameOf(workspace, payment.studentId),
            label(payment.purpose) + dot + label(payment.payerType) + dot + label(payment.provider),
            payment.providerPaymentId.value_or(QString()),
            money(payment.amount),
            shortDate(payment.paidAt)};
}

FinanceRow::Texts expenseRowTexts(const Expense &expense)
{
    // The fourth text, the provider's payment id for payments, stays empty for an expense.
    return {QStringLiteral("receipt"), expense.category,          expense.comment, {},
            money(expense.amount),     shortDate(expense.spentAt)};
}

} // namespace kalinor
