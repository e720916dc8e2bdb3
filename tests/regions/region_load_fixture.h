// The map change on a region's written sample files: a user folder of its own, the shell's calls
// that need a screen stubbed, and everything the loads leave behind cleaned up.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "audio/sound.h"
#include "render/texture.h"
#include "foundation/memory.h"
#include "foundation/transform.h"
#include "render/anim.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/camera_reset.h"
#include "ui/text.h"
#include "world/camera.h"
#include "world/respawn.h"
#include "world/keptmap.h"
#include "world/object.h"

class RegionLoadTest : public ShellFolderTest {
protected:
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        lev_FreeBlob();
        gCurrentMapEntry = nullptr;
        gRegionNames[0] = nullptr;
        gMapScreen = nullptr;
        saved_ = gMapChangeCalls;
        gMapChangeCalls.updateEffect = [] {};
        gMapChangeCalls.effectState = [] { return 0; };
        gMapChangeCalls.playMovie = [](const char*, u32) { return 0; };
        gGameMode = mode_PLAY;
        gForceMapReload = 0;
        trg_ClearKeptMaps();   // no map comes back as an earlier test left it
        FreshView();
    }
    void TearDown() override
    {
        hwr_CleanUp(3);
        snd_CleanUp();
        spn_CleanUp();
        anm_CleanUp();
        dlg_CleanUp(1);
        lev_FreeBlob();
        obj_ResetAll();
        gCurrentMapEntry = nullptr;
        gRegionNames[0] = nullptr;
        gMapChangeCalls = saved_;
        gGameMode = mode_PLAY;
        app_RequestMapChange(gRegionNumber, gMapNumber, 0, 0);   // no change left pending
        gGameMode = mode_PLAY;
        FreshView();
        ShellFolderTest::TearDown();
    }
    void Write(const std::string& name, const Bytes& bytes) { WriteGame(name.c_str(), bytes); }
    // The map change to that map, done within three frames.
    void Enter(int region, int map, int entry)
    {
        app_RequestMapChange(region, map, entry, 0);
        int frames = 0;
        while (frames < 3 && !app_ChangeMap()) frames++;
        ASSERT_LT(frames, 3) << "map " << map;
        ASSERT_NE(gLevelHeader, nullptr) << "map " << map;
    }
    MapChangeCalls saved_;

private:
    // The camera and view as the program starts them. Earlier tests' scenes turn, zoom and shake the
    // camera, and a run that steps the objects without the hero's camera still reads the view: a
    // spare object out of it is removed.
    static void FreshView()
    {
        tst_FreshCamera();
        gViewMatrix = Matrix{};
        for (Matrix& m : gViewRotMatrices) m = Matrix{};
        mth_InitTransformUnit();
        gViewport[0] = gViewport[1] = 0, gViewport[2] = 640, gViewport[3] = 480;
    }
};
