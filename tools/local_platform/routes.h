#pragma once

class QHttpServer;
class Sample;

// One registration function per feature, each in its own *_routes.cpp; main() calls them all.
void addHealthRoutes(QHttpServer &server);
void addRegistryRoutes(QHttpServer &server, const Sample &sample);
// The placement lists for the hub and the pictures they show, drawn at start.
void addPlacementsRoutes(QHttpServer &server, const Sample &sample);
// Registered last: its patterns are the broadest below "/static/".
void addStaticRoutes(QHttpServer &server, const Sample &sample);
