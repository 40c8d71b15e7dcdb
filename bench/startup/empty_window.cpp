// The baseline of the start-up benchmark: an empty Qt Widgets window of the hub's size that
// reports its first painted frame the way solvane does (SOLVANE_STARTUP_PROBE=1).
#include "startup_probe.h"

#include <QApplication>
#include <QWidget>

namespace {

class EmptyWindow final : public QWidget
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (!m_painted) {
            m_painted = true;
            startup_probe::mark("painted");
        }
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    startup_probe::start();
    QApplication application(argc, argv);
    EmptyWindow window;
    window.setWindowTitle(QStringLiteral("NUVORA Hub"));
    window.move(10, 10);
    window.resize(1280, 720);
    window.show();
    return QApplication::exec();
}
