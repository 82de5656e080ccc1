/*
 * Derives a template's id from its explicit id or its lowercase file name.
 */
#include "document_template_info.h"

#include <QFileInfo>

namespace kalinor {

QString DocumentTemplateInfo::id() const
{
    return explicitId ? *explicitId : QFileInfo(path).fileName().toLower();
}

} // namespace kalinor
