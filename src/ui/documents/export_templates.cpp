/*
 * Filters the template list for one export situation and orders it. `fits` keeps every user
 * template and drops built-in files by name suffix according to whether there is a lesson and
 * whether a package pays for it. The kept templates are then sorted so that the default template
 * comes first.
 */
#include "export_templates.h"

#include <algorithm>

namespace kalinor {

namespace {

bool fits(const DocumentTemplateInfo &info, const std::optional<Lesson> &lesson)
{
    // User templates always pass, so only built-in files are ever matched against these suffixes.
    if (!info.isBuiltIn)
        return true;
    if (!lesson)
        return !info.path.contains(QLatin1StringView("_zanyatiya.docx"));
    if (info.path.endsWith(QLatin1StringView("akt_okazannyh_uslug.docx"))
        || info.path.endsWith(QLatin1StringView("podtverzhdenie_oplaty.docx")))
        return false;
    return !(lesson->packageId && info.path.endsWith(QLatin1StringView("oplata_zanyatiya.docx")));
}

} // namespace

QList<DocumentTemplateInfo> templatesForExport(QList<DocumentTemplateInfo> templates,
                                               const std::optional<Lesson> &lesson,
                                               const QString &defaultPath)
{
    templates.removeIf([&lesson](const DocumentTemplateInfo &info) { return !fits(info, lesson); });
    // The stable sort keeps the given order among equal display names. For example, with B as the
    // default and C, A after it, the result is B, A, C.
    std::stable_sort(templates.begin(), templates.end(),
                     [&defaultPath](const DocumentTemplateInfo &a, const DocumentTemplateInfo &b) {
                         const bool aDefault = a.path == defaultPath;
                         const bool bDefault = b.path == defaultPath;
                         if (aDefault != bDefault)
                             return aDefault;
                         return a.displayName < b.displayName;
                     });
    return templates;
}

} // namespace kalinor
