#pragma once

#include "services/help.h"

#include <QFrame>

class ClickableCard;
class QLabel;
class QVBoxLayout;

// One expandable help topic. Closed it shows the header (icon, title, two-line summary), which
// a click, Enter or Space opens and closes; open it adds the purpose and the steps, how it
// works and tips. Its texts are the topic's own, the built-in list's translated.
class KeltoHelpTopicCard final : public QFrame
{
    Q_OBJECT
public:
    // `key` is the card's identity ("help-" + id + "-" + whether it is focused); a focused
    // card starts open.
    KeltoHelpTopicCard(const QString &key, bool open, QWidget *parent = nullptr);

    // Shows the topic (again, when it or the language changed).
    void setTopic(const KeltoHelpTopic &topic);
    const KeltoHelpTopic &topic() const { return m_topic; }

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    ClickableCard *header() const { return m_header; }
    QWidget *details() const { return m_details; }

    // Re-reads the texts in the current language.
    void retranslate();

private:
    void fillDetails();

    KeltoHelpTopic m_topic;
    QString m_language;
    bool m_open;
    ClickableCard *m_header;
    QLabel *m_icon;
    QLabel *m_title;
    QWidget *m_summary = nullptr;
    QVBoxLayout *m_headerText;
    QWidget *m_details;
    QVBoxLayout *m_detailsColumn;
};
