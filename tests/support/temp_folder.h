// tests/support/temp_folder.h — a fresh folder for one test's files.
#pragma once

#include <filesystem>

// Makes "<system temp folder>/qh_<tag>_XXXXXX" and returns it; on failure an empty path and a
// failure of the running test. The test removes the folder itself (std::filesystem::remove_all).
std::filesystem::path tst_TempFolder(const char* tag);

// A fresh folder for a whole game started headless: its user folder "home" and its data folder
// "data" made and named in the environment, no CD folder, SDL's dummy video driver (offscreen loads
// the EGL stack, whose unload the leak check reports; dummy draws the same). Empty on failure.
std::filesystem::path tst_GameFolder(const char* tag);
