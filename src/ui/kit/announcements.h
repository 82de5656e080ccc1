#pragma once

#include <QString>

class QWidget;

namespace kalinor {

// Has screen readers speak `text` now, on behalf of `source` (a snack bar, a field whose error
// appeared): the text becomes the source's accessible description and an alert is sent. An
// empty text only clears the description.
void announce(QWidget *source, const QString &text);

} // namespace kalinor
