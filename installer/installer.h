#pragma once

#include "archive.h"
#include "options.h"

namespace hub_installer {

// One install from start to end: wait for the hub, hold its lock, check the archive, unpack it
// beside the install, swap it in, log, and start the hub again when asked (also after a
// failure: the old install then starts). 0 when the new build is in place.
int runInstall(const Options &options, const ArchiveLimits &limits = {});

} // namespace hub_installer
