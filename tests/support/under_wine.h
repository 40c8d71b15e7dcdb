#pragma once

// True when the test runs on Wine rather than on Windows: the few things Wine cannot do are
// skipped there, or served another way, with the reason.
bool underWine();

// Why a test that needs a client to distrust the tests' CA is skipped under Wine: Wine's Schannel
// takes no CA list from the program, so the tests' CA is in the test prefix's root store.
inline constexpr const char *kWineTrustsTheTestCa =
    "Wine's Schannel takes no CA list from the program, so the tests' CA is in the test "
    "prefix's root store: no client there can distrust it";
