#pragma once

#include <QString>
#include <functional>
#include <vector>

class Engine;
class PluginRegistrar;

// A plug-in: its name (which also names its service in the console line of a failed
// registration) and its one registration function, which throws std::exception on failure.
struct HostPlugin
{
    QString name;
    std::function<void(PluginRegistrar &)> registerWith;
};

// The host's plug-ins in registration order: speech first, then link opening.
std::vector<HostPlugin> hostPlugins();

// Registers each plug-in with the registrar for its name, in order. A failing one prints the
// app's console line and the next one still registers. Gives the number that failed.
int registerPlugins(Engine &engine, const std::vector<HostPlugin> &plugins);
