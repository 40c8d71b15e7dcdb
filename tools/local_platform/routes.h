#pragma once

#include <QHostAddress>
#include <QString>
#include <memory>

class QHttpServer;
class Sample;
struct Accounts;

// What --offer-update serves: build `build` of the hub, an archive of the folder `from` (a
// small sample when empty), offered in the registry's "linux" entry and served over https on
// tlsPort.
struct UpdateSettings
{
    QHostAddress host;
    quint16 tlsPort = 8788;
    QString from;
    qint64 build = 491510;
    // PEM server certificate and key of the https listener; empty: the test certificate.
    QString certFile;
    QString keyFile;
};

// One registration function per feature, each in its own *_routes.cpp; main() calls them all.
void addHealthRoutes(QHttpServer &server);
void addRegistryRoutes(QHttpServer &server, const Sample &sample);
// The placement lists for the hub and the pictures they show, drawn at start.
// `all`: an item of every type; otherwise a normal day (one top, one foot, one pop-up).
void addPlacementsRoutes(QHttpServer &server, const Sample &sample, bool all);
// The hub's content manifest and files from data/app-content/hub.
void addContentRoutes(QHttpServer &server, const Sample &sample);
// Elder mode's city list and a panchang for each city, worked out for today.
void addAstroRoutes(QHttpServer &server);
// The store designs (the name plate) from data/design.<store>.json.
void addDesignRoutes(QHttpServer &server, const Sample &sample);
// The help topics (data/help.hub.json), answers to questions and support tickets.
void addHelpRoutes(QHttpServer &server, const Sample &sample);
// Makes the update archive and serves it; registered before the registry so its offer wins.
// An error text when the update cannot be offered.
QString addUpdateRoutes(QHttpServer &server, const Sample &sample, const UpdateSettings &settings);
// The account sign-in (login, two-step code, logout) and the admin owner check.
void addAuthRoutes(QHttpServer &server, std::shared_ptr<Accounts> accounts);
// The signed-in person's insights for 7, 30 or 90 days (English or Hindi) and their actions.
void addInsightsRoutes(QHttpServer &server, std::shared_ptr<Accounts> accounts);
// The owner's console: overview, approvals, people, stores, orders and codes, with actions.
void addAdminRoutes(QHttpServer &server, std::shared_ptr<Accounts> accounts);
// Registered last: its patterns are the broadest below "/static/".
void addStaticRoutes(QHttpServer &server, const Sample &sample);
// Appends a JSON line per answered request to the file at `path`; an error text when it cannot
// be opened.
QString addRequestLog(QHttpServer &server, const QString &path);
