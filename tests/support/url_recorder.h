#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace kalinor::test {

// Stands in for the desktop's programs for one kind of address ("mailto", "file") while it
// lives: what the program hands to the desktop is kept here instead of opened.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlRecorder(QString scheme);
    ~UrlRecorder() override;

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url);

private:
    QString m_scheme;
};

} // namespace kalinor::test
