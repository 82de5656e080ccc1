#pragma once

#include "domain/errors.h"
#include "snack_bar.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <utility>

namespace kalinor {

// Lets a dialog run to its end and shows an error that escapes it as a snack over `anchor`
// (usually the window, which outlives the page that opened the dialog).
template<typename Result>
QCoro::Task<> showingErrors(QPointer<QWidget> anchor, QCoro::Task<Result> dialog)
{
    try {
        co_await std::move(dialog);
    } catch (const Error &error) {
        if (anchor)
            SnackBar::show(anchor, error.message());
    }
}

} // namespace kalinor
