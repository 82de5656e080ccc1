// The yardstick of the start-up measurement: the smallest Qt Widgets window, started the same
// way as Kalinor and quitting as soon as it has painted once.

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace {

class QuitAfterFirstPaint : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QuitAfterFirstPaint window(QStringLiteral("Kalinor"));
    window.resize(1280, 820);
    window.show();
    return application.exec();
}
