#pragma once

#include "services/apps.h"

#include <QWidget>

class QLabel;

// The head of one group of apps: the section's emoji, title and a pill with how many apps it
// lists, and under them the section's description.
class KeltoSectionHeader final : public QWidget
{
    Q_OBJECT
public:
    explicit KeltoSectionHeader(const KeltoSection &section, int count, QWidget *parent = nullptr);

    const KeltoSection &section() const { return m_section; }
    int count() const { return m_count; }
    void setCount(int count);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    KeltoSection m_section;
    int m_count;
    QLabel *m_title;
    QLabel *m_description;
    QWidget *m_pill;
};
