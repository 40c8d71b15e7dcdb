#include "kit/hud_style.h"

#include "kit/palette.h"
#include "kit/theme.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QWidget>

namespace {

// The labels of a navigation rail: the selected one bolder and wider spaced than the others
// (their colours come from the stylesheet). A stylesheet cannot say letter spacing.
class RailDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool selected = option->state & QStyle::State_Selected;
        option->font = hudFont(selected ? HudText::RailLabelSelected : HudText::RailLabel);
    }
};

// Enter and Return on a focused button go on as Space, so the button's own handling runs (a
// busy or disabled button ignores them, a menu button opens its menu). Dialogs keep Qt's own
// rule (Enter presses the default button); this gives the pages the same key.
class EnterPresses final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            return false;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
            qobject_cast<QDialog *>(static_cast<QWidget *>(watched)->window())) {
            return false;
        }
        QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                        key->isAutoRepeat());
        QCoreApplication::sendEvent(watched, &space);
        event->setAccepted(space.isAccepted());
        return true;
    }
};

} // namespace

HudStyle::HudStyle(QStyle *base) : QProxyStyle(base), m_enterPresses(new EnterPresses(this)) {}

void HudStyle::drawCheck(bool radio, const QStyleOption *option, QPainter *painter) const
{
    const HudPalette &p = hud::palette();
    const bool on = option->state & (State_On | State_NoChange);
    const bool enabled = option->state & State_Enabled;
    const bool focus = option->state & State_HasFocus;
    const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled) {
        painter->setOpacity(0.45);
    }
    painter->setPen(QPen(on || focus ? p.accent : p.muted, 1.4));
    painter->setBrush(on ? p.accent : p.inputFill);
    if (radio) {
        painter->drawEllipse(box);
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(p.onAccent);
            const qreal r = box.width() * 0.22;
            painter->drawEllipse(box.center(), r, r);
        }
    } else {
        painter->drawRoundedRect(box, 3, 3);
        if (option->state & State_NoChange) {
            painter->setPen(QPen(p.onAccent, 2, Qt::SolidLine, Qt::RoundCap));
            painter->drawLine(QPointF(box.left() + box.width() * 0.25, box.center().y()),
                              QPointF(box.right() - box.width() * 0.25, box.center().y()));
        } else if (on) {
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
            tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
            painter->setPen(QPen(p.onAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        }
    }
    painter->restore();
}

int HudStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                          const QWidget *widget) const
{
    switch (metric) {
    case PM_ButtonIconSize:
    case PM_SmallIconSize:
        return 18;
    case PM_ToolBarIconSize:
        return 20;
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing:
        return 12;
    case PM_LayoutLeftMargin:
    case PM_LayoutRightMargin:
    case PM_LayoutTopMargin:
    case PM_LayoutBottomMargin:
        return 16;
    case PM_ScrollBarExtent:
        return 10;
    case PM_ScrollView_ScrollBarSpacing:
    case PM_ScrollView_ScrollBarOverlap:
        return 0;
    case PM_DefaultFrameWidth:
        return 1;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0;
    case PM_MenuPanelWidth:
        return 1;
    case PM_ToolTipLabelFrameWidth:
        return 2;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 18;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int HudStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_UnderlineShortcut:
    case SH_EtchDisabledText:
    case SH_DitherDisabledText:
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    case SH_ComboBox_Popup:
        return 0; // a plain list below the field, not the menu that covers it
    case SH_Menu_SubMenuPopupDelay:
        return 150;
    case SH_ScrollView_FrameOnlyAroundContents:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void HudStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                             QPainter *painter, const QWidget *widget) const
{
    // Focus shows as the accent border of the stylesheet, not as a dotted rectangle.
    if (element == PE_FrameFocusRect) {
        return;
    }
    if (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton) {
        drawCheck(element == PE_IndicatorRadioButton, option, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void HudStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QAbstractButton *>(widget)) {
        widget->installEventFilter(m_enterPresses);
    }
    // A list marked as a navigation rail gets the rail's label styles.
    if (auto *rail = qobject_cast<QListView *>(widget);
        rail && rail->property("hud").toString() == QLatin1String("rail") &&
        !dynamic_cast<RailDelegate *>(rail->itemDelegate())) {
        rail->setItemDelegate(new RailDelegate(rail));
        rail->setFont(hudFont(HudText::RailLabel));
    }
    // A navigation bar measures its tabs with its own font: the bold one, so the selected
    // label always fits; the stylesheet draws the others lighter.
    if (auto *bar = qobject_cast<QTabBar *>(widget);
        bar && bar->property("hud").toString() == QLatin1String("navbar")) {
        bar->setFont(hudFont(HudText::NavLabelSelected));
    }
    // Rounded pop-up menus need a see-through window behind the corners.
    if (qobject_cast<QMenu *>(widget)) {
        widget->setAttribute(Qt::WA_TranslucentBackground);
        widget->setWindowFlag(Qt::NoDropShadowWindowHint);
    }
}

void HudStyle::unpolish(QWidget *widget)
{
    widget->removeEventFilter(m_enterPresses);
    QProxyStyle::unpolish(widget);
}
