#include "kit/accessibility.h"

#include "kit/focus_ring.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QFocusFrame>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWindow>

namespace {

const char *const kRole = "nuvoraAccessibleRole";
const char *const kHeading = "nuvoraHeading";
const char *const kDecorative = "nuvoraDecorative";

// The first toolkit class in the object's class chain: "QWidget" or "QFrame" for a container
// of the app, "QLabel" for a label however it is subclassed.
QByteArray toolkitClass(const QObject *object)
{
    for (const QMetaObject *mo = object->metaObject(); mo; mo = mo->superClass()) {
        if (mo->className()[0] == 'Q') {
            return mo->className();
        }
    }
    return {};
}

bool isContainer(const QWidget *widget)
{
    const QByteArray base = toolkitClass(widget);
    return base == "QWidget" || base == "QFrame";
}

// "&Save" → "Save", "R&&D" → "R&D": a button's text without its mnemonic marks.
QString withoutMnemonic(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text.at(i);
    }
    return out;
}

// The windows the application shows as its own: a page embedded in a zoom view is part of
// that view, not a window beside the app's frame.
QObjectList shownTopLevels()
{
    QObjectList list;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->type() == Qt::Popup || window->type() == Qt::Desktop) {
            continue;
        }
        QAccessibleInterface *root = window->accessibleRoot();
        if (!root || !root->object()) {
            continue;
        }
        auto *widget = qobject_cast<QWidget *>(root->object());
        if (widget && widget->graphicsProxyWidget()) {
            continue;
        }
        if (!list.contains(root->object())) {
            list.append(root->object());
        }
    }
    return list;
}

class AppAccessible final : public QAccessibleApplication
{
public:
    int childCount() const override { return int(shownTopLevels().size()); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(shownTopLevels().indexOf(child->object())) : -1;
    }
    QAccessibleInterface *child(int index) const override
    {
        const QObjectList list = shownTopLevels();
        return index >= 0 && index < list.size()
                   ? QAccessible::queryAccessibleInterface(list.at(index))
                   : nullptr;
    }
};

// A graphics view shows the widgets embedded in its scene as its children. When it holds
// any, it is only their container: the keyboard focus it keeps for them is theirs.
class ViewAccessible final : public QAccessibleWidget
{
public:
    explicit ViewAccessible(QGraphicsView *view) : QAccessibleWidget(view, QAccessible::Client) {}

    int childCount() const override { return int(children().size()); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(children().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> list = children();
        return index >= 0 && index < list.size()
                   ? QAccessible::queryAccessibleInterface(list.at(index))
                   : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        for (QWidget *inner : embedded()) {
            QWidget *focused = inner->focusWidget();
            if (focused && focused->hasFocus()) {
                return QAccessible::queryAccessibleInterface(focused);
            }
        }
        return QAccessibleWidget::focusChild();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!embedded().isEmpty()) {
            state.focusable = false;
            state.focused = false;
        }
        return state;
    }
    QStringList actionNames() const override
    {
        return embedded().isEmpty() ? QAccessibleWidget::actionNames() : QStringList();
    }

private:
    QGraphicsView *view() const { return static_cast<QGraphicsView *>(widget()); }

    QList<QWidget *> embedded() const
    {
        QList<QWidget *> list;
        if (QGraphicsScene *scene = view()->scene()) {
            const QList<QGraphicsItem *> items = scene->items(Qt::AscendingOrder);
            for (QGraphicsItem *item : items) {
                if (!item->isWidget()) {
                    continue;
                }
                auto *proxy = qobject_cast<QGraphicsProxyWidget *>(item->toGraphicsObject());
                if (proxy && proxy->widget()) {
                    list.append(proxy->widget());
                }
            }
        }
        return list;
    }

    // The embedded widgets, then the view's own children above them (a badge), leaving out
    // the scrolling machinery.
    QList<QWidget *> children() const
    {
        QList<QWidget *> list = embedded();
        for (QObject *object : view()->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child || child->isWindow() || child == view()->viewport() ||
                qobject_cast<QScrollBar *>(child) || qobject_cast<QFocusFrame *>(child) ||
                child->objectName().startsWith(QLatin1String("qt_scrollarea"))) {
                continue;
            }
            list.append(child);
        }
        return list;
    }
};

