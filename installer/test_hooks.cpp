/*
 * Lets tests halt the installer at named steps through environment variables, each compared
 * exactly with the step name whenever reached runs. It also lets tests force the swap onto its
 * two-step path.
 */
#include "test_hooks.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace hub_installer {
namespace {

bool named(const char *variable, std::string_view step)
{
    const char *value = std::getenv(variable);
    return value && step == value;
}

} // namespace

void reached(std::string_view step)
{
    if (named("HUB_INSTALLER_TEST_KILL_AFTER", step)) {
#ifdef _WIN32
        TerminateProcess(GetCurrentProcess(), 9);
#else
        std::raise(SIGKILL);
#endif
    }
#ifndef _WIN32
    if (named("HUB_INSTALLER_TEST_STOP_AFTER", step)) {
        std::raise(SIGSTOP);
    }
#endif
}

bool exchangeAllowed()
{
    return std::getenv("HUB_INSTALLER_TEST_NO_EXCHANGE") == nullptr;
}

} // namespace hub_installer
