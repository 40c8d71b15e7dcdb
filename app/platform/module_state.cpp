#include "platform/module_state.h"

#include <vector>

namespace moduleState {

namespace {
std::vector<Reset> &resets()
{
    static std::vector<Reset> instance; // built on first use, so registration order is safe
    return instance;
}
} // namespace

void registerReset(Reset reset)
{
    resets().push_back(reset);
}

void resetAllForTest()
{
    for (const Reset reset : resets()) {
        reset();
    }
}

} // namespace moduleState
