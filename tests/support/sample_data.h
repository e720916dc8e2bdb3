// tests/support/sample_data.h — the sample data set, written by the mkdata program of this build.
#pragma once

#include <filesystem>

// Runs mkdata into `out` (its output goes to `log`); its exit code, or -1 when it did not run.
int tst_MakeSampleData(const std::filesystem::path& out, const std::filesystem::path& log);

// True the first time in this process only: the game starts once per process (CTest runs each
// test in a process of its own), so a later start in the same process is skipped.
bool tst_ClaimGameStart();
