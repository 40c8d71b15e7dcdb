#pragma once

#include <QList>
#include <QUrl>

// Opens web addresses, "tel:" and "mailto:" links in their external application.
class LinkOpener
{
public:
    virtual ~LinkOpener() = default;
    virtual bool open(const QUrl &url);

    // Only valid https, http, tel and mailto links are ever handed to another program.
    static bool isOpenable(const QUrl &url);
};

// Test double: remembers what it was asked to open and answers as told.
class RecordingLinkOpener final : public LinkOpener
{
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return answer;
    }

    QList<QUrl> opened;
    bool answer = true;
};
