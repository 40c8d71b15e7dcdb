#include "platform/timeouts.h"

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
    g_divisor = std::max(1, divisor);
}

} // namespace timeouts
