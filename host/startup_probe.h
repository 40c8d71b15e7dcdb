#pragma once

// Start-up milestones for measurement and for the tests that run the real program. Silent
// unless the environment variable SOLVANE_STARTUP_PROBE is set to 1; then each milestone
// writes one line to standard error:
//     solvane-probe <milestone> <milliseconds since start()> ms <peak memory> KiB
namespace startup_probe {

// Starts the clock; call it first thing in main().
void start();

bool enabled();

void mark(const char *milestone);

} // namespace startup_probe
