// tests/support/sample_data.h — the sample data set, written by the mkdata program of this build.
#pragma once

#include <filesystem>

// Runs mkdata into `out` (its output goes to `log`); its exit code, or -1 when it did not run.
int tst_MakeSampleData(const std::filesystem::path& out, const std::filesystem::path& log);