// A widget embedded in a graphics scene is a window to the toolkit; to assistive tools it is
// a part of the view that shows it.
class EmbeddedAccessible final : public QAccessibleWidget
{
public:
    explicit EmbeddedAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    QAccessibleInterface *parent() const override
    {
        if (QGraphicsProxyWidget *proxy = widget()->graphicsProxyWidget()) {
            if (proxy->scene() && !proxy->scene()->views().isEmpty()) {
                return QAccessible::queryAccessibleInterface(proxy->scene()->views().constFirst());
            }
        }
        return QAccessibleWidget::parent();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.active = false;
        return state;
    }
};

// A tool button, with a menu or without. The toolkit's own reports a button whose menu opens
// at once (an instant pop-up) as a menu button but cannot open it through its action, and
// repeats the name as the description when the tooltip says the same.
class ToolButtonAccessible final : public QAccessibleWidget
{
public:
    explicit ToolButtonAccessible(QToolButton *button)
        : QAccessibleWidget(button, QAccessible::PushButton)
    {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QAccessible::Role role() const override
    {
        if (button()->menu()) {
            return button()->popupMode() == QToolButton::DelayedPopup ? QAccessible::ButtonDropDown
                                                                      : QAccessible::ButtonMenu;
        }
        return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
    }

    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name: {
            QString name = button()->accessibleName();
            if (name.isEmpty()) {
                name = withoutMnemonic(button()->text());
            }
            return name.isEmpty() ? QAccessibleWidget::text(type) : name;
        }
        case QAccessible::Description: {
            const QString description = QAccessibleWidget::text(type);
            return description == text(QAccessible::Name) ? QString() : description;
        }
        default:
            return QAccessibleWidget::text(type);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        if (QMenu *menu = button()->menu()) {
            state.hasPopup = true;
            state.expandable = true;
            state.expanded = menu->isVisible();
        }
        return state;
    }

    // The menu is the button's child, so its entries are found under the button.
    int childCount() const override { return button()->menu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && button()->menu()
                   ? QAccessible::queryAccessibleInterface(button()->menu())
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && button()->menu() && child->object() == button()->menu() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled()) {
            if (button()->menu()) {
                names << showMenuAction() << pressAction();
            } else {
                names << (button()->isCheckable() ? toggleAction() : pressAction());
            }
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        QToolButton *b = button();
        if (!b->isEnabled()) {
            return;
        }
        const bool opensMenu =
            b->menu() && (name == showMenuAction() ||
                          (name == pressAction() && b->popupMode() == QToolButton::InstantPopup));
        if (opensMenu) {
            // Shown from the event loop: the menu runs its own loop, and the tool that asked
            // is waiting for this call to return.
            QMetaObject::invokeMethod(b, &QToolButton::showMenu, Qt::QueuedConnection);
        } else if (name == pressAction()) {
            b->click();
        } else if (name == toggleAction()) {
            b->toggle();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

private:
    QToolButton *button() const { return static_cast<QToolButton *>(widget()); }
};

class HeadingAccessible final : public QAccessibleWidget
{
public:
    explicit HeadingAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::Heading) {}

    QString text(QAccessible::Text type) const override
    {
        if (type != QAccessible::Name) {
            return QAccessibleWidget::text(type);
        }
        const auto *label = static_cast<QLabel *>(widget());
        if (!label->accessibleName().isEmpty()) {
            return label->accessibleName();
        }
        QString shown = label->text();
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown))) {
            QTextDocument document;
            document.setHtml(shown);
            shown = document.toPlainText();
        }
        return accessibility::withoutEmoji(shown);
    }
};

// Hidden from assistive tools: nothing to read, nothing to find.
class DecorativeAccessible final : public QAccessibleWidget
{
public:
    explicit DecorativeAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }

    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
};

