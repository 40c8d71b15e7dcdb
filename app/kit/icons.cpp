/*
 * Maps icon names to code points in the embedded icon font and turns them into text, fonts and
 * QIcons. The font is registered once, the first time family() runs, and every glyph is drawn with
 * font(), sized to the space it gets. icon() wraps a GlyphEngine. The engine either paints the
 * glyph straight onto the caller's painter, or asks glyph_pictures for an image stored under a key
 * built from glyph, colour, size and scale. A name missing from the table gives an empty glyph, so
 * its icon paints no text.
 */
#include "kit/icons.h"

#include "kit/glyph_pictures.h"

#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QPainter>

namespace {

// The package ships no codepoints file: these are the icons the app uses, by name.
const QHash<QString, char32_t> &codepoints()
{
    // Built once, on the first call, by the thread-safe initialisation of a function-local static.
    // Lookups are exact and case-sensitive: "Close" is not "close".
    static const QHash<QString, char32_t> table = {
        {QStringLiteral("account_circle"), 0xe853},
        {QStringLiteral("add"), 0xe145},
        {QStringLiteral("admin_panel_settings"), 0xef3d},
        {QStringLiteral("apps"), 0xe5c3},
        {QStringLiteral("arrow_back"), 0xe5c4},
        {QStringLiteral("block"), 0xe14b},
        {QStringLiteral("bolt"), 0xea0b},
        {QStringLiteral("cake"), 0xe7e9},
        {QStringLiteral("card_giftcard"), 0xe8f6},
        {QStringLiteral("calendar_today"), 0xe935},
        {QStringLiteral("call"), 0xe0b0},
        {QStringLiteral("chat"), 0xe0b7},
        {QStringLiteral("check"), 0xe5ca},
        {QStringLiteral("check_circle"), 0xe86c},
        {QStringLiteral("chevron_left"), 0xe5cb},
        {QStringLiteral("chevron_right"), 0xe5cc},
        {QStringLiteral("close"), 0xe5cd},
        {QStringLiteral("cloud_download"), 0xe2c0},
        {QStringLiteral("dashboard"), 0xe871},
        {QStringLiteral("delete"), 0xe872},
        {QStringLiteral("device_hub"), 0xe335},
        {QStringLiteral("done_all"), 0xe877},
        {QStringLiteral("download"), 0xf090},
        {QStringLiteral("edit"), 0xe3c9},
        {QStringLiteral("elderly"), 0xf21a},
        {QStringLiteral("error"), 0xe000},
        {QStringLiteral("error_outline"), 0xe001},
        {QStringLiteral("event"), 0xe878},
        {QStringLiteral("expand_less"), 0xe5ce},
        {QStringLiteral("expand_more"), 0xe5cf},
        {QStringLiteral("favorite"), 0xe87d},
        {QStringLiteral("forum"), 0xe0bf},
        {QStringLiteral("grid_view"), 0xe9b0},
        {QStringLiteral("group"), 0xe7ef},
        {QStringLiteral("help"), 0xe887},
        {QStringLiteral("history"), 0xe889},
        {QStringLiteral("home"), 0xe88a},
        {QStringLiteral("hourglass_empty"), 0xe88b},
        {QStringLiteral("inbox"), 0xe156},
        {QStringLiteral("info"), 0xe88e},
        {QStringLiteral("insights"), 0xf092},
        {QStringLiteral("language"), 0xe894},
        {QStringLiteral("link"), 0xe157},
        {QStringLiteral("local_offer"), 0xe54e},
        {QStringLiteral("lock"), 0xe897},
        {QStringLiteral("login"), 0xea77},
        {QStringLiteral("logout"), 0xe9ba},
        {QStringLiteral("mail"), 0xe158},
        {QStringLiteral("menu"), 0xe5d2},
        {QStringLiteral("more_vert"), 0xe5d4},
        {QStringLiteral("notifications"), 0xe7f4},
        {QStringLiteral("open_in_new"), 0xe89e},
        {QStringLiteral("payments"), 0xef63},
        {QStringLiteral("people"), 0xe7fb},
        {QStringLiteral("person"), 0xe7fd},
        {QStringLiteral("person_add"), 0xe7fe},
        {QStringLiteral("phone"), 0xe0cd},
        {QStringLiteral("play_arrow"), 0xe037},
        {QStringLiteral("public"), 0xe80b},
        {QStringLiteral("rate_review"), 0xe560},
        {QStringLiteral("receipt_long"), 0xef6e},
        {QStringLiteral("refresh"), 0xe5d5},
        {QStringLiteral("remove"), 0xe15b},
        {QStringLiteral("schedule"), 0xe8b5},
        {QStringLiteral("search"), 0xe8b6},
        {QStringLiteral("self_improvement"), 0xea78},
        {QStringLiteral("settings"), 0xe8b8},
        {QStringLiteral("share"), 0xe80d},
        {QStringLiteral("shopping_cart"), 0xe8cc},
        {QStringLiteral("star"), 0xe838},
        {QStringLiteral("stop"), 0xe047},
        {QStringLiteral("storefront"), 0xea12},
        {QStringLiteral("support_agent"), 0xf0e2},
        {QStringLiteral("sync"), 0xe627},
        {QStringLiteral("system_update"), 0xe62a},
        {QStringLiteral("timer"), 0xe425},
        {QStringLiteral("translate"), 0xe8e2},
        {QStringLiteral("trending_down"), 0xe8e3},
        {QStringLiteral("trending_up"), 0xe8e5},
        {QStringLiteral("update"), 0xe923},
        {QStringLiteral("verified"), 0xef76},
        {QStringLiteral("visibility"), 0xe8f4},
        {QStringLiteral("visibility_off"), 0xe8f5},
        {QStringLiteral("volume_up"), 0xe050},
        {QStringLiteral("widgets"), 0xe1bd},
        {QStringLiteral("wifi_off"), 0xe648},
        {QStringLiteral("workspace_premium"), 0xe7af},
        {QStringLiteral("zoom_out_map"), 0xe56b},
        {QStringLiteral("today"), 0xe8df},
        {QStringLiteral("date_range"), 0xe916},
        {QStringLiteral("school"), 0xe80c},
        {QStringLiteral("how_to_reg"), 0xe174},
        {QStringLiteral("outbox"), 0xef5f},
        {QStringLiteral("lock_clock"), 0xef57},
        {QStringLiteral("storage"), 0xe1db},
        {QStringLiteral("dataset"), 0xf8ee},
        {QStringLiteral("speed"), 0xe9e4},
        {QStringLiteral("person_off"), 0xe510},
        {QStringLiteral("sell"), 0xf05b},
        {QStringLiteral("pin"), 0xf045},
        {QStringLiteral("flag"), 0xe153},
        {QStringLiteral("note"), 0xe06f},
        {QStringLiteral("autorenew"), 0xe863},
        {QStringLiteral("calendar_month"), 0xebcc},
    };
    return table;
}

// Registers the font at most once per process; every later call returns the stored name.
QString family()
{
    static const QString name = [] {
        // The system's fonts are listed first: one of the same family installed in another
        // format (a compressed web font) would otherwise be listed over this one, and opening
        // that costs a decompression on every start.
        QFontDatabase::families();
        // On failure addApplicationFont returns -1, and applicationFontFamilies(-1) gives an empty
        // list.
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // The fallback name lets QFont find an installed family of that name, if one exists, when
        // the embedded one could not be registered.
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return name;
}

// The font size is the smaller side of the rect, so the glyph fits a square centred in it. A 24x18
// rect, for example, gets an 18 px font centred in the 24 px width.
void drawGlyph(QPainter &painter, const QRect &rect, const QString &glyph, const QColor &color)
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    painter.setFont(icons::font(qMin(rect.width(), rect.height())));
    painter.drawText(rect, Qt::AlignCenter, glyph);
}

// Holds the glyph text and a base colour. The icon's on/off state is ignored, so both states draw
// the same.
class GlyphEngine final : public QIconEngine
{
public:
    GlyphEngine(QString glyph, QColor color) : m_glyph(std::move(glyph)), m_color(color) {}

