// The tower's mentor, the Old One's balcony and strike, and the ritual on a small fixture map: walks
// that take a fixed time, the strands they start, the strike's ribbons and dust, the ritual's pattern,
// pillars, bowl fire, ghosts' talk and ending, and the hall's blend across a map change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "render/light.h"
#include "render/particle.h"
#include "render/weather.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "tests/regions/tower_script_fixture.h"
#include "tests/support/scene_play.h"
#include "tests/support/sound_table.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"

namespace {

using Keys = std::vector<std::string>;

// Load gets these patches and the zones below before each test starts. The full ritual test looks
// in the same list when it checks that XDESK2 was applied.
const char* const kPatches[] = { "XDESK", "XDESK2", "XBOOK" };
const char* const kZones[] = { "E_BOWL", "E_SPELLBOOK", "WD_MENTORASQ1", "WD_MENTORBALKON" };
// Five names, matching the size of sounds and the count given to UseSounds in SetUp; adding one
// means changing those two as well.
const char* const kSounds[] = { "LIGHTNING", "ELECTRIC", "FIRECAST", "COAL", "TELEPORT" };

constexpr int kWalkMs = 3200;
// Counts calls through both walk hooks. A test that runs single steps first must zero it again
// before counting a whole scene.
inline int gWalks;

// What one drawBeam call was given. The end points are copied because the hook receives them as
// pointers, and out records just whether the caller asked for the ribbon's end point.
struct Beam {
    i32 from[3], to[3];
    i32 width;
    u32 phase1;
    i32 amp1, step1;
    u32 flags;
    bool out;
    u32 phase3;
    i32 amp3;
};
// The hooks set in SetUp are lambdas without captures, so they record into namespace-level vectors
// instead of members of the fixture.
inline std::vector<Beam> gBeams;
struct GlowCall {
    i32 at[3];
    u32 size;
    int r, g, b;
    u32 flags;
    int style;
};
inline std::vector<GlowCall> gGlows;

class TowerRitualTest : public tower_script::TowerScriptTest {
protected:
    SoundEntry sounds[5] = {};