// A container of the app: a widget made parentless is a window until it is placed, so what
// it is is asked each time, not fixed when the interface is made.
class ContainerAccessible final : public QAccessibleWidget
{
public:
    explicit ContainerAccessible(QWidget *widget)
        : QAccessibleWidget(widget, qobject_cast<QFrame *>(widget) ? QAccessible::Border
                                                                   : QAccessible::Client)
    {
    }

    QAccessible::Role role() const override
    {
        if (const QVariant role = widget()->property(kRole); role.isValid()) {
            return QAccessible::Role(role.toInt());
        }
        if (widget()->isWindow() && widget()->windowType() == Qt::Window &&
            !widget()->graphicsProxyWidget()) {
            return QAccessible::Window; // a frame, named by its title
        }
        return QAccessibleWidget::role();
    }
};

QAccessibleInterface *appAccessible(const QString &className, QObject *object)
{
    // Decided once, for the object's own class; a widget on its way out (its class is plain
    // QWidget again) is left to the toolkit.
    if (!object || className != QLatin1String(object->metaObject()->className()) ||
        className == QLatin1String("QWidget") || className == QLatin1String("QObject")) {
        return nullptr;
    }
    if (object == qApp) {
        return new AppAccessible;
    }
    if (!object->isWidgetType()) {
        return nullptr;
    }
    auto *widget = static_cast<QWidget *>(object);
    if (widget->isWindow() && widget->graphicsProxyWidget()) {
        return new EmbeddedAccessible(widget);
    }
    if (widget->property(kDecorative).toBool()) {
        return new DecorativeAccessible(widget);
    }
    if (auto *button = qobject_cast<QToolButton *>(widget)) {
        return new ToolButtonAccessible(button);
    }
    if (auto *label = qobject_cast<QLabel *>(widget); label && label->property(kHeading).toBool()) {
        return new HeadingAccessible(label);
    }
    if (auto *view = qobject_cast<QGraphicsView *>(widget)) {
        return new ViewAccessible(view);
    }
    return isContainer(widget) ? new ContainerAccessible(widget) : nullptr;
}

// Drops the interface the toolkit may have made already, so the next look-up asks again.
void forget(QObject *object)
{
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

} // namespace

namespace accessibility {

void install()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    QAccessible::installFactory(&appAccessible);
    focusring::install();
    // Windows made before (the program's own window) and the application itself were
    // perhaps already described by the toolkit.
    forget(qApp);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!qobject_cast<QDialog *>(window) && !qobject_cast<QMainWindow *>(window) &&
            isContainer(window)) {
            forget(window);
        }
    }
}

void markHeading(QLabel *label)
{
    label->setProperty(kHeading, true);
    forget(label);
}

void markDecorative(QWidget *widget)
{
    widget->setProperty(kDecorative, true);
    widget->setFocusPolicy(Qt::NoFocus);
    forget(widget);
}

void setRole(QWidget *container, QAccessible::Role role)
{
    container->setProperty(kRole, int(role));
    forget(container);
}

QString withoutEmoji(const QString &text)
{
    const auto decorative = [](char32_t c) {
        return (c >= 0x1F000 && c <= 0x1FAFF) || // pictographs, emoticons, flags, skin tones
               (c >= 0x2600 && c <= 0x27BF) ||   // symbols and dingbats
               (c >= 0x2B00 && c <= 0x2BFF) ||   // arrows and stars drawn as emoji
               (c >= 0x2300 && c <= 0x23FF) ||   // watch, hourglass, keyboard
               c == 0x200D || c == 0x20E3 ||     // joiner, keycap
               (c >= 0xFE00 && c <= 0xFE0F) ||   // variation selectors
               (c >= 0xE0020 && c <= 0xE007F);   // tag sequences
    };
    QString out;
    out.reserve(text.size());
    const QList<uint> points = text.toUcs4();
    for (const uint point : points) {
        if (!decorative(char32_t(point))) {
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&point), 1);
        }
    }
    return out.simplified();
}

} // namespace accessibility
