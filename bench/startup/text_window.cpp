// The reference of the start-up benchmark: the kinds of text the hub's first frame shows, drawn
// with plain labels in a window of the hub's size — bold titles, Latin and Devanagari lines,
// colour emoji, three sizes. No Qt program showing that screen can be faster; it reports its
// first painted frame the way solvane does (SOLVANE_STARTUP_PROBE=1).
#include "startup_probe.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class TextWindow final : public QWidget
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (!m_painted) {
            m_painted = true;
            // The labels paint after their window: the frame is done once the event loop
            // comes round again, as solvane counts it.
            QMetaObject::invokeMethod(
                this, [] { startup_probe::mark("painted"); }, Qt::QueuedConnection);
        }
    }

private:
    bool m_painted = false;
};

QLabel *label(const QString &text, int pixels, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace

int main(int argc, char *argv[])
{
    startup_probe::start();
    QApplication application(argc, argv);
    // The same faces the hub asks for, so both look up the same fonts.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Color Emoji")});
    QApplication::setFont(font);

    TextWindow window;
    window.setWindowTitle(QStringLiteral("NUVORA Hub"));
    auto *column = new QVBoxLayout(&window);
    column->addWidget(label(QStringLiteral("NUVORA Hub"), 22, true, &window));
    column->addWidget(label(QStringLiteral("🙏 Elder mode"), 20, true, &window));
    column->addWidget(label(QStringLiteral("Big buttons, large text, read aloud and one-tap "
                                           "calls to family."),
                            14, false, &window));
    column->addWidget(label(QStringLiteral("🙋 Insights — Myself"), 16, true, &window));
    column->addWidget(
        label(QStringLiteral("अपनी ज़िंदगी, हर स्तंभ पर — क्या छूटा और अगला क़दम।"), 14, false, &window));
    auto *grid = new QGridLayout;
    const QString apps[][2] = {
        {QStringLiteral("🌾 Krishi"), QStringLiteral("Crop prices and weather for your fields.")},
        {QStringLiteral("🏠 Ghar"), QStringLiteral("घर का हिसाब, किराया और बिल एक जगह।")},
        {QStringLiteral("🚗 Safar"), QStringLiteral("Vehicle papers, fuel and trips.")},
        {QStringLiteral("🩺 Sehat"), QStringLiteral("दवा की याद और डॉक्टर से मिलने का समय।")},
    };
    int row = 0;
    for (const auto &app : apps) {
        grid->addWidget(label(app[0], 16, true, &window), row, 0);
        grid->addWidget(label(app[1], 12, false, &window), row + 1, 0);
        row += 2;
    }
    grid->addWidget(label(QStringLiteral("Your details"), 22, true, &window), 0, 1);
    grid->addWidget(
        label(QStringLiteral("आपका विवरण सभी NUVORA ऐप्स के साथ साझा होता है।"), 12, false, &window),
        1, 1);
    column->addLayout(grid);
    column->addWidget(label(QStringLiteral("Each NUVORA app works on its own. The hub keeps your "
                                           "details in one place."),
                            12, false, &window));
    column->addStretch(1);
    window.move(10, 10);
    window.resize(1280, 720);
    window.show();
    return QApplication::exec();
}
