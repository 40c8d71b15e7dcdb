#include "platform/timeouts.h"

#include <QtGlobal>

#include <algorithm>

namespace timeouts {
namespace {
int g_divisor = 1;
}

int scaled(std::chrono::milliseconds limit)
{
    return std::max<int>(1, static_cast<int>(limit.count() / g_divisor));
}

void setDivisorForTest(int divisor)
{
    // A slow runner (the Windows tests under Wine) gives the tests' time-outs this many times
    // longer.
    const int slower = std::max(1, qEnvironmentVariableIntValue("NUVORA_TEST_TIME_SCALE"));
    g_divisor = std::max(1, divisor / slower);
}

} // namespace timeouts
