#pragma once

#include "domain/enumerations.h"

#include <QColor>
#include <QLabel>

namespace kalinor {

// A compact rounded label: a time, a price, a due label, a status.
class Chip : public QLabel
{
    Q_OBJECT

public:
    enum class Tone { neutral, primary, success, warning, muted };
    explicit Chip(const QString &text, Tone tone = Tone::neutral, QWidget *parent = nullptr);
    void setTone(Tone tone);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
};

// The status of a student as a chip: "активен", "пауза", "архив".
class StatusPill : public Chip
{
    Q_OBJECT

public:
    explicit StatusPill(StudentStatus status, QWidget *parent = nullptr);
};

} // namespace kalinor
