// Loaded into the real program (LD_PRELOAD) by the journeys test: the person's eyes and hands.
// It connects to the test's local socket named by NUVORA_JOURNEY_SOCKET and answers one JSON
// line per request: which widgets are shown with which texts, and clicks and keys sent the way
// the window system sends them. It links no app code; it sees only what the toolkit shows.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

QString shownText(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        return label->text();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        return button->text();
    }
    if (const auto *line = qobject_cast<const QLineEdit *>(widget)) {
        return line->text();
    }
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) {
        return plain->toPlainText();
    }
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget)) {
        return rich->toPlainText();
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
        return combo->currentText();
    }
    if (const auto *group = qobject_cast<const QGroupBox *>(widget)) {
        return group->title();
    }
    return {};
}

// The rows of a list, table or menu as the person reads them.
QStringList itemTexts(const QWidget *widget)
{
    QStringList texts;
    if (const auto *menu = qobject_cast<const QMenu *>(widget)) {
        for (const QAction *action : menu->actions()) {
            texts.append(action->text());
        }
    } else if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
        const QAbstractItemModel *model = view->model();
        for (int row = 0; model && row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) {
                text = index.data(Qt::AccessibleTextRole).toString();
            }
            texts.append(text);
        }
    }
    return texts;
}

QJsonObject describe(QWidget *widget, qulonglong id)
{
    QJsonObject shown{{"id", QString::number(id)},
                      {"class", QString::fromLatin1(widget->metaObject()->className())},
                      {"name", widget->objectName()},
                      {"text", shownText(widget)},
                      {"accessible", widget->accessibleName()},
                      {"enabled", widget->isEnabled()},
                      {"focused", widget->hasFocus()}};
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget);
        button && button->isCheckable()) {
        shown.insert("checked", button->isChecked());
    }
    const QStringList items = itemTexts(widget);
    if (!items.isEmpty()) {
        shown.insert("items", QJsonArray::fromStringList(items));
    }
    return shown;
}

// Whether the widget is on screen: shown, inside a window that is shown, and not scrolled or
// clipped wholly out of its window.
bool onScreen(const QWidget *widget)
{
    return widget->isVisible() && !widget->visibleRegion().isEmpty();
}

bool matches(const QWidget *widget, const QJsonObject &by, const QWidget *within)
{
    if (within && !within->isAncestorOf(widget)) {
        return false;
    }
    if (by.contains("name") && widget->objectName() != by.value("name").toString()) {
        return false;
    }
    if (by.contains("class") && !widget->inherits(by.value("class").toString().toLatin1())) {
        return false;
    }
    if (by.contains("text")) {
        const QString text = by.value("text").toString();
        QString shown = shownText(widget);
        shown.remove(u'&');
        if (shown != text && widget->accessibleName() != text) {
            return false;
        }
    }
    if (by.contains("contains")) {
        const QString part = by.value("contains").toString();
        if (!shownText(widget).contains(part) && !widget->accessibleName().contains(part)) {
            return false;
        }
    }
    if (by.contains("checked")) {
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        if (!button || button->isChecked() != by.value("checked").toBool()) {
            return false;
        }
    }
    if (by.contains("item")) {
        const QString item = by.value("item").toString();
        const QStringList items = itemTexts(widget);
        if (!std::any_of(items.begin(), items.end(),
                         [&](QString text) { return text.remove(u'&').contains(item); })) {
            return false;
        }
    }
    return true;
}

// Where a point of `widget` is on the real window: through the graphics view when the widget is
// drawn in one (the zoom), so the click lands where the person sees it.
std::pair<QWidget *, QPoint> onWindow(QWidget *widget, QPoint point)
{
    QWidget *top = widget->window();
    QGraphicsProxyWidget *proxy = top->graphicsProxyWidget();
    if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty()) {
        return {widget, point};
    }
    QGraphicsView *view = proxy->scene()->views().constFirst();
    const QPointF inScene = proxy->mapToScene(QPointF(widget->mapTo(top, point)));
    return onWindow(view->viewport(), view->mapFromScene(inScene));
}

// Scrolls every scroll area around `widget` until it is in view, as the person would first.
void scrollIntoView(QWidget *widget)
{
    for (QWidget *outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(outer)) {
            area->ensureWidgetVisible(widget, 8, 8);
        }
    }
}

// The place of a row of a list or a menu, for a click on it.
std::optional<QPoint> itemCentre(QWidget *widget, const QString &item)
{
    if (auto *menu = qobject_cast<QMenu *>(widget)) {
        for (QAction *action : menu->actions()) {
            if (action->text().remove(u'&') == item) {
                return menu->actionGeometry(action).center();
            }
        }
    } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        const QStringList items = itemTexts(widget);
        for (int row = 0; row < items.size(); ++row) {
            if (QString(items.at(row)).remove(u'&').contains(item)) {
                const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
                view->scrollTo(index);
                return view->viewport()->mapTo(view, view->visualRect(index).center());
            }
        }
    }
    return std::nullopt;
}

