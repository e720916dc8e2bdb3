// tests/render/particle_test.cpp — particles of every motion, their fades and freeing; glows that
// bounce, land, trail and streak; both pools' caps.
#include "render/particle.h"

#include "foundation/random.h"
#include "render/light.h"
#include "tests/render/effect_fixture.h"
#include "world/object.h"

namespace {

// Fixture for both the particle and the glow tests. The pools are globals, so each test starts by
// emptying them again; otherwise the counts checked below would include leftovers from the test
// before.
class ParticleTest : public EffectTest {
protected:
    Sprite* spark = nullptr;

    void SetUp() override
    {
        EffectTest::SetUp();
        LoadSprites();
        // The lookup needs the sprite bank, so it has to follow LoadSprites.
        spark = anm_FindSprite("SPARK");
        prt_Init();
        glw_Init();
    }
    // Returns null once the pool is full, so callers that write through the result rely on a free
    // slot. The centre is set to the starting position because the spiral kind orbits it. Fade and
    // fade speed stay as prt_Create leaves them, 256 each, which is full brightness from the first
    // frame.
    Particle* Make(u8 kind, i32 ahead, i16 life)
    {
        Particle* p = prt_Create(kind);
        if (!p) return nullptr;
        Ahead(p->pos, ahead);
        p->centre[0] = p->pos[0], p->centre[1] = p->pos[1], p->centre[2] = p->pos[2];
        p->sprite = spark;
        p->vx = p->vy = p->vz = 0;
        p->life = life;
        p->size = 4096;
        p->angle = 0;
        p->colour[0] = p->colour[1] = p->colour[2] = 128;
        return p;
    }
    // The update also draws, so the packets of the last frame must go first for Lines() to show a
    // single frame.
    static void Frame()
    {
        NewFrame();
        prt_Update();
    }
};

TEST_F(ParticleTest, FadesOutOverItsLastTicksAndIsFreedInItsSeventhFrame)
{
    // The figures fit a life that drops by 16 a frame and dims the colour once below 256: 100 - 16
    // = 84 and 128 x 84 >> 8 = 42. Six frames leave 4, and the seventh takes it below zero.
    Make(1, 2048, 100);
    Frame();
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Depth (3523 + 2048) / 4 three times: bucket 3 x 1392 x 682 >> 12. The point 4096 above lies
    // 647 pixels higher: k = 647 x 320 / 640 = 323, 16 x 323 >> 8 = 20 pixels wide and high.
    EXPECT_EQ(lines[0], "695 FLAT_TEX_QUAD code=0x2E flags=0x02 alpha=0 rgb=42,42,42 xy=(310,230) uv=(16,32) clut=64 "
                        "xy=(330,230) uv=(32,32) page=9/1 xy=(310,250) uv=(16,48) xy=(330,250) uv=(32,48)");
    for (int frame = 2; frame <= 6; frame++) {
        Frame();
        ASSERT_EQ(gParticleCount, 1) << frame;
    }
    Frame();
    EXPECT_EQ(gParticleCount, 0);
    EXPECT_EQ(gParticlesFree, PARTICLE_POOL_SIZE);
}

TEST_F(ParticleTest, EndlessParticleFadesInAndNeverAges)
{
    Particle* p = Make(1, 2048, PARTICLE_ENDLESS);
    // The fade rises before the draw, so the first frame already shows 128 x 64 >> 8 = 32. It
    // reaches 256 in the fourth frame and stays there, hence the repeated last colour.
    p->fade = 0, p->fadeSpeed = 64;
    const char* colours[] = { "rgb=32,32,32", "rgb=64,64,64", "rgb=96,96,96", "rgb=128,128,128", "rgb=128,128,128" };
    for (const char* c : colours) {
        Frame();
        std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c), std::string::npos) << lines[0];
    }
    for (int frame = 0; frame < 2000; frame++) prt_Update();
    EXPECT_EQ(p->life, PARTICLE_ENDLESS);
    EXPECT_EQ(gParticleCount, 1);
}

