#pragma once

// Modules with once-per-process state (shared runs, caches, stores) register how a test puts
// them back to their first-use state; the test fixture resets them all, so no test inherits
// another's runs and no module is forgotten.
namespace moduleState {

using Reset = void (*)();

// Registers a module's reset; declare one `ResetRegistration` at namespace scope in the
// module's source file.
void registerReset(Reset reset);

// Runs every registered reset, in registration order.
void resetAllForTest();

struct ResetRegistration
{
    explicit ResetRegistration(Reset reset) { registerReset(reset); }
};

} // namespace moduleState
