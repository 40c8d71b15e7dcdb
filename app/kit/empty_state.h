#pragma once

#include <QWidget>

class GlowLabel;
class QLabel;

// The placeholder of an empty list: a glowing icon over a muted message, centred.
class EmptyState final : public QWidget
{
    Q_OBJECT
public:
    EmptyState(const QString &icon, const QString &message, QWidget *parent = nullptr);

    GlowLabel *iconView() const { return m_icon; }
    QLabel *messageView() const { return m_message; }

private:
    GlowLabel *m_icon = nullptr;
    QLabel *m_message = nullptr;
};
