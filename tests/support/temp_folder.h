// tests/support/temp_folder.h — a fresh folder for one test's files.
#pragma once

#include <filesystem>

// Makes "<system temp folder>/qh_<tag>_XXXXXX" and returns it; on failure an empty path and a
// failure of the running test. The test removes the folder itself (std::filesystem::remove_all).
std::filesystem::path tst_TempFolder(const char* tag);
