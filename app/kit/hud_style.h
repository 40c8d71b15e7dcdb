#pragma once

#include <QProxyStyle>

// The metrics and drawings the stylesheet cannot set: icon sizes, spacing, thin scroll bars,
// check boxes and radio buttons in the look's colours; and Enter pressing a focused button on
// every page, as Space does (Qt leaves that to dialogs).
class HudStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    explicit HudStyle(QStyle *base = nullptr);

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::unpolish;

private:
    void drawCheck(bool radio, const QStyleOption *option, QPainter *painter) const;

    QObject *m_enterPresses;
};
