#pragma once

#include <stdexcept>
#include <string>

namespace hub_installer {

// Ends the install: its text is the one line the log gets, and everything staged so far is
// removed by whoever catches it.
class InstallError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string &why)
{
    throw InstallError(why);
}

} // namespace hub_installer
