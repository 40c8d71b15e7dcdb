#pragma once

#include "scripted_server.h"

#include <QTest>

// Where a redirect of an HTTPS origin points: the same origin, another origin (a second
// server) or plain http (a third). The other two servers answer anything with 200 and log what
// reached them, which must be nothing a client carried.
class RedirectTargets
{
public:
    enum Target { SameOrigin, OtherOrigin, PlainHttp };

    RedirectTargets()
    {
        if (!m_other.listen(true) || !m_plain.listen(false)) {
            qFatal("the redirect targets did not start");
        }
        const auto landed = [](const ScriptedServer::Request &) {
            return ScriptedServer::Answer::json("{\"landed\":true}");
        };
        m_other.setFallback(landed);
        m_plain.setFallback(landed);
    }

    // Adds the columns "status" and "target" and a row for every redirect status and target.
    static void addRows()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("target");
        const std::pair<Target, const char *> targets[] = {
            {SameOrigin, "same origin"}, {OtherOrigin, "other origin"}, {PlainHttp, "http"}};
        for (const int status : {301, 302, 303, 307, 308}) {
            for (const auto &[target, name] : targets) {
                QTest::addRow("%d to %s", status, name) << status << int(target);
            }
        }
    }

    // The Location for `target`, pointing at `path` there.
    QByteArray location(const ScriptedServer &origin, int target, const QString &path) const
    {
        switch (target) {
        case SameOrigin:
            return origin.url(path).toEncoded();
        case OtherOrigin:
            return m_other.url(path).toEncoded();
        default:
            return m_plain.url(path).toEncoded();
        }
    }

    // Every request that reached another origin.
    QList<ScriptedServer::Request> elsewhere() const
    {
        return m_other.requests() + m_plain.requests();
    }

private:
    ScriptedServer m_other;
    ScriptedServer m_plain;
};
