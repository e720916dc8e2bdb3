// tests/support/temp_folder.cpp — fresh folders for the tests' files.
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

// Makes a uniquely named folder through mkdtemp; the game variant adds subfolders and points the
// process environment at them, so call it before the game reads those variables.
std::filesystem::path tst_TempFolder(const char* tag)
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / ("qh_" + std::string(tag) + "_XXXXXX")).string();
    // mkdtemp writes the chosen characters over the X's in place, so it needs a writable,
    // null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        ADD_FAILURE() << "cannot make a folder like " << pattern;
        return {};
    }
    return std::filesystem::path(name.data());
}

std::filesystem::path tst_GameFolder(const char* tag)
{
    std::filesystem::path folder = tst_TempFolder(tag);
    // With an empty path, "home" and "data" would land in the current directory.
    if (folder.empty()) return folder;
    std::filesystem::create_directories(folder / "home");
    std::filesystem::create_directories(folder / "data");
    setenv("QUILLHAVEN_HOME", (folder / "home").c_str(), 1);
    setenv("QUILLHAVEN_DATA", (folder / "data").c_str(), 1);
    unsetenv("QUILLHAVEN_CD");
    // The 1 overwrites the "offscreen" that test_env.cpp may have set at startup.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return folder;
}
