#pragma once

#include <QtGlobal>

class QWidget;

namespace kalinor {

struct StudentProfileData;

// The profile's five figures, each a card 180 wide with an icon, the value in bold and a small
// label, 10 apart, wrapping onto more rows: the balance ("долг", "нет долга" or "предоплата"),
// the lessons ("занятий"), the completed ones ("проведено"), the default price ("ставка") and
// the lessons left in packages ("в абонементах").
// Object names: the cards "profile-metric-<balance|lessons|completed|price|packages>", their
// values "<card>-value" and labels "<card>-label".
QWidget *profileMetrics(qint64 balance, qint64 defaultPrice, const StudentProfileData &data,
                        QWidget *parent);

} // namespace kalinor
