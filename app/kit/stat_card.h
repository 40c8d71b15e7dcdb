#pragma once

#include "kit/hud_panel.h"

#include <QColor>
#include <QString>
#include <optional>

class QLabel;

// A statistic: an icon chip and a label in capitals, the figure in glowing type and an
// optional caption under it.
class StatCard final : public HudPanel
{
    Q_OBJECT
public:
    StatCard(const QString &label, const QString &value, const QString &icon,
             const QString &caption = {}, std::optional<QColor> color = std::nullopt,
             QWidget *parent = nullptr);

    void setValue(const QString &value);

    // The parts, for tests and for pages that update a figure in place.
    ElidedLabel *labelView() const { return m_label; }
    GlowLabel *valueView() const { return m_value; }
    QLabel *captionView() const { return m_caption; } // none without a caption
    IconChip *iconView() const { return m_icon; }

private:
    ElidedLabel *m_label = nullptr;
    GlowLabel *m_value = nullptr;
    QLabel *m_caption = nullptr;
    IconChip *m_icon = nullptr;
};
