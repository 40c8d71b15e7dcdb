#pragma once

#include <string_view>

namespace hub_installer {

// For the tests' kill matrix: when HUB_INSTALLER_TEST_KILL_AFTER names `step`, the installer
// kills itself there as hard as the system allows (SIGKILL; TerminateProcess on Windows); with
// HUB_INSTALLER_TEST_STOP_AFTER (not on Windows) it stops itself until it is continued.
void reached(std::string_view step);

// HUB_INSTALLER_TEST_NO_EXCHANGE makes the swap take the two-step path a file system without
// an exchange would take.
bool exchangeAllowed();

} // namespace hub_installer
