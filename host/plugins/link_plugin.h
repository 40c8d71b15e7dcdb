#pragma once

class PluginRegistrar;

// Link opening for the app: hands a link to the system's handler for its scheme (browser,
// dialler, mail program).
void registerLinkPlugin(PluginRegistrar &registrar);
