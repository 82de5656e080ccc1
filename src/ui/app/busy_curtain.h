#pragma once

#include "ui/kit/dialog_frame.h"

namespace kalinor {

// Covers the window while all of its data are replaced or wiped: a small window-modal dialog
// without buttons that takes every click and key until it is finished, and the busy cursor
// meanwhile. Nothing closes it but finish(). Object name "busy-curtain".
class BusyCurtain : public DialogFrame
{
    Q_OBJECT

public:
    explicit BusyCurtain(QWidget *window);
    ~BusyCurtain() override;

    // Lets the window go and deletes the curtain.
    void finish();

public Q_SLOTS:
    void reject() override;
};

} // namespace kalinor
