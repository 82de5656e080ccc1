#pragma once

#include "ui/kit/page_frame.h"

#include <QList>
#include <QString>

namespace kalinor {

class FigureChip;

// A wrapping row of figure chips, each with an optional icon before its text. The chips are made
// once; showing new texts only changes the labels that differ.
// Object names: `prefix` followed by "-" and each chip's key.
class FigureChips : public FlowRow
{
    Q_OBJECT

public:
    struct Figure
    {
        const char *key;
        const char *icon; // empty for none
    };

    FigureChips(const QString &prefix, const QList<Figure> &figures, QWidget *parent = nullptr);

    // The chips' texts in the order of the figures.
    void setTexts(const QStringList &texts);

private:
    QList<FigureChip *> m_chips;
};

} // namespace kalinor
