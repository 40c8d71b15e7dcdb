/*
 * Scales the text of a widget tree by a factor and keeps each widget's unscaled font in dynamic
 * properties. apply() starts the walk with the parent's unscaled font. applyTo() picks each
 * widget's base font, scales it, stores both the base and the result, and passes the base down, so
 * children always scale from unscaled fonts.
 */
#include "kit/text_scale.h"

#include <QApplication>
#include <QFont>
#include <QVariant>
#include <QWidget>

namespace textScale {
namespace {

constexpr const char *kBase = "hudBaseFont";
constexpr const char *kScaled = "hudScaledFont";

QFont scaled(QFont font, double factor)
{
    // Pixel sizes are rounded and never drop below 1, so 11 px at 1.5 becomes 17. Point sizes
    // scale exactly, and a font with neither kind of size stays as it is.
    if (font.pixelSize() > 0) {
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    } else if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * factor);
    }
    return font;
}

void applyTo(QWidget *widget, const QFont &parentBase, double factor)
{
    const QVariant storedBase = widget->property(kBase);
    const QVariant lastScaled = widget->property(kScaled);
    QFont base;
    if (widget->testAttribute(Qt::WA_SetFont) &&
        (!lastScaled.isValid() || lastScaled.value<QFont>() != widget->font())) {
        base = widget->font(); // its own style, set (again) since the last factor
    } else if (storedBase.isValid()) {
        base = storedBase.value<QFont>();
    } else {
        base = parentBase; // it inherits: from the unscaled parent, not the scaled one
    }
    const QFont font = scaled(base, factor);
    widget->setProperty(kBase, base);
    widget->setProperty(kScaled, font);
    // The font is only set when it differs, so a repeated factor leaves widgets untouched.
    if (widget->font() != font) {
        widget->setFont(font);
    }
    const QObjectList children = widget->children();
    for (QObject *child : children) {
        if (child->isWidgetType()) {
            applyTo(static_cast<QWidget *>(child), base, factor);
        }
    }
}

} // namespace

void apply(QWidget *root, double factor)
{
    if (!root) {
        return;
    }
    const QWidget *parent = root->parentWidget();
    const QFont parentBase = parent ? baseFont(parent) : QApplication::font(root);
    applyTo(root, parentBase, factor);
}

QFont baseFont(const QWidget *widget)
{
    const QVariant stored = widget->property(kBase);
    return stored.isValid() ? stored.value<QFont>() : widget->font();
}

} // namespace textScale
