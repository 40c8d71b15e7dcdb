#pragma once

#include <QColor>
#include <QWidget>

// A small stadium with a short text (a count, "NEW"), drawn in a state or accent colour.
class Badge final : public QWidget
{
    Q_OBJECT
public:
    explicit Badge(const QString &text = {}, const QColor &color = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};