    // save() and restore() keep the font, pen and hint that drawGlyph sets from leaking into the
    // caller's painter.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        drawGlyph(*painter, rect, m_glyph, colorFor(mode));
        painter->restore();
    }

    // Plain pixmaps are the scale-1 case of scaledPixmap.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The image has physical pixels size × scale, with that device pixel ratio, so drawing in
    // logical coordinates fills it. For example, 24x24 at scale 1.5 gives a 36x36 image drawn as a
    // 24x24 rect.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        Q_UNUSED(state);
        const QColor color = colorFor(mode);
        // The mode enters the key only through its colour. Disabled icons get their own entry;
        // Normal, Active and Selected share one, because they draw in the same colour.
        const QString key = QStringLiteral("icon/%1/%2/%3x%4@%5")
                                .arg(m_glyph)
                                .arg(color.rgba(), 0, 16)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(scale);
        // The drawing outlives this engine: the pictures are checked again later.
        return glyph_pictures::picture(key, [glyph = m_glyph, size, scale, color] {
            // The lambda holds copies of glyph, size, scale and colour, not the engine, so it can
            // still run after this engine is gone.
            QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            drawGlyph(painter, QRect(QPoint(), size), glyph, color);
            return image;
        });
    }

    // A clone carries only the glyph and base colour; it has no other state.
    QIconEngine *clone() const override { return new GlyphEngine(m_glyph, m_color); }

private:
    // Disabled multiplies the alpha by 0.4, so an opaque colour (alpha 1.0) becomes 0.4, about 102
    // of 255. Every other mode keeps the colour as given.
    QColor colorFor(QIcon::Mode mode) const
    {
        QColor color = m_color;
        if (mode == QIcon::Disabled) {
            color.setAlphaF(color.alphaF() * 0.4f);
        }
        return color;
    }

    QString m_glyph;
    QColor m_color;
};

} // namespace

namespace icons {

// An unknown name returns an empty QString rather than a placeholder glyph. A known one returns
// its code point as a one-character string.
QString glyph(const QString &name)
{
    const auto it = codepoints().constFind(name);
    if (it == codepoints().constEnd()) {
        return {};
    }
    const char32_t code = it.value();
    return QString::fromUcs4(&code, 1);
}

// Sorted because QHash iteration order is unspecified and can differ between runs.
QStringList names()
{
    QStringList list = codepoints().keys();
    list.sort();
    return list;
}

// The pixel size is rounded and clamped to at least 1: 17.6 becomes 18, and 0.3 becomes 1, since a
// zero pixel size is not accepted. NoFontMerging stops Qt from filling a missing glyph from
// another font, which would draw an unrelated character in its place.
QFont font(qreal pixelSize)
{
    QFont font(family());
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// QIcon takes ownership of the engine and deletes it. Copies of the icon share it, or use clone().
QIcon icon(const QString &name, const QColor &color)
{
    return QIcon(new GlyphEngine(glyph(name), color));
}

} // namespace icons