TEST_F(ParticleTest, EachKindMovesByItsOwnRule)
{
    Particle* straight = Make(1, 2048, 1000);
    straight->vx = 10, straight->vy = 20, straight->vz = 30;
    Particle* curving = Make(2, 2048, 1000);
    // For this kind vx is a heading and vz a speed. The heading turns by 100 before the step is
    // taken, so the position uses the sine and cosine of 100, not of 0.
    curving->vx = 0, curving->vz = 100;   // heading 0, speed 100
    Particle* spiral = Make(3, 2048, 1000);
    // Here vx is the turn per frame, vy the rise and vz the orbit's radius. The position uses the
    // radius from before it widens: 512 in the first frame, not 544.
    spiral->vx = 1024, spiral->vy = 64, spiral->vz = 512;   // a quarter turn a frame
    Particle* falling = Make(4, 2048, 1000);
    // Size doubles as the pull on this kind. It is taken from vy before the move, so two frames
    // give -40 and then -40 - 80 = -120.
    falling->size = 40;
    prt_Update();
    EXPECT_EQ(straight->pos[0], kFocus + 10);
    EXPECT_EQ(straight->pos[1], 20);
    EXPECT_EQ(straight->pos[2], kFocus + 2048 + 30);
    EXPECT_EQ(curving->vx, 100);
    EXPECT_EQ(curving->pos[0], kFocus + (gSinCosTable[100].sin * 100 >> 12));
    EXPECT_EQ(curving->pos[2], kFocus + 2048 + (gSinCosTable[100].cos * 100 >> 12));
    EXPECT_EQ(spiral->angle, 1024);
    EXPECT_EQ(spiral->pos[0], kFocus + 512);   // sin 1024 = 1
    EXPECT_EQ(spiral->pos[1], 64);
    EXPECT_EQ(spiral->vz, 512 + 32);   // the orbit widens by half the rise
    EXPECT_EQ(falling->vy, -40);
    EXPECT_EQ(falling->pos[1], -40);
    prt_Update();
    EXPECT_EQ(spiral->pos[1], 128);
    EXPECT_EQ(spiral->vz, 512 + 64);
    EXPECT_EQ(falling->vy, -80);
    EXPECT_EQ(falling->pos[1], -120);
}

TEST_F(ParticleTest, PoolHoldsThreeHundredFiftyAndCreateGivesADefinedLife)
{
    for (int i = 0; i < PARTICLE_POOL_SIZE; i++) ASSERT_NE(Make(1, 2048, 5000), nullptr) << i;
    EXPECT_EQ(prt_Create(1), nullptr);
    // An odd value that must not survive: the pool is full, so the slot freed here is the one the
    // next prt_Create hands out, and its life must read 0.
    gParticleStack[0]->life = 12345;
    gParticleStack[0]->pos[0] = -1;   // off the map: freed by the next update
    prt_Update();
    EXPECT_EQ(gParticlesFree, 1);
    Particle* again = prt_Create(2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->life, 0);
    EXPECT_EQ(again->fade, 256);
    EXPECT_EQ(again->fadeSpeed, 256);
    EXPECT_EQ(again->kind, 2);
}

TEST_F(ParticleTest, ParticlesThatCannotBeSeenAreFreed)
{
    Make(1, -4000, 5000);                   // behind the eye
    Make(1, 2048, 5000)->pos[0] += 6000;    // right of the screen
    Make(1, 60000, 5000)->pos[2] = 32000;   // far: beyond the last bucket? still on the map
    Make(1, 2048, 5000);                    // seen
    gPauseListOpen = 1;                     // paused: no motion, but still drawn and still freed
    Frame();
    EXPECT_EQ(gParticleCount, 1);
    EXPECT_EQ(Lines().size(), 1u);
    // An unchanged life shows that the pause stops ageing too. The survivor was made last yet is
    // found at index 0, so freeing has to keep the live particles at the front of the stack.
    EXPECT_EQ(gParticleStack[0]->life, 5000);
}

TEST_F(ParticleTest, FireLightSendsUpOneParticleAFrame)
{
    mth_SeedRand();
    lgt_Init();
    gLightingFlags = 1;
    i32 at[3];
    Ahead(at, 4096);
    Light* l = lgt_Create(at, 4096, 0, 2048, 3);
    ASSERT_NE(l, nullptr);
    TerrainLight terrain[LIGHT_LIST_SIZE];
    for (int frame = 1; frame <= 3; frame++) {
        // Only the lights are updated, never the particles, so the new ones neither age nor move
        // and their starting values can be checked exactly below.
        lgt_Update(kFocus - 12 * 2048, kFocus - 12 * 2048, reinterpret_cast<u8*>(terrain));
        EXPECT_EQ(gParticleCount, frame);
    }
    for (int i = 0; i < gParticleCount; i++) {
        const Particle* p = gParticleStack[i];
        EXPECT_EQ(p->kind, 1);
        EXPECT_EQ(p->sprite, anm_FindSprite("PARTICLE_FIRE"));   // not in this bank: the fallback sprite
        EXPECT_GE(p->size, 4500);
        // Bigger particles live longer but rise more slowly: size 4500 gives life 90 and vy 20500
        // >> 6 = 320.
        EXPECT_EQ(p->life, p->size / 50);
        EXPECT_EQ(p->vy, (25000 - p->size) >> 6);
        EXPECT_LE(std::abs(p->pos[0] - at[0]), 128);
    }
}

