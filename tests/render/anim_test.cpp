// tests/render/anim_test.cpp — sprite banks, animated textures and sprite animation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/memory.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/texture.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "tools/level_writer.h"
#include "tools/sprite_writer.h"
#include "tools/tpl_writer.h"
#include "world/camera.h"
#include "world/object.h"

namespace {

// A file holding the bytes, positioned at its start.
FILE* TempFile(const Bytes& bytes)
{
    // The write leaves the position at the end of the file, so without the rewind a reader would
    // find no data. An empty `bytes` skips the write and gives an empty file.
    FILE* f = tmpfile();
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    return f;
}

// Each test starts with empty banks and fixed screen width, frame step and camera heading, then
// fills the banks through LoadTail from bytes built in memory. Expected addresses such as
// &gSprites[1] follow from the order in which the test lists its descriptions.
class AnimTest : public testing::Test {
protected:
    void SetUp() override
    {
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        anm_CleanUp();
        // The scroll test counts on this width: at 640 a speed of 64 moves a texture by 64 per
        // update, at 320 by 32.
        gScreenWidth = 640;
        gFrameStep = 4096;
        gCameraHeading = 0;
    }
    void TearDown() override { anm_CleanUp(); }

    // Runs the whole tail through the readers in the loader's order; the address behind the database.
    static u8* LoadTail(const Bytes& tail)
    {
        FILE* f = TempFile(tail);
        u8* p = anm_LoadTplRam(f);
        fclose(f);
        if (!p) return nullptr;
        // Each reader returns the address where the next block starts, so the order of the calls
        // is the order of the blocks in the tail. Only the loader's own result is checked here; a
        // later reader gets whatever the one before it returned, which is how a damaged tail
        // passes through all four.
        p = anm_SetSprites(p);
        p = reinterpret_cast<u8*>(ren_SetTextureRects(reinterpret_cast<u32*>(p)));
        p = anm_SetAnimTextures(p);
        return anm_LoadAnims(p);
    }
};

std::vector<SpriteDesc> GlobalSprites()
{
    // The order matters: the tests expect SHADOW at index 0, the fallback CHECKBOARD at 1 and COIN
    // at 2.
    return { { "SHADOW", spw_Sprite(1, 0, 0, 32, 16) },
             { "CHECKBOARD", spw_Sprite(0, 0, 0, 16, 16) },
             { "COIN", spw_Sprite(2, 64, 64, 8, 8) } };
}

AnimSetDesc Set(const char* name, std::vector<AnimDesc> anims, int frames, u8 duration = 1)
{
    AnimSetDesc s{ name, std::move(anims), {} };
    // Frame i is 10 + i wide and 20 + i high, so every frame has its own size and the set's height
    // and half width can be worked out by hand. With 16 frames the widths run from 10 to 25 and
    // the heights from 20 to 35.
    for (int i = 0; i < frames; i++) s.frames.push_back(spw_Frame(0, u8(i), 0, u8(10 + i), u8(20 + i), duration));
    return s;
}

TEST_F(AnimTest, LookupsFindExactNamesAndFallBackToCheckboard)
{
    ASSERT_NE(LoadTail(spw_LevelTail(GlobalSprites(), {}, {}, {}, {})), nullptr);
    ASSERT_EQ(gSpriteCount, 3u);
    EXPECT_EQ(anm_FindSprite("SHADOW"), &gSprites[0]);
    EXPECT_EQ(anm_FindSprite("COIN")->u, 64);
    EXPECT_EQ(anm_FindSprite("SHADO"), &gSprites[1]);   // whole names only
    EXPECT_EQ(anm_FindSprite("shadow"), &gSprites[1]);
    EXPECT_EQ(anm_FindMapSprite("COIN"), &gSprites[1]);   // a map name never falls back to the global bank
    EXPECT_EQ(anm_FindQuestSprite("COIN"), &gSprites[2]);
    EXPECT_EQ(ren_FindTextureRect("COIN"), &gSprites[2]);   // an empty mesh table asks the global bank
}

TEST_F(AnimTest, LookupWithoutCheckboardGivesNull)
{
    ASSERT_NE(LoadTail(spw_LevelTail({ { "SHADOW", spw_Sprite(1, 0, 0, 32, 16) } }, {}, {}, {}, {})), nullptr);
    EXPECT_EQ(anm_FindSprite("MISSING"), nullptr);
    // SHADOW was in the bank a moment ago, so a null result afterwards shows that the clean-up
    // empties it.
    anm_CleanUp();
    EXPECT_EQ(anm_FindSprite("SHADOW"), nullptr);
}

TEST_F(AnimTest, MenuBanksForceClutAndMapPagesFollowTheLevelPages)
{
    // Map pages are numbered from behind the level's pages, so this count has to be in place
    // before the map sprites are loaded.
    gLevelPageCount = 5;
    Sprite place = spw_Sprite(3, 0, 0, 8, 8, 1);
    // Only TOWN gets a position. NOWHERE stays without one, and anm_GetMapPlaces is expected to
    // leave it out and return 1.
    place.x = 10, place.y = 20;
    Bytes tail = spw_MenuTail({ { "MAPFRAME", spw_Sprite(2, 0, 0, 8, 8, 1) } },
                              { { "TOWN", place }, { "NOWHERE", spw_Sprite(0, 0, 0, 8, 8) } },
                              spw_MapAreas({ "TOWN" }, { { 0, 0, 0, 1, 2, 3, 4 } }));
    testing::internal::CaptureStdout();
    anm_LoadMapSprites(TempFile(tail), u32(tail.size()));
    // The loader prints the bytes left in its buffer, which is the buffer size less the length of
    // the tail.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::to_string(MAP_SPRITE_BUFFER - int(tail.size())) + "\n");
    Sprite* s = anm_FindMapSprite("TOWN");
    ASSERT_NE(s, nullptr);
    // The sprite was written with 1 as its last argument; the loader overrides the palette row
    // with 3.
    EXPECT_EQ(s->clutRow, 3);
    // The page number is split into a multiple of 8 and a remainder: page 8 gives row 8 and column
    // 0.
    EXPECT_EQ(s->pageColumn, 0);   // 3 + 5 = 8
    EXPECT_EQ(s->pageRow8, 8);
    const char* names[4];
    Sprite* sprites[4];
    ASSERT_EQ(anm_GetMapPlaces(names, sprites), 1);
    EXPECT_STREQ(names[0], "TOWN");
    ASSERT_EQ(gMapAreaCount, 1u);
    EXPECT_STREQ(gMapAreas[0].name, "TOWN");
    EXPECT_EQ(gMapRects[0].height, 4);
    // SetUp does not reset this count, so it is put back by hand for the tests that follow.
    gLevelPageCount = 0;

    Bytes kfg = spw_MenuTail({ { "KEYPAD", spw_Sprite(1, 0, 0, 8, 8) } }, {}, {});
    testing::internal::CaptureStdout();
    anm_LoadKfgSprites(TempFile(kfg), u32(kfg.size()));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(LoadTail(spw_LevelTail(GlobalSprites(), {}, {}, {}, {})), nullptr);
    EXPECT_EQ(anm_FindSprite("KEYPAD")->clutRow, 3);   // the key-configuration groups come second
}

TEST_F(AnimTest, MenuTailLargerThanItsBufferLeavesTheBankEmpty)
{
    // The zero block is as long as the whole buffer, so the group in front of it is enough to push
    // the tail over the limit.
    Bytes big = spw_MenuTail({ { "QL_1", spw_Sprite(1, 0, 0, 8, 8) } }, {}, Bytes(QUEST_SPRITE_BUFFER, 0));
    testing::internal::CaptureStdout();
    anm_LoadQuestSprites(TempFile(big), u32(big.size()));
    std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 tests for a prefix: the number of bytes left is negative, so a minus
    // sign follows the label.
    EXPECT_EQ(out.rfind("questRAM : -", 0), 0u) << out;
    EXPECT_EQ(gQuestSprites[0].count, 0u);
    EXPECT_EQ(anm_FindQuestSprite("QL_1"), nullptr);
}

TEST_F(AnimTest, DamagedMapScreenTailsFailCleanly)
{
    Sprite place = spw_Sprite(3, 0, 0, 8, 8);
    place.x = 10, place.y = 20;
    const Bytes good = spw_MenuTail({ { "MAPFRAME", spw_Sprite(2, 0, 0, 8, 8) } },
                                    { { "TOWN", place }, { "NOWHERE", spw_Sprite(0, 0, 0, 8, 8) } },
                                    spw_MapAreas({ "TOWN" }, { { 0, 0, 0, 1, 2, 3, 4 } }));
    // The first group takes 32 bytes and the second 48. These offsets depend on the names and
    // sprites listed above, so a change there has to be carried over here.
    const size_t second = 32, areas = 32 + 48;   // where the second group and the map areas start
    struct Case {
        const char* what;
        size_t at;
        u32 value;
        size_t cut;   // bytes dropped from the end
        // Damage in the map areas alone leaves the sprite groups usable, while damage in the
        // second group empties that group as well.
        bool groupsKept;
    } cases[] = {
        { "huge area count", areas + 12, 0x10000000, 0, true },
        { "huge rectangle count", areas + 16, 0xFFFFFFFF, 0, true },
        { "rectangles past the tail", areas + 16, 2, 0, true },
        { "tail ends inside the area counts", 0, 0, 40, true },
        { "huge second-group count", second, 0x7FFFFFFF, 0, false },
        { "second group past the tail", 0, 0, 50, false },
    };
    for (const Case& c : cases) {
        Bytes tail = good;
        // A row with a cut shortens the tail and ignores `at` and `value`; a row without one
        // overwrites a single 32-bit word.
        if (c.cut)
            tail.resize(tail.size() - c.cut);
        else
            bw_PutU32(tail, c.at, c.value);
        testing::internal::CaptureStdout();
        anm_LoadMapSprites(TempFile(tail), u32(good.size()));   // a short file reads fewer bytes
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(gMapAreaCount, 0u) << c.what;
        EXPECT_EQ(gMapRectCount, 0u) << c.what;
        EXPECT_EQ(gMapAreas, nullptr) << c.what;
        EXPECT_EQ(gMapSprites[1].count, c.groupsKept ? 2u : 0u) << c.what;
        // With null for both arrays the call only counts the places, so TOWN gives 1 as long as
        // the group was kept.
        EXPECT_EQ(anm_GetMapPlaces(nullptr, nullptr), c.groupsKept ? 1 : 0) << c.what;
    }
}

TEST_F(AnimTest, ViewVariantsAreGroupedUnderTheirBaseName)
{
    // Each row gives the name, the first frame, the number of frames and the animation that
    // follows. An animation that names itself loops, and 255 means that nothing follows. The rows
    // use frames 0 to 15, hence the 16 frames of the set.
    std::vector<AnimDesc> anims = { { "WALK0", 0, 2, 0 },   { "WALK1", 2, 2, 1 },   { "WALK2", 4, 2, 2 },
                                    { "WALK3", 6, 2, 3 },   { "WALK4", 8, 2, 4 },   { "WAIT", 10, 1, 5 },
                                    { "DIE1", 11, 1, 255 }, { "DIE2", 12, 1, 255 }, { "HIT0", 13, 1, 255 },
                                    { "HIT1", 14, 1, 255 }, { "HIT2", 15, 1, 255 } };
    ASSERT_NE(LoadTail(spw_LevelTail(GlobalSprites(), {}, {}, { Set("HERO", anims, 16) }, {})), nullptr);
    int set = anm_FindSet("HERO");
    ASSERT_EQ(set, 0);
    Anim* a = anm_SetAnims(&gAnimSets[0]);
    EXPECT_STREQ(a[0].name, "WALK");
    // The number of variants decides the number of views: the five of WALK stand for 8 directions,
    // the three of HIT for 4, and the two of DIE for 2. A name without variants such as WAIT has a
    // single view.
    EXPECT_EQ(a[0].viewDirs, 8);
    EXPECT_EQ(a[5].viewDirs, 1);
    EXPECT_EQ(a[6].viewDirs, 2);
    EXPECT_EQ(a[8].viewDirs, 4);
    EXPECT_EQ(anm_FindAnim(set, "WALK"), 0);
    EXPECT_EQ(anm_FindAnim(set, "WAIT"), 5);
    // Only the first variant loses its digit. WALK0 at index 0 becomes WALK, while index 1 can
    // still be found as WALK1.
    EXPECT_EQ(anm_FindAnim(set, "WALK1"), 1);   // the variants keep their names
    EXPECT_EQ(anm_FindAnim(set, "RUN"), -1);
    EXPECT_EQ(anm_FindAnim(-1, "WALK"), -1);
    EXPECT_EQ(anm_FindSet("NOBODY"), -1);
    EXPECT_EQ(anm_FindFrame("HERO", "WAIT", 0), &anm_SetFrames(&gAnimSets[0])[10]);
    // The index is added to the animation's first frame and checked against the set, not against
    // the animation: WALK has two frames of its own, yet 0 + 9 gives frame 9 of the set.
    EXPECT_EQ(anm_FindFrame("HERO", "WALK", 9), &anm_SetFrames(&gAnimSets[0])[9]);
    EXPECT_EQ(anm_FindFrame("HERO", "RUN", 0), nullptr);
    EXPECT_EQ(anm_FindFrame("HERO", "WALK", 16), nullptr);   // past the set's frames
    // This is the height of the tallest frame, 20 + 15.
    EXPECT_EQ(gAnimSetInfo[0].height, 35);
    // Half the average width, rounded up: the widths 10 to 25 add up to 280, 280 / 16 gives 17,
    // and (17 + 1) / 2 gives 9.
    EXPECT_EQ(gAnimSetInfo[0].halfWidth, (((10 + 25) * 16 / 2) / 16 + 1) / 2);
    // The hit and die entries are read only after this call. They are the indices of the first HIT
    // and DIE variants in the list, 8 and 6.
    anm_SetHitDieInfo();
    EXPECT_EQ(gAnimSetInfo[0].hitAnim, 8);
    EXPECT_EQ(gAnimSetInfo[0].dieAnim, 6);   // "DIE1" and "DIE2" became "DIE" with two views
}

TEST_F(AnimTest, EightViewsChooseAndMirrorByHeading)
{
    std::vector<AnimDesc> anims = {
        { "WALK0", 0, 1, 0 }, { "WALK1", 1, 1, 1 }, { "WALK2", 2, 1, 2 }, { "WALK3", 3, 1, 3 }, { "WALK4", 4, 1, 4 }
    };
    ASSERT_NE(LoadTail(spw_LevelTail(GlobalSprites(), {}, {}, { Set("HERO", anims, 5) }, {})), nullptr);
    AnimFrame* frames = anm_SetFrames(&gAnimSets[0]);
    struct Case {
        i16 heading;
        int frame, mirror;
    } cases[] = { { 0, 0, 0 }, { 512, 1, 0 }, { 2048, 4, 0 }, { 2560, 3, 1 }, { 3584, 1, 1 } };
    for (const Case& c : cases) {
        // A fresh state for each heading keeps one case from carrying its animation progress into
        // the next.
        SpriteAnimState s = { 0, 16, 0, 0, -1, 0 };
        AnimFrame* out = nullptr;
        // Starting from -1, a mirror flag that was never written would fail both the 0 and the 1
        // cases.
        int mirror = -1;
        anm_UpdateSpriteAnim(&s, c.heading, &out, &mirror, ofa_WALKING);
        EXPECT_EQ(out, &frames[c.frame]) << c.heading;
        EXPECT_EQ(mirror, c.mirror) << c.heading;
    }
}

TEST_F(AnimTest, OneShotEndsOnItsLastFrameAndChainedSwitches)
{
    std::vector<AnimDesc> anims = {
        { "ATTACK", 0, 2, 255 }, { "JUMP", 2, 2, 2 }, { "FALL", 4, 1, 2 }, { "SIT", 5, 1, 255 }
    };
    AnimSetDesc set = Set("HERO", anims, 6, 2);   // frames of 32 ticks, 16 ticks per update
    // Frame 5 is the only frame of SIT, the animation used further down to check that a duration
    // of 0 holds.
    set.frames[5].duration = 0;
    ASSERT_NE(LoadTail(spw_LevelTail(GlobalSprites(), {}, {}, { set }, {})), nullptr);
    AnimFrame* frames = anm_SetFrames(&gAnimSets[0]);
    AnimFrame* out;
    int mirror;
    struct Step {
        int frame, result;
    };

    SpriteAnimState s = { 0, 16, 0, 0, -1, 0 };
    // The result stays 1 while the animation runs. The second update reaches 32 ticks and moves on
    // to frame 1, the third is at 48, and the fourth reaches 64, where the one-shot ends: it
    // returns 0 and keeps showing its last frame.
    const Step oneShot[] = { { 0, 1 }, { 1, 1 }, { 1, 1 }, { 1, 0 }, { 1, 0 } };
    for (const Step& st : oneShot) {
        EXPECT_EQ(anm_UpdateSpriteAnim(&s, 0, &out, &mirror, ofa_WALKING), st.result);
        EXPECT_EQ(out, &frames[st.frame]);
    }

    s = { 0, 16, 0, 1, -1, 0 };
    // JUMP owns frames 2 and 3 and names animation 2 as its successor. At 64 ticks the update
    // shows FALL's frame 4 at once and still returns 1, because a chained animation has not ended.
    const Step chained[] = { { 2, 1 }, { 3, 1 }, { 3, 1 }, { 4, 1 } };
    for (const Step& st : chained) {
        EXPECT_EQ(anm_UpdateSpriteAnim(&s, 0, &out, &mirror, ofa_WALKING), st.result);
        EXPECT_EQ(out, &frames[st.frame]);
    }
    EXPECT_EQ(s.anim, 2);   // chained to FALL
    // The switch changes `anim` first. `shownAnim` catches up with the next update, which is when
    // the new animation restarts at its frame 0.
    EXPECT_EQ(s.shownAnim, 1);
    anm_UpdateSpriteAnim(&s, 0, &out, &mirror, ofa_WALKING);
    EXPECT_EQ(s.shownAnim, 2);   // started afresh
    EXPECT_EQ(s.frame, 0);

    s = { 0, 16, 0, 3, -1, 0 };   // a frame of duration 0 holds
    for (int i = 0; i < 5; i++) EXPECT_EQ(anm_UpdateSpriteAnim(&s, 0, &out, &mirror, ofa_WALKING), 1);
    EXPECT_EQ(out, &frames[5]);
    // SIT has no successor, yet it reports 1 for as long as its frame holds; with the dead flag
    // the same state reports 0.
    EXPECT_EQ(anm_UpdateSpriteAnim(&s, 0, &out, &mirror, ofa_WALKING | ofa_DEAD), 0);

    s = { 0, 16, 0, 0, -1, 0 };   // not walking: the first frame stays
    for (int i = 0; i < 4; i++) anm_UpdateSpriteAnim(&s, 0, &out, &mirror, 0);
    EXPECT_EQ(out, &frames[0]);
}

TEST_F(AnimTest, MissingSetShowsDummyOrNothing)
{
    SpriteAnimState s = { 0, 16, -1, 0, -1, 0 };
    // Any address other than null will do here: the check for null below then proves that the
    // update wrote to `out`.
    AnimFrame* out = reinterpret_cast<AnimFrame*>(&s);
    int mirror;
    ASSERT_NE(LoadTail(spw_LevelTail(GlobalSprites(), {}, {}, { Set("HERO", { { "WALK", 0, 1, 0 } }, 1) }, {})),
              nullptr);
    EXPECT_EQ(anm_UpdateSpriteAnim(&s, 0, &out, &mirror, 0), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(gDummyAnimSet, -1);

    // DUMMY's animation X starts at frame 1 rather than 0, so the last check also shows that the
    // animation's first frame is used and not simply the first frame of the set.
    std::vector<AnimSetDesc> sets = { Set("HERO", { { "WALK", 0, 1, 0 } }, 1), Set("DUMMY", { { "X", 1, 1, 0 } }, 3) };
    ASSERT_NE(LoadTail(spw_LevelTail(GlobalSprites(), {}, {}, sets, {})), nullptr);
    EXPECT_EQ(gDummyAnimSet, 1);
    s.set = 0, s.anim = 7;   // an animation the set does not have
    // The fallback to DUMMY covers a valid set with an unknown animation as well as a missing set.
    // The dead flag makes the result 0 even though a frame is shown.
    EXPECT_EQ(anm_UpdateSpriteAnim(&s, 0, &out, &mirror, ofa_DEAD), 0);
    EXPECT_EQ(out, &anm_SetFrames(&gAnimSets[1])[1]);
}

TEST_F(AnimTest, AnimatedTexturesScrollFlipAndWrap)
{
    AnimTexture t = {};
    t.period = 2;
    t.frameCount = 3;
    // A frame holds u in its low byte and v in its high byte, so the flips move the texture by 16
    // in u or 16 in v.
    t.frames[0] = 0x0000, t.frames[1] = 0x0010, t.frames[2] = 0x1000;
    // Speeds are subtracted from the scroll position, so -64 moves u up to 64 and 256 moves v down
    // past 0.
    t.uSpeed = -64;
    t.uWrap = 0x2000;
    t.vSpeed = 256;
    t.vWrap = 0x1000;
    std::vector<SpriteDesc> mesh = { { "WATER_A", spw_Sprite(0, 0, 0, 32, 32, 0, 0) } };
    ASSERT_NE(LoadTail(spw_LevelTail(GlobalSprites(), mesh, { t }, {}, {})), nullptr);
    ASSERT_EQ(gAnimTextureCount, 1u);
    AnimTexture* a = anm_FindAnimTexture("WATER_A");
    ASSERT_EQ(a, &gAnimTextures[0]);
    EXPECT_EQ(anm_FindAnimTexture("SHADOW"), nullptr);
    anm_UpdateAnimTextures();
    EXPECT_EQ(a->uScroll, 64);       // 64/256 texel per frame
    EXPECT_EQ(a->vScroll, 0x0F00);   // 0 - 256 wraps by adding the wrap size
    EXPECT_EQ(a->frame, 1);          // timer -16 -> +16
    // The whole-texel part of the scroll is added to the frame. The u scroll of 64 is still below
    // one texel and adds nothing; v is 0x0F00, so the result is 0x0F10.
    EXPECT_EQ(a->current, u16(0x0010 + ((a->vScroll >> 8) << 8)));
    gScreenWidth = 320;
    anm_UpdateAnimTextures();
    EXPECT_EQ(a->uScroll, 96);   // half as fast
    gScreenWidth = 640;
    // 32 short of the wrap size, a step of 64 overshoots by 32, and that remainder is kept.
    a->uScroll = 0x2000 - 32;
    anm_UpdateAnimTextures();
    EXPECT_EQ(a->uScroll, 32);   // wrapped at its wrap size
    a->frameCount = 0;           // damaged: never divides by zero
    a->period = 1;
    anm_UpdateAnimTextures();
    EXPECT_EQ(a->frame, 0);
}

// Tails that must be refused without reading outside their blocks.
TEST_F(AnimTest, DamagedBanksFailCleanly)
{
    // This is the undamaged tail that the cases below are derived from. It is loaded at the end to
    // show that the damage alone caused the refusals and that they leave nothing behind to disturb
    // a later load.
    Bytes good = spw_LevelTail(GlobalSprites(), {}, {}, { Set("HERO", { { "WALK", 0, 2, 0 } }, 2) }, {});
    Bytes groupOnly = spw_Group(GlobalSprites());
    struct Case {
        const char* what;
        Bytes tail;
        bool spritesKept;
    };
    std::vector<Case> cases;
    auto patched = [&](const char* what, size_t at, std::vector<u8> bytes, bool kept) {
        Bytes b = good;
        for (size_t i = 0; i < bytes.size(); i++) b[at + i] = bytes[i];
        cases.push_back({ what, b, kept });
    };
    // Values are stored low byte first, so these four bytes make the count 0x7FFFFFFF.
    patched("huge sprite count", 0, { 0xff, 0xff, 0xff, 0x7f }, false);
    patched("name area past the end", 4, { 0xff, 0xff, 0xff, 0xff }, false);
    patched("entry length 0", 8, { 0 }, false);
    patched("entry length 1", 8, { 1 }, false);
    patched("negative entry length", 8, { 0x80 }, false);
    // The entry for SHADOW has its length at 8 and its letters at 9 to 14, which puts the
    // terminating zero at 15.
    patched("name not terminated", 8 + 7, { 'X' }, false);
    // An empty group takes 8 bytes, its count and the size of its name area, and the animated
    // textures add a 4-byte count of 0.
    size_t db = groupOnly.size() + 8 + 4;   // behind the empty mesh group and animated textures
    patched("huge set count", db, { 0xff, 0xff, 0xff, 0xff }, true);
    // The set record starts behind the 4-byte set count and is 44 bytes long, with its number of
    // frames at byte 33. The animation record follows it, with its number of frames at byte 17; 9
    // is more than the two frames the set has.
    patched("set without frames", db + 4 + 33, { 0 }, true);
    patched("animation past the frames", db + 4 + 44 + 17, { 9 }, true);
    patched("animation without frames", db + 4 + 44 + 17, { 0 }, true);
    cases.push_back({ "cut inside the sprites", Bytes(good.begin(), good.begin() + 20), false });
    cases.push_back({ "cut inside the database", Bytes(good.begin(), good.end() - 10), true });
    Bytes at = good;
    // Two bytes are left of the 4-byte count, so it cannot be read whole.
    at.resize(groupOnly.size() + 8 + 2);
    cases.push_back({ "cut inside the animated-texture count", at, true });
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        LoadTail(c.tail);
        std::string out = testing::internal::GetCapturedStdout();
        // A refused tail has to report itself with at least one printed line.
        EXPECT_NE(out.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(gSpriteCount, c.spritesKept ? 3u : 0u) << c.what;
        EXPECT_EQ(gAnimSetCount, 0u) << c.what;
        EXPECT_EQ(anm_FindSet("HERO"), -1) << c.what;
        // The state asks for set 0 although no set was loaded, so the update must check the index
        // against the count and give no frame.
        SpriteAnimState s = { 0, 16, 0, 0, -1, 0 };
        AnimFrame* frame;
        int mirror;
        anm_UpdateSpriteAnim(&s, 0, &frame, &mirror, ofa_WALKING);
        EXPECT_EQ(frame, nullptr) << c.what;
    }
    testing::internal::CaptureStdout();
    EXPECT_NE(LoadTail(good), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gAnimSetCount, 1u);
}

// Bilinear filtering reads one texel beyond a face's texture rectangle: none of them may be the key.
TEST_F(AnimTest, SampleTerrainTilesHaveNoKeyTexelWithinFilterReach)
{
    for (bool high : { false, true }) {
        TplDesc set = spw_SampleLevelSet(high);
        ASSERT_NE(LoadTail(set.tail), nullptr);
        for (const std::string& name : levw_SampleTown(4, 4).textureNames) {
            const Sprite* r = ren_FindTextureRect(name.c_str());
            ASSERT_NE(r, nullptr) << name;
            // pageRow8 is a multiple of 8 and pageColumn lies below 8, so joining their bits gives
            // the page index again.
            size_t page = size_t(r->pageRow8 | r->pageColumn);
            ASSERT_LT(page, set.pages8.size()) << name;
            // Both loops start one texel before the rectangle and run up to and including the
            // texel behind it, which covers the reach of the filter on all four sides.
            for (int y = r->v - 1; y <= r->v + r->height; y++)
                for (int x = r->u - 1; x <= r->u + r->width; x++) {
                    // Coordinates wrap within a page of 256 x 256, so the column left of 0 is
                    // column 255 of the same row.
                    size_t at = size_t((y & 255) * 256 + (x & 255));
                    // In the 8-bit pages the key is index 255; in the 16-bit pages a texel counts
                    // as the key when bit 0x8000 is clear.
                    EXPECT_NE(set.pages8[page][at], 255) << name << " " << x << "," << y;
                    if (high) {
                        EXPECT_TRUE(set.pages16[page][at] & 0x8000) << name << " " << x << "," << y;
                    }
                }
        }
    }
}

// A packet's texture coordinates are bytes: a rectangle that ends on the page's last column or row
// would end at 0 and stretch back over the whole page.
TEST_F(AnimTest, SampleSpritesAndFramesEndInsideTheirPage)
{
    TplDesc set = spw_SampleLevelSet(false);
    FILE* f = TempFile(set.tail);
    u8* p = anm_LoadTplRam(f);
    fclose(f);
    ASSERT_NE(p, nullptr);
    SpriteGroup sprites;
    // The group is read directly from the tail because the walk below needs the names next to the
    // sprites.
    ASSERT_NE(anm_ReadGroup(&sprites, p, anm_TplRamEnd(p)), nullptr);
    const u8* name = sprites.names;
    // The first byte of an entry is the distance to the next one, and the name starts right behind
    // it. Names and sprites advance together because they are stored in the same order.
    for (u32 i = 0; i < sprites.count; i++, name += name[0]) {
        const Sprite& s = sprites.sprites[i];
        std::string n(reinterpret_cast<const char*>(name + 1));
        EXPECT_LT(s.u + s.width, 256) << n;
        EXPECT_LT(s.v + s.height, 256) << n;
    }
    // The animation sets lie further back in the tail, so it is loaded a second time through all
    // the readers.
    ASSERT_NE(LoadTail(set.tail), nullptr);
    for (u32 k = 0; k < gAnimSetCount; k++) {
        const AnimFrame* frames = anm_SetFrames(&gAnimSets[k]);
        for (int i = 0; i < gAnimSets[k].frameCount; i++) {
            EXPECT_LT(frames[i].u + frames[i].width, 256) << gAnimSets[k].name << " " << i;
            EXPECT_LT(frames[i].v + frames[i].height, 256) << gAnimSets[k].name << " " << i;
        }
    }
}

TEST_F(AnimTest, SampleSetCarriesTheNamesTheGameStartsWith)
{
    for (bool high : { false, true }) {
        TplDesc set = spw_SampleLevelSet(high);
        testing::internal::CaptureStdout();
        ASSERT_NE(LoadTail(set.tail), nullptr);
        // A sound tail loads without printing anything, in contrast to the refused ones.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // A missing name comes back as this sprite and not as null, so the checks below compare
        // with it; a plain null check would pass for every name.
        Sprite* checkboard = anm_FindSprite("CHECKBOARD");
        ASSERT_NE(checkboard, nullptr);
        for (const char* name :
             { "SHADOW", "RUNE", "GLOWS", "BLACKGLOW", "COIN", "HP_MANA_FRAME", "HP_EMPTY", "MANA_EMPTY", "HP_FULL",
               "MANA_FULL", "HP_POISON", "FLASK_MASK", "RADARSYMBOLS", "PARTICLE_BLOB", "DUSTSTAR_YELLOW",
               "ODRICK_CAPE", "PARTICLE_FIRE", "PARTICLE_BIGFIRE" })
            EXPECT_NE(anm_FindSprite(name), checkboard) << name;
        EXPECT_NE(ren_FindTextureRect("GRASS_A"), checkboard);
        EXPECT_GE(gDummyAnimSet, 0);
        for (const char* setName : { "LEGS", "BODY", "HEAD" }) {
            int s = anm_FindSet(setName);
            ASSERT_GE(s, 0) << setName;
            int walk = anm_FindAnim(s, "WALK");
            ASSERT_GE(walk, 0);
            // Eight views show that the sample set supplies WALK in all five variants.
            EXPECT_EQ(anm_SetAnims(&gAnimSets[s])[walk].viewDirs, 8);
            for (const char* a : { "STAND", "ATTACK", "ATTACKE", "ATTACKC", "MISSILE", "MAGIC", "JUMP", "FALL", "PUSH",
                                   "PULL", "THROW", "PAIN", "DIE", "ANGRY" })
                EXPECT_GE(anm_FindAnim(s, a), 0) << setName << " " << a;
        }
    }
}

}   // namespace
