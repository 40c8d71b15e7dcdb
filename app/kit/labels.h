#pragma once

#include "kit/theme.h"

#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QFrame;

// A word-wrapped label that lays its text out once per width. While nested layouts settle they
// ask every label for its height at the same few widths again and again, and each answer is a
// whole layout of the text: the home screen's first frame asked its seven wrapped labels 280
// times. Every wrapped label of the app is one of these.
class WrappedLabel : public QLabel
{
public:
    explicit WrappedLabel(const QString &text = {}, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

    // How many heights all wrapped labels laid out, for tests.
    static int layoutsForTest();

protected:
    void changeEvent(QEvent *event) override;

private:
    // What the height depends on besides the width and the font.
    struct Measured
    {
        QString text;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        Qt::TextFormat format = Qt::AutoText;
        bool wrap = true;
        bool operator==(const Measured &) const = default;
    };
    Measured measured() const;

    static constexpr std::size_t kCachedWidths = 6;
    mutable Measured m_measured;
    mutable std::vector<std::pair<int, int>> m_heights; // width and height, newest last
};

// A one-line plain-text label drawn from its kept picture (emojiTextPicture) instead of being
// laid out as text: same size and pixels as a QLabel, without decoding an emoji's bitmap on
// every layout pass.
class EmojiLabel final : public QLabel
{
public:
    explicit EmojiLabel(const QString &text = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor ink() const;
};

// The small views every page builds its cards from, written once.
namespace hud {

// A label for translated or outside text: always plain text (never markup), wrapped, in one of
// the look's text roles.
QLabel *plainLabel(HudText role, const QString &text = {}, const QString &objectName = {});

// A plain label whose text is read again through `text` on every language change.
QLabel *liveLabel(HudText role, std::function<QString()> text, const QString &objectName = {});

// A plain label in the look's error colour, for a failure or an offline line.
QLabel *errorLabel(HudText role, const QString &objectName = {});

// Writes a label's text in the look's error colour (as errorLabel does), for a line that warns.
void setErrorColor(QLabel *label);

// A picture made of text (an emoji, a server's icon text) at a pixel size, as plain text
// (an EmojiLabel).
QLabel *emojiLabel(const QString &text, int pixelSize, const QString &objectName = {});

// An icon of the icon font as a label in one colour; decoration, with no name of its own.
QLabel *iconLabel(const QString &icon, const QColor &color, int size = 22);

// A frame with the look's card fill and border.
QFrame *cardFrame(const QString &objectName = {});

} // namespace hud