TEST_F(ParticleTest, GlowBouncesAtSpeedAndLandsWhenSlow)
{
    i32 at[3];
    Ahead(at, 2048, 100);
    Glow* g = glw_Create(at, 0, 10, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->colour[0], 128);
    EXPECT_EQ(g->blend, 1);
    // A step of -200 from height 100 would end below the ground. Only the height is restored; the
    // sideways step of 40 stands. The bounce then halves the speeds and turns the vertical one
    // upwards, and gravity comes off last: 200 / 2 - 10 = 90.
    g->velocity[0] = 40, g->velocity[1] = -200, g->velocity[2] = 0;
    g->life = 4000, g->lifeRate = 64;
    glw_Update();
    EXPECT_EQ(g->pos[1], 100);   // the step into the ground is undone
    EXPECT_EQ(g->pos[0], at[0] + 40);
    EXPECT_EQ(g->velocity[0], 20);
    EXPECT_EQ(g->velocity[1], 100 - 10);
    EXPECT_EQ(g->gravity, 10);

    // At a speed of 50 the glow lands instead of bouncing. Landing cuts the remaining life to
    // 1024, where fading begins, and the same update already takes off one life rate.
    g->pos[1] = 20, g->velocity[1] = -50;
    glw_Update();
    EXPECT_EQ(g->gravity, 0);
    EXPECT_EQ(g->life, 1024 - 64);
    i32 rest[3] = { g->pos[0], g->pos[1], g->pos[2] };
    int frames = 1;
    while (gGlowCount && frames < 100) glw_Update(), frames++;
    // The landing update counts as the first frame. The sixteenth brings life to exactly 0, which
    // still counts as alive; the seventeenth goes below and frees the glow.
    EXPECT_EQ(frames, 17);   // 1024 / 64 frames of fading after landing
    EXPECT_EQ(g->pos[0], rest[0]);
    EXPECT_EQ(g->pos[1], rest[1]);
}

TEST_F(ParticleTest, GlowLeavingTheMapDies)
{
    i32 at[3] = { 1100, 5000, kFocus };
    Glow* g = glw_Create(at, 0, 10, 0);
    // x goes from 1100 to 900, across the map's edge. With a life rate of 0 and a height of 5000,
    // neither age nor the ground can end this glow.
    g->velocity[0] = -200, g->life = 4000, g->lifeRate = 0;
    glw_Update();
    EXPECT_EQ(gGlowCount, 0);
}

TEST_F(ParticleTest, StreakFromHeadToOldestTrailPointAndTrailSprites)
{
    i32 at[3];
    Ahead(at, 2048, 1000);
    Glow* streak = glw_Create(at, 0, 0, 0);
    streak->life = 2000, streak->lifeRate = 0;
    streak->colour[0] = 200, streak->colour[1] = 100, streak->colour[2] = 40;
    glw_Update();
    // The glow has not moved, so both ends of the streak share one point; the tail has a quarter
    // of the head's colour. The line carries no page word, so a draw mode packet has to come
    // before it to set the blend.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "696 DRAWMODE code=0x80 flags=0x00 alpha=0 rgb=0,0,0 page=0/1",
                           "696 GOURAUD_LINE code=0x52 flags=0x00 alpha=0 rgb=200,100,40 xy=(320,83) rgb1=50,25,10 "
                           "xy=(320,83)",
                       }));
    NewFrame();
    // Drops the streak, which would otherwise be drawn again among the trail's lines.
    glw_Init();
    Glow* trail = glw_Create(at, 4, 0, 1);
    // Life 512 of 1024 halves the default colour of 128 to 64 at the head; the older points follow
    // with 32, 16 and 8.
    trail->life = 512, trail->lifeRate = 0;   // half faded
    glw_Update();
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    // Oldest first: each older point half as bright; all four start on the same spot.
    EXPECT_NE(lines[0].find("rgb=8,8,8"), std::string::npos) << lines[0];
    EXPECT_NE(lines[3].find("rgb=64,64,64"), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find("uv=(0,0) clut=192 xy="), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find("uv=(16,24)"), std::string::npos) << lines[3];
}

TEST_F(ParticleTest, GlowPoolHoldsTwoHundred)
{
    i32 at[3];
    Ahead(at, 2048);
    // No update runs in between, so no glow can be freed while the pool fills.
    for (int i = 0; i < GLOW_POOL_SIZE; i++) ASSERT_NE(glw_Create(at, 1, 0, 0), nullptr);
    EXPECT_EQ(glw_Create(at, 1, 0, 0), nullptr);
    EXPECT_EQ(gGlowsFree, 0);
}

}   // namespace
