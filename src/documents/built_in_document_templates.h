#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kalinor {

// A Word template the program ships: written into the templates folder under its file name
// when missing. The title is the name the library shows; the body is the document's text, one
// paragraph per line.
struct BuiltInDocumentTemplate
{
    QString fileName;
    QString title;
    QString body;
};

// The six built-in templates: the two contracts, the act of services, the payment
// confirmation, and the two lesson documents (the act and the payment confirmation of one
// lesson).
const QList<BuiltInDocumentTemplate> &builtInDocumentTemplates();

} // namespace kalinor
