/*
 * Registers itself as the desktop handler of one URL scheme for its lifetime, appending each URL
 * handed to it through the open slot.
 */
#include "url_recorder.h"

#include <QDesktopServices>

namespace kalinor::test {

UrlRecorder::UrlRecorder(QString scheme)
    : m_scheme(std::move(scheme))
{
    QDesktopServices::setUrlHandler(m_scheme, this, "open");
}

UrlRecorder::~UrlRecorder()
{
    QDesktopServices::unsetUrlHandler(m_scheme);
}

void UrlRecorder::open(const QUrl &url)
{
    urls.append(url);
}

} // namespace kalinor::test
