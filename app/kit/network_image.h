#pragma once

#include "kit/clickable_card.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

// A picture from the network (through the picture cache). It never fails loudly: an address
// that gives no picture simply shows nothing. It is a card that is not clickable until
// setClickable(true): then it takes focus, answers a click, Enter and Space with clicked()
// and rings the picture while focused.
class NetworkImage final : public ClickableCard
{
    Q_OBJECT
public:
    enum class Sizing {
        // Its own size, narrowed (never widened) to the width it is given. No space until the
        // picture is there.
        Natural,
        // A box `height` high across the width it is given, the whole picture fitted in at
        // the left. No space until the picture is there.
        Height,
        // Fills whatever it is given, cropped to fill. Keeps its place, blank without a picture.
        Fill,
    };

    NetworkImage(const QString &address, Sizing sizing, int height = 0, QWidget *parent = nullptr);

    bool hasPicture() const { return !m_picture.isNull(); }
    const QImage &picture() const { return m_picture; }
    // True once the load ended, with or without a picture.
    bool settled() const { return m_settled; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QRect focusRingRect() const override;

signals:
    void settledChanged(bool hasPicture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setPicture(const QImage &picture);
    QRect pictureRect() const;

    Sizing m_sizing;
    int m_height;
    QImage m_picture;
    bool m_settled = false;
};
