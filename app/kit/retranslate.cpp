#include "kit/retranslate.h"

#include "platform/i18n.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace retranslate {

namespace {
class Binding final : public QObject
{
public:
    Binding(QWidget *widget, std::function<void()> apply)
        : QObject(widget), m_apply(std::move(apply))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            m_apply();
        }
        return false;
    }

private:
    std::function<void()> m_apply;
};
} // namespace

void bind(QWidget *widget, std::function<void()> apply)
{
    followAppLanguage();
    apply();
    new Binding(widget, std::move(apply));
}

void announce()
{
    // Sent, not posted: the texts change in the same turn as the language, so no frame shows
    // a mix. QWidget hands the event on to its children, child windows included.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->parentWidget()) {
            QEvent event(QEvent::LanguageChange);
            QCoreApplication::sendEvent(window, &event);
        }
    }
}

void followAppLanguage()
{
    static const bool following = [] {
        QObject::connect(&appLang(), &NotifierBase::changed, qApp, &announce);
        return true;
    }();
    Q_UNUSED(following);
}

} // namespace retranslate