class Hands : public QObject
{
    Q_OBJECT
public:
    explicit Hands(const QString &socketName)
    {
        // The browser, dialler and mail program the person would see open: what was opened is
        // kept for the test to read.
        for (const char *scheme : {"https", "http", "tel", "mailto"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
        connect(&m_socket, &QLocalSocket::readyRead, this, &Hands::read);
        // The program ends when the test goes: nothing else would close it.
        connect(&m_socket, &QLocalSocket::disconnected, qApp, &QCoreApplication::quit);
        m_socket.connectToServer(socketName);
    }

    Q_INVOKABLE void open(const QUrl &url) { m_opened.append(url.toString()); }

private:
    void read()
    {
        while (m_socket.canReadLine()) {
            const QJsonObject request = QJsonDocument::fromJson(m_socket.readLine()).object();
            QJsonObject reply = answer(request);
            reply.insert("seq", request.value("seq"));
            m_socket.write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
            m_socket.flush();
        }
    }

    QJsonObject answer(const QJsonObject &request)
    {
        const QString what = request.value("do").toString();
        if (what == QLatin1String("find")) {
            QJsonArray found;
            const QJsonObject by = request.value("by").toObject();
            // "anywhere": also what the person would first scroll to.
            const bool anywhere = by.value("anywhere").toBool();
            // "within": inside a widget found before (a row, a dialog).
            const QWidget *within = nullptr;
            if (by.contains("within")) {
                within = m_known.value(by.value("within").toString().toULongLong());
                if (!within) {
                    return {{"ok", true}, {"found", QJsonArray()}};
                }
            }
            for (QWidget *widget : QApplication::allWidgets()) {
                if ((anywhere ? widget->isVisible() : onScreen(widget)) &&
                    matches(widget, by, within)) {
                    found.append(describe(widget, remember(widget)));
                }
            }
            return {{"ok", true}, {"found", found}};
        }
        if (what == QLatin1String("opened")) {
            return {{"ok", true}, {"opened", QJsonArray::fromStringList(m_opened)}};
        }
        if (what == QLatin1String("grab")) {
            QWidget *window = QApplication::activeWindow();
            if (!window) {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (top->isVisible() && !top->graphicsProxyWidget()) {
                        window = top;
                    }
                }
            }
            const bool saved = window && window->grab().save(request.value("file").toString());
            return {{"ok", saved}};
        }
        QPointer<QWidget> target = m_known.value(request.value("id").toString().toULongLong());
        if (what != QLatin1String("keys") && what != QLatin1String("key") && !target) {
            return {{"ok", false}, {"error", "that widget is gone"}};
        }
        // Input runs from the event loop after the answer: a click may open a menu or a
        // dialog whose own loop runs until the next requests close it.
        if (what == QLatin1String("click")) {
            QPoint point = target->rect().center();
            if (request.contains("item")) {
                const auto centre = itemCentre(target, request.value("item").toString());
                if (!centre) {
                    return {{"ok", false}, {"error", "no such row"}};
                }
                point = *centre;
            }
            later([this, target, point] {
                if (target) {
                    scrollIntoView(target);
                    const auto [window, at] = onWindow(target, point);
                    m_keyboardWindow = window->window();
                    QTest::mouseClick(window, Qt::LeftButton, {}, at);
                }
            });
            return {{"ok", true}};
        }
        if (what == QLatin1String("keys") || what == QLatin1String("key")) {
            const QString text = request.value("text").toString();
            const bool sequence = what == QLatin1String("key");
            later([this, text, sequence] {
                // Keys go where the keyboard sends them: the focused widget of the window last
                // clicked (inside the zoom, the view passes them on to its focused widget).
                QWidget *focused = m_keyboardWindow ? m_keyboardWindow->focusWidget() : nullptr;
                if (!focused) {
                    focused = QApplication::focusWidget();
                }
                if (!focused) {
                    return;
                }
                if (!sequence) {
                    QTest::keyClicks(focused, text);
                    return;
                }
                const QKeyCombination key = QKeySequence(text)[0];
                QTest::keyClick(focused, key.key(), key.keyboardModifiers());
            });
            return {{"ok", true}};
        }
        return {{"ok", false}, {"error", "unknown request"}};
    }

    qulonglong remember(QWidget *widget)
    {
        const auto id = reinterpret_cast<quintptr>(widget);
        m_known.insert(id, widget);
        return id;
    }

    void later(std::function<void()> input) { QTimer::singleShot(0, this, std::move(input)); }

    QLocalSocket m_socket;
    QHash<qulonglong, QPointer<QWidget>> m_known;
    QStringList m_opened;
    QPointer<QWidget> m_keyboardWindow;
};

void startHands()
{
    const QString name = qEnvironmentVariable("NUVORA_JOURNEY_SOCKET");
    if (name.isEmpty()) {
        return;
    }
    // Once the application is running: the routine itself runs inside its constructor, and
    // a program without widgets (the installer) has nothing to show.
    QTimer::singleShot(0, [name] {
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            new Hands(name);
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startHands)

#include "hands.moc"
