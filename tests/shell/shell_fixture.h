// tests/shell/shell_fixture.h — a fresh user and data folder per test, and game-file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "compat/file.h"
#include "tests/support/temp_folder.h"
#include "tools/shell_writers.h"

class ShellFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = tst_TempFolder("shell");
        ASSERT_FALSE(folder_.empty());
        setenv("QUILLHAVEN_HOME", folder_.c_str(), 1);
        setenv("QUILLHAVEN_DATA", folder_.c_str(), 1);
        unsetenv("QUILLHAVEN_CD");
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The bytes of a game file, or an empty vector with exists = false.
    static Bytes ReadGame(const char* name, bool* exists = nullptr)
    {
        Bytes out;
        FILE* f = fopen(name, "rb");
        if (exists) *exists = f != nullptr;
        if (!f) return out;
        u8 chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
        fclose(f);
        return out;
    }

    static void WriteGame(const char* name, const Bytes& bytes)
    {
        ASSERT_EQ(shw_WriteGameFile(name, bytes), 1) << name;
    }

    std::string folder_;
};
