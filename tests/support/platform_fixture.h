// tests/support/platform_fixture.h — each test gets a fresh user folder and a clean platform layer.
#pragma once

#include "compat/com.h"
#include "compat/ddraw.h"
#include "compat/win32.h"
#include "platform/display.h"
#include "platform/velum.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// Surrounds each test with set-up and tear-down of the platform layer. COM calls left open earlier
// are unwound before the reset, so a test begins with one CoInitialize; tear-down cleans up the
// display while COM is still up.
class PlatformFixture : public ::testing::Test {
protected:
    std::filesystem::path dir;
    ScreenEnv env{};

    void SetUp() override
    {
        dir = tst_TempFolder("platform");
        // A failed assertion leaves SetUp here, and GoogleTest then skips the test body.
        ASSERT_FALSE(dir.empty());
        setenv("QUILLHAVEN_HOME", dir.c_str(), 1);
        setenv("QUILLHAVEN_DATA", dir.c_str(), 1);
        while (com_InitCount() > 0) CoUninitialize();
        w32_ResetForTest();
        ddraw_SetProfile(nullptr);
        CoInitialize(nullptr);
    }
    void TearDown() override
    {
        dx_CleanUp();
        ddraw_SetProfile(nullptr);
        w32_ResetForTest();
        while (com_InitCount() > 0) CoUninitialize();
        std::filesystem::remove_all(dir);
    }
};