    // A fatal failure inside Load leaves Load but not this function, hence the check after it. The
    // pools are emptied before the hooks go in, and the records are cleared because they are
    // globals that outlive a test.
    void SetUp() override
    {
        Load(kPatches, kZones);
        if (HasFatalFailure()) return;
        prt_Init();
        glw_Init();
        lgt_Init();
        UseSounds(sounds, kSounds, 5);
        OwnStats();
        Hero();
        gWalks = 0;
        gBeams.clear();
        gGlows.clear();
        // Nobody moves in these tests: a walk just reports its length, and the scripts book their
        // next steps from that value. Both hooks share one lambda, so gWalks adds up the two
        // kinds.
        gTowerCalls.walk = gTowerCalls.walkNoStop = [](const char*, const i32*, int) {
            gWalks++;
            return kWalkMs;
        };
        // The ribbon's end point is not written back, so a caller that passes endOut keeps
        // whatever its own array held.
        gTowerCalls.drawBeam = [](const i32 from[3], const i32 to[3], Sprite*, i32 width, u32 phase1, i32 amp1,
                                  i32 step1, u32, i32, i32, u32 flags, i32* endOut, u32 phase3, i32 amp3, i32) {
            Beam b{ { from[0], from[1], from[2] },
                    { to[0], to[1], to[2] },
                    width,
                    phase1,
                    amp1,
                    step1,
                    flags,
                    endOut != nullptr,
                    phase3,
                    amp3 };
            gBeams.push_back(b);
        };
        gTowerCalls.drawGlow = [](const i32 at[3], u32 size, int r, int g, int b, u32 flags, int style) {
            gGlows.push_back({ { at[0], at[1], at[2] }, size, r, g, b, flags, style });
        };
    }
    // Starts the channels afresh, so that a following Playing count covers just the sounds begun
    // after this call.
    static void QuietChannels() { snd_InitChannels(4, 28); }
};

// --- the mentor and the balcony --------------------------------------------------------------------

TEST_F(TowerRitualTest, TheMentorLeadsTheHeroThroughTheDoorAndLeaves)
{
    GameObject* mentor = cnyt_Named("TW_OLDONE");
    // Shown first, because a mentor who was already hidden would meet the hidden check at the end
    // without the scene having done anything.
    mentor->flagsA &= ~ofa_HIDDEN;
    twr_RunMentorMeeting(0);
    EXPECT_EQ(gTowerState.oldOneStage, 1);
    EXPECT_TRUE(InCutScene());
    // Step 5's walk: the camera turns after a quarter of it, the next walk starts when it ends.
    tim_Init();
    twr_RunMentorMeeting(5);
    // With a 3200 ms walk, step 25 is due at 800 ms and step 6 at 3200 ms, both booked by the one
    // call to step 5.
    EXPECT_EQ(Ticks(twr_RunMentorMeeting, 25), MsTicks(kWalkMs / 4));
    EXPECT_EQ(Ticks(twr_RunMentorMeeting, 6), MsTicks(kWalkMs));
    tim_Init();
    twr_RunMentorMeeting(15);
    EXPECT_EQ(Ticks(twr_RunMentorMeeting, 16), MsTicks(kWalkMs));
    EXPECT_EQ(tst_Booked(twr_RunMentorMeeting, 31), nullptr) << "his last walk has no turn";

    // The single steps above left bookings behind, which would play out alongside the full scene
    // and disturb the order of its lines and the number of walks.
    tim_Init();
    scr_Init();
    gWalks = 0;
    twr_RunMentorMeeting(0);
    EXPECT_EQ(tst_PlayOut(), (Keys{ "AS1_QH1", "AS1_MENTOR1", "AS1_MENTOR2", "AS1_QH3" }));
    EXPECT_EQ(gWalks, 7);
    EXPECT_TRUE(mentor->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(InCutScene());
}

TEST_F(TowerRitualTest, TheOldOneStrikesHisDoubleAndWalksOff)
{
    GameObject* old = cnyt_Named("OLDONE");
    GameObject* enemy = cnyt_Named("OLDONE_ENEMY");
    // The height matters below: the strike ends at the double's own 22528 and starts 20480 above
    // it, at 43008.
    enemy->pos[0] = 91648, enemy->pos[1] = 22528, enemy->pos[2] = 73216;
    twr_RunOldOneBalcony(0);
    EXPECT_EQ(gTowerState.oldOneStage, 2);
    // Step 4: the dust gathers just before the walk ends.
    twr_RunOldOneBalcony(4);
    EXPECT_EQ(Ticks(twr_RunOldOneBalcony, 5), MsTicks(kWalkMs));
    // A sixteenth of the walk is 200 ms, so the dust is due at 3000 ms, ahead of step 5 at 3200
    // ms.
    EXPECT_EQ(Ticks(twr_RunOldOneBalcony, 24), MsTicks(kWalkMs - kWalkMs / 16));
    tim_Init();
    twr_RunOldOneBalcony(11);
    EXPECT_EQ(Ticks(twr_RunOldOneBalcony, 12), MsTicks(kWalkMs / 2));
    tim_Init();
    twr_RunOldOneBalcony(7);
    EXPECT_EQ(gTowerFx.strikeTimer, 512);
    EXPECT_EQ(gTowerFx.strikeFrom[1], 22528 + 20480);
    EXPECT_EQ(gTowerFx.strikeTo[1], 22528);
    EXPECT_EQ(gTowerFx.strikePhases[1], 20u);
    EXPECT_EQ(Playing("LIGHTNING", 0), 1);
    // Step 7 books both of these itself, so step 27 comes 400 ms before step 8.
    EXPECT_EQ(Ticks(twr_RunOldOneBalcony, 27), MsTicks(800));
    EXPECT_EQ(Ticks(twr_RunOldOneBalcony, 8), MsTicks(1200));

    tim_Init();
    scr_Init();
    // Closes a cut scene the single steps may have left open, so the closing InCutScene check
    // speaks for the full play alone.
    cam_EndCutScene();
    twr_RunOldOneBalcony(0);
    EXPECT_EQ(tst_PlayOut(), (Keys{ "AS2_QH1", "AS2_MENTOR1", "AS2_QH2" }));
    EXPECT_EQ(enemy->colour[0], 150);
    EXPECT_EQ(enemy->blend, 1);
    EXPECT_TRUE(old->flagsA & ofa_HIDDEN);
    EXPECT_TRUE(enemy->flagsA & ofa_HIDDEN);
    EXPECT_GE(gParticleCount, 128) << "the dust gathered and burst";
    EXPECT_FALSE(InCutScene());
}

TEST_F(TowerRitualTest, ABalconyStepTheTableLacksEndsTheSceneBelow28AndDoesNothingAbove)
{
    GameObject* old = cnyt_Named("OLDONE");
    // One missing step from each side of 28. The Old One is shown and a cut scene begun before
    // each call, so that both the ending at 20 and the lack of one at 30 can be seen.
    for (int step : { 20, 30 }) {
        SCOPED_TRACE(step);
        old->flagsA &= ~ofa_HIDDEN;
        cam_BeginCutScene();
        twr_RunOldOneBalcony(step);
        EXPECT_EQ((old->flagsA & ofa_HIDDEN) != 0, step < 28);
        EXPECT_EQ(InCutScene(), step >= 28);
        cam_EndCutScene();
    }
}

TEST_F(TowerRitualTest, TheStrikeDrawsThreeRibbonsTheThirdEndingItAndBurstsSparks)
{
    const i32 from[3] = { 0, 20480, 0 }, to[3] = { 0, 0, 0 }, amps[3] = { 500, 600, 700 };
    const u32 phases[3] = { 1, 2, 3 };
    i32 point[3] = {};
    twr_DrawStrikeBeams(from, to, amps, phases, point, 900);
    ASSERT_EQ(gBeams.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(gBeams[size_t(i)].width, 716);
        EXPECT_EQ(gBeams[size_t(i)].phase1, phases[i]);
        EXPECT_EQ(gBeams[size_t(i)].amp1, amps[i]);
        EXPECT_EQ(gBeams[size_t(i)].phase3, 900u);
        EXPECT_EQ(gBeams[size_t(i)].amp3, 64);
        // The third ribbon alone is asked for its end point, and it alone carries flag bit 1 on
        // top of the 2 they share.
        EXPECT_EQ(gBeams[size_t(i)].out, i == 2);
        EXPECT_EQ(gBeams[size_t(i)].flags, i == 2 ? 3u : 2u);
    }
    // The steps rise by 200 from ribbon to ribbon, while the amplitudes passed in rise by 100.
    EXPECT_EQ(gBeams[0].step1, 500);
    EXPECT_EQ(gBeams[1].step1, 700);
    EXPECT_EQ(gBeams[2].step1, 900);
    twr_BurstSparkGlows(to, 5);
    ASSERT_EQ(gGlowCount, 5);
    const Glow& g = *gGlowStack[0];
    EXPECT_EQ(g.colour[2], 255);
    EXPECT_GE(g.life, 1024);
    EXPECT_GE(g.velocity[1], 0);
}

// --- the pattern, the pillars and the bowl ----------------------------------------------------------

TEST_F(TowerRitualTest, ThePatternTableHoldsItsRuns)
{
    // The runs join up from entry 0 to 90 without a gap. The loop below tests the two ends of each
    // run, so an entry changed in the middle of a long one, such as 50, would go unnoticed here.
    const struct {
        int first, last;
        u32 mask;
    } runs[] = {
        { 0, 3, 0x10000010 },   { 4, 4, 0x01000051 },   { 5, 7, 0x01100051 },   { 8, 9, 0x04100055 },
        { 10, 11, 0x04110055 }, { 12, 14, 0x20110075 }, { 15, 15, 0x20150075 }, { 16, 19, 0x02150077 },
        { 20, 23, 0x0835007F }, { 24, 24, 0x0035007F }, { 25, 29, 0x0037007F }, { 30, 38, 0x003F007F },
        { 39, 39, 0x003F00FF }, { 40, 71, 0x007F00FF }, { 72, 73, 0x017F01FE }, { 74, 75, 0x037F03FC },
        { 76, 77, 0x077E07F8 }, { 78, 79, 0x0F7C0FF0 }, { 80, 81, 0x1F781FE0 }, { 82, 82, 0x3F703F80 },
        { 83, 83, 0x7F707F00 }, { 84, 85, 0x7F607F00 }, { 86, 86, 0x7F407F00 }, { 87, 90, 0x7F007F00 },
    };
    for (const auto& r : runs) {
        EXPECT_EQ(twr_RitualPattern(r.first), r.mask) << r.first;
        EXPECT_EQ(twr_RitualPattern(r.last), r.mask) << r.last;
    }
    // The tail alternates in bit 31 alone: 91 has it, 92 does not, and so on to 99, which has it.
    for (int i = 91; i < 100; i++) EXPECT_EQ(twr_RitualPattern(i), i % 2 ? 0xFF007F00u : 0x7F007F00u) << i;
    // From 72 the brightness goes from the low channels to the high ones, a channel each two entries.
    u32 bright = 0xFF, dim = 0;
    // The low byte names the channels that brighten, the next byte those that dim. Entry 72,
    // 0x017F01FE, gives 0xFE and 0x01; entry 74, 0x037F03FC, gives 0xFC and 0x03. No channel may
    // stand in both bytes, and the starting values 0xFF and 0 let entry 72 pass the comparisons.
    for (int i = 72; i <= 82; i += 2) {
        const u32 m = twr_RitualPattern(i);
        EXPECT_EQ(m & 0xFF & (m >> 8), 0u) << i;
        EXPECT_LT(m & 0xFF, bright) << i;
        EXPECT_GT(m >> 8 & 0xFF, dim) << i;
        bright = m & 0xFF, dim = m >> 8 & 0xFF;
    }
    // Bits 0 to 6 have moved to the dimming byte and bit 7 is in neither, so channel 7 holds the
    // level it reached.
    EXPECT_EQ(twr_RitualPattern(83) & 0xFF, 0u) << "only channel 7 stays";
    EXPECT_EQ(twr_RitualPattern(83) >> 8 & 0xFF, 0x7Fu);
}

TEST_F(TowerRitualTest, ThePatternStepsEvery250MsWithItsThunderAndEndsOutsideTheTable)
{
    twr_StepRitualLights(15);
    EXPECT_EQ(gTowerFx.pillarMask, 0x20150075u);
    // The third byte of the mask holds the lightnings. It goes from 0x11 at entry 14 to 0x15 at
    // entry 15, which adds one, and is still 0x15 at 16, where no thunder is expected.
    EXPECT_EQ(Playing("LIGHTNING", 3072), 1) << "a new lightning at 15";
    EXPECT_EQ(Ticks(twr_StepRitualLights, 16), MsTicks(250));
    QuietChannels();
    twr_StepRitualLights(16);
    EXPECT_EQ(Playing("LIGHTNING", 0), 0) << "the same lightning at 16";
    for (int i = 91; i < 100; i++) {
        QuietChannels();
        twr_StepRitualLights(i);
        // Thunder comes with the odd entries 91, 93 and 95; 97 and 99 have the same mask but stay
        // silent.
        EXPECT_EQ(Playing("LIGHTNING", 2048), (i % 2 && i < 97) ? 1 : 0) << i;
    }
    tim_Init();
    twr_StepRitualLights(99);
    EXPECT_EQ(tst_Booked(twr_StepRitualLights, 100), nullptr) << "99 is the last";
    // The mask is set to 7 beforehand to show that an index outside 0 to 99 changes nothing and
    // books no successor, even for -1, whose successor 0 would be a valid entry.
    for (int i : { 100, -1 }) {
        gTowerFx.pillarMask = 7;
        twr_StepRitualLights(i);
        EXPECT_EQ(gTowerFx.pillarMask, 7u) << i;
        EXPECT_EQ(tst_Booked(twr_StepRitualLights, i + 1), nullptr) << i;
    }
}

TEST_F(TowerRitualTest, ThePillarsBrightenAndDimWithinTheirClamps)
{
    twr_RunRitual(0);
    // 300 frames are enough to carry all eight channels to their upper limits, which differ:
    // channel 7 may go about twice as high as the others.
    for (int f = 0; f < 300; f++) twr_DrawRitualPillars(0xFF);
    for (int c = 0; c < 7; c++) EXPECT_EQ(gTowerRitual.intensity[c], 0x3FFFFF) << c;
    EXPECT_EQ(gTowerRitual.intensity[7], 0x7FFFFF);
    gGlows.clear();
    // An empty mask neither brightens nor dims, so the levels stay at their limits and the sizes
    // can be worked out: 0x3FFFFF >> 12 is 1023, which gives glows of 895 and 1023.
    twr_DrawRitualPillars(0);
    ASSERT_EQ(gGlows.size(), 16u) << "two glows a bright channel";
    EXPECT_EQ(gGlows[0].size, u32((0x3FFFFF >> 12) - 128));
    EXPECT_EQ(gGlows[1].size, u32(0x3FFFFF >> 12));
    EXPECT_EQ(gGlows[0].r, 128);
    EXPECT_EQ(gGlows[1].flags, 24u);
    EXPECT_EQ(gGlows[1].style, 5);
    EXPECT_EQ(gGlows[15].g, 16) << "channel 7's colour";
    // A level this low is less than or equal to one frame's dimming, so the result must stop at 0
    // and not go below it.
    gTowerRitual.intensity[0] = 8192;
    twr_DrawRitualPillars(0xFF00);
    EXPECT_EQ(gTowerRitual.intensity[0], 0);
}

TEST_F(TowerRitualTest, APillarsLightningGoesToTheLightOverTheBowlAndThatOneDownToTheBowl)
{
    // Bits 16 to 23 are the lightnings of channels 0 to 7. Channel 0 runs from point 0 to point 6
    // and channel 6 from point 6 to point 7, three ribbons apiece, which makes six.
    twr_DrawRitualPillars(1u << 16 | 1u << 22 | 1u << 23);
    ASSERT_EQ(gBeams.size(), 6u) << "channel 7 draws none";
    EXPECT_EQ(gBeams[0].from[0], kTowerRitualPoints[0][0]);
    EXPECT_EQ(gBeams[0].to[2], kTowerRitualPoints[6][2]);
    EXPECT_TRUE(gBeams[0].out);
    EXPECT_FALSE(gBeams[1].out);
    EXPECT_EQ(gBeams[1].phase1, gTowerFx.wobblePhases[0] + 777);
    EXPECT_EQ(gBeams[2].phase1, gTowerFx.wobblePhases[0] + 666);
    EXPECT_EQ(gBeams[0].width, 512);
    EXPECT_EQ(gBeams[3].from[1], kTowerRitualPoints[6][1]);
    EXPECT_EQ(gBeams[3].to[1], kTowerRitualPoints[7][1]);
    // A flickering channel is left out on odd frames; the bowl's channel flashes on both.
    for (u8 parity : { 1, 0 }) {
        gBeams.clear();
        gWeather.flash = 0;
        gTowerFx.frameParity = parity;
        // Bit 24 makes channel 0's lightning flicker, and bit 31 is the bowl's flash. The flash is
        // zeroed in each round, so a value left from the odd frame cannot pass for the even one.
        twr_DrawRitualPillars(1u << 16 | 1u << 24 | 1u << 31);
        EXPECT_EQ(gBeams.size(), parity ? 0u : 3u) << int(parity);
        EXPECT_GT(gWeather.flash, 0) << int(parity);
    }
}

TEST_F(TowerRitualTest, TheBowlFireCyclesNineToZeroAndGoesOutAtTen)
{
    // The cycle keeps going while this bit is set; without it a step books 10, the end, as the
    // later part of the test shows.
    gTowerFx.hallEffects = twh_FIRECYCLE;
    twr_CycleBowlFire(9);
    EXPECT_EQ(gTowerFx.bowlFireColour[0], 80);
    EXPECT_EQ(gTowerFx.bowlFireColour[1], 48);
    EXPECT_EQ(Ticks(twr_CycleBowlFire, 0), MsTicks(500));
    tim_Init();
    twr_CycleBowlFire(0);
    // The second call finds the coal loop already running and must not start another, while
    // FIRECAST sounds on both calls.
    twr_CycleBowlFire(0);
    EXPECT_TRUE(gTowerFx.hallEffects & twh_BOWLFIRE);
    EXPECT_EQ(Playing("COAL", 0), 1) << "the coal loop starts once";
    EXPECT_EQ(Playing("FIRECAST", 2048), 2);
    tim_Init();
    gTowerFx.hallEffects &= ~twh_FIRECYCLE;
    twr_CycleBowlFire(4);
    EXPECT_NE(tst_Booked(twr_CycleBowlFire, 10), nullptr) << "without the cycle bit the next is the end";
    tim_Init();
    twr_CycleBowlFire(10);
    EXPECT_FALSE(gTowerFx.hallEffects & twh_BOWLFIRE);
    // Step 10 must leave no call booked at all, or the fire could light again after the ritual.
    for (const DelayedCall& c : gDelayedCalls) EXPECT_EQ(c.routine, nullptr);
}

// --- the ritual ---------------------------------------------------------------------------------

TEST_F(TowerRitualTest, TheRitualPlaysItsTalkInOrderAndPaysOnceAtTheEnd)
{
    GameObject* ghost = cnyt_Named("TOWER GHOST");
    GameObject* oldGhost = cnyt_Named("TOWER OLDGHOST");
    // The value holds the lit flag together with an amount. The ritual takes off the flag and
    // leaves the 1000 alone, so that the same light can be given back at the end.
    gHeroItemEffect = TORCH_LIT | 1000;
    gTowerState.ritualItems = 16;
    twr_RunRitual(0);
    EXPECT_EQ(gHeroItemEffect, 1000u) << "the hero's light goes out for the ritual";
    ASSERT_NE(gTowerFx.blendTo, nullptr);
    EXPECT_STREQ(gTowerFx.blendTo->name, "TW_INNER_RITUAL");
    const Keys said = tst_PlayOut(40000);
    EXPECT_EQ(said, (Keys{ "AS_RITUAL_OG_1TALK", "AS_RITUAL_G_1TALK", "AS_RITUAL_OG_ODRICK", "!AS_RITUAL_QH_1TALK",
                           "AS_RITUAL_G_NOHELP", "AS_RITUAL_QH_PLEASE", "!AS_RITUAL_QH_HELP", "AS_RITUAL_G_HESRIGHT",
                           "AS_RITUAL_OG_OKAY", "AS_RITUAL_OG_BURNBOOK", "!AS_RITUAL_G_STORY", "!AS_RITUAL_QH_USTAND",
                           "!AS_RITUAL_OG_STORY2", "!AS_RITUAL_OG_USEE", "AS_RITUAL_QH_OKAY", "!AS_RITUAL_OG_GL" }));
    // An exact sum, so a second payment would fail the test.
    EXPECT_EQ(stats.bonusExperience, 15000);
    EXPECT_EQ(gTowerState.ritualItems, 16);
    EXPECT_EQ(tst_Quests(), (Keys{ "RITUAL+", "GOTOLABOR", "RESCUEARCAN" }));
    EXPECT_TRUE(cnyt_Patched(kPatches, "XDESK2")) << "the book is gone from the desk";
    EXPECT_TRUE(ghost->flagsA & ofa_HIDDEN);
    EXPECT_TRUE(oldGhost->flagsA & ofa_HIDDEN);
    EXPECT_EQ(gHeroItemEffect, TORCH_LIT | 1000u) << "and comes back after it";
    EXPECT_FALSE(gTowerFx.hallEffects & (twh_PILLARS | twh_FIRECYCLE | twh_BOWLFIRE));
    EXPECT_TRUE(gTowerFx.hallEffects & twh_BLEND) << "the hall's own light comes back";
    EXPECT_STREQ(gTowerFx.blendTo->name, "TW_INNER");
    EXPECT_EQ(gTowerRitual.coal, nullptr);
    EXPECT_EQ(Playing("COAL", 0), 0);
    EXPECT_FALSE(InCutScene());
}

TEST_F(TowerRitualTest, AHeroLightThatWasOffStaysOff)
{
    // An amount is left but the lit flag is not set, so the ending must go by whether the light
    // was burning, not by the amount.
    gHeroItemEffect = 1000;
    twr_RunRitual(0);
    tst_PlayOut(40000);
    EXPECT_EQ(gHeroItemEffect, 1000u);
}

TEST_F(TowerRitualTest, TheRitualLightFadesAtTheEndAndOneThatCouldNotBeMadeIsLeftOut)
{
    twr_RunRitual(6);
    // Kept in a local because step 31 clears the ritual's own pointer while the light itself is
    // still fading.
    Light* light = gTowerRitual.light;
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->pos[0], kTowerRitualPoints[6][0]);
    twr_RunRitual(31);
    EXPECT_TRUE(light->flags & lgf_FADING);
    EXPECT_EQ(gTowerRitual.light, nullptr);

    // No light free and no coal sound: both are left out, and the end releases nothing.
    lgt_Init();
    // Fills the pool until lgt_Create returns null, so step 6 finds no free light; the sound count
    // of 0 then keeps the coal from being found.
    while (lgt_Create(nullptr, 4096, 256, 256, 0)) {}
    gSoundCount = 0;
    tim_Init();
    twr_RunRitual(6);
    EXPECT_EQ(gTowerRitual.light, nullptr);
    EXPECT_EQ(gTowerRitual.coal, nullptr);
    twr_RunRitual(31);
    // The pool is still full after the ending, which shows that without a light of its own the
    // ritual let go of nobody else's.
    EXPECT_EQ(gLightCount, LIGHT_POOL_SIZE);
}

TEST_F(TowerRitualTest, APresetTheTableLacksSkipsTheBlend)
{
    // Cleared first so that the next check proves step 0 sets the preset to blend from.
    gTowerFx.blendFrom = nullptr;
    twr_RunRitual(0);
    ASSERT_NE(gTowerFx.blendFrom, nullptr);
    gTowerFx.blendTo = nullptr;   // as when the table has no ritual preset
    twr_RunRitual(1);
    EXPECT_FALSE(gTowerFx.hallEffects & twh_BLEND);
    // With the hall as the current map, an update would run the blend if the bit were set, and
    // here there is no target to read.
    gMapNumber = 5;
    twr_Update();   // no blend is read
}

TEST_F(TowerRitualTest, LeavingTheHallMidBlendAndComingBackGoesOnWhereItStood)
{
    gMapNumber = 5;
    twr_EnterMap();
    twr_RunRitual(0);
    twr_RunRitual(1);
    for (int f = 0; f < 10; f++) twr_Update();
    const i32 progress = gTowerFx.blendProgress;
    // Ten updates at 4096 apiece, which is 40960 and well short of the end, so the hall is left in
    // mid-blend.
    EXPECT_EQ(progress, 10 * 4096);
    // Drops the ritual's booked steps, so that what happens to the blend comes from entering the
    // maps and updating alone.
    tim_Init();
    gMapNumber = 4;
    twr_EnterMap();
    gMapNumber = 5;
    twr_EnterMap();
    EXPECT_TRUE(gTowerFx.hallEffects & twh_BLEND);
    EXPECT_EQ(gTowerFx.blendProgress, progress);
    // More frames than the rest of the blend needs: the progress must stop exactly at the end
    // value and the bit must go out.
    for (int f = 0; f < 300; f++) twr_Update();
    EXPECT_EQ(gTowerFx.blendProgress, TOWER_BLEND_END);
    EXPECT_FALSE(gTowerFx.hallEffects & twh_BLEND);
}

}   // namespace
