#pragma once

#include <QHash>
#include <QSet>
#include <QString>

class QHttpServerRequest;

// The demo accounts of the local server and their sessions. The owner signs in with a
// two-step code; the plain user without one. Passwords and the code are settings of this
// server (command-line options), never of the app.
struct Accounts
{
    QString ownerName = QStringLiteral("owner");
    QString ownerPassword = QStringLiteral("owner-pass");
    QString ownerCode = QStringLiteral("123456");
    QString userName = QStringLiteral("asha");
    QString userPassword = QStringLiteral("asha-pass");

    QHash<QString, QString> sessions;     // session token → user name
    QHash<QString, QString> codeWaiting;  // two-step token → user name
    QHash<QString, QSet<QString>> closed; // user name → findings marked done or hidden

    // The request's "kelto_session" cookie; empty without one.
    static QString tokenOf(const QHttpServerRequest &request);
    // The user name of the request's "kelto_session" cookie; empty without a live session.
    QString userOf(const QHttpServerRequest &request) const;
    // A fresh random token.
    static QString newToken();
};
