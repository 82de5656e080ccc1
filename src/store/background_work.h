#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace kalinor {

// Runs `work` on a worker thread while the UI thread goes on; completes with its result, or
// rethrows the kalinor::Error it raised (anything else becomes an Error with a Russian message).
// `work` must read only what no other thread changes meanwhile (an immutable snapshot, copies).
QCoro::Task<QString> runInBackground(std::function<QString()> work);

// What pages are given to produce a report or document file: the shell passes runInBackground.
using ReportRunner = std::function<QCoro::Task<QString>(std::function<QString()>)>;

} // namespace kalinor
