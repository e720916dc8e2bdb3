// Traps and hazards: falling rocks, fragile floors, water roses, blades, fire and dart traps, part
// hit boxes, the trap sounds with their delayed slots, and lava bursts.
#include "world/traps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/memory.h"
#include "hero/hero.h"
#include "render/model.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "tools/sound_writer.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/timer.h"

namespace {

// Name and position are copied, so an entry stays readable after the object that made the sound is
// gone.
struct Heard {
    std::string name;
    i32 pos[3];
};
std::vector<Heard> gHeard;
std::vector<GameObject*> gHits;
std::vector<int> gShots;   // 0 fireball, 1 dart

// Stands in for the sound player in gTrapCalls. An index outside the table is recorded as "?" and
// a null position as 0,0,0. Returning null tells the trap that it got no channel.
SoundChannel* RecordSound(int index, i16, int, int, u32, const i32 pos[3], SoundChannel**)
{
    Heard h{ index >= 0 && index < gSoundCount ? gSoundTable[index].name : "?", { 0, 0, 0 } };
    for (int k = 0; pos && k < 3; k++) h.pos[k] = pos[k];
    gHeard.push_back(h);
    return nullptr;
}
void RecordHit(GameObject* attacker) { gHits.push_back(attacker); }
// Returns null, so the trap code has to cope with a shot that yields no object.
GameObject* RecordFireball(const i32*, const u16*, int speed)
{
    EXPECT_EQ(speed, 512);
    gShots.push_back(0);
    return nullptr;
}
GameObject* RecordDart(const i32*, const u16*, int)
{
    gShots.push_back(1);
    return nullptr;
}

ObjectType Row(const char* key)
{
    ObjectType row = {};
    row.key = key;
    return row;
}
// The rows live at namespace scope because objects keep a pointer to their type row.
const ObjectType kTentacleRow = Row("H_TRAP_TENTACLE");
const ObjectType kFloorRow = Row("V_FLOOR");

class TrapTest : public ::testing::Test {
protected:
    RigidModel model_ = {};
    RigidModel* savedModel_ = nullptr;
    TrapCalls savedCalls_ = {};
    GameObject* hero = nullptr;

    // Much of the state used by the traps is global, so it is all put in a known condition here.
    // The calls and the model that get replaced are saved first, because TearDown has to put them
    // back.
    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gPauseWord = 0;
        gPauseListOpen = 0;
        gFrameStep = 4096;
        gMapColumns = gMapRows = 0;
        gTerrainGrid = nullptr;
        for (i32& c : gCameraFocus) c = 0;
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        LoadSounds();
        obj_ResetAll();
        obj_ResetTraps();
        tim_Init();
        savedCalls_ = gTrapCalls;
        gTrapCalls = { RecordSound, RecordHit, RecordFireball, RecordDart };
        gHeard.clear(), gHits.clear(), gShots.clear();
        savedModel_ = gRigidModels[0];
        // A box 2048 wide and deep and 1024 high, with its origin in the middle of the bottom. The
        // distances in the tests follow from it and from the hero's radius of 256.
        model_.corner1[0] = -1024, model_.corner1[1] = 0, model_.corner1[2] = -1024;
        model_.corner2[0] = 1024, model_.corner2[1] = 1024, model_.corner2[2] = 1024;
        gRigidModels[0] = &model_;
        // The hero is a live object, so obj_UpdateAll handles him together with the traps. He
        // starts far away so that nothing fires before a test moves him.
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        hero->flagsB = ofb_BOXTEST;
        hero->range = 0;
        hero->radius = 256;
        hero->height = 1024;
        Away();
        gHeroObject = hero;
    }
    void TearDown() override
    {
        obj_ResetAll();
        tim_Init();
        gTrapCalls = savedCalls_;
        // model_ dies with the fixture, so the table must not go on pointing at it.
        gRigidModels[0] = savedModel_;
        gHeroObject = nullptr;
        snd_CleanUp();
    }

    // Builds a bank of silent sounds and loads it through a temporary file, since snd_LoadBank
    // reads from a FILE. The traps look their sounds up by name, so a name missing from this list
    // would be recorded as "?" or not at all.
    static void LoadSounds()
    {
        std::vector<SoundDesc> sounds;
        for (const char* n : { "HTENTTRAP_ATTACK1", "HTENTTRAP_ATTACK2", "HTENTTRAP_HIDE", "HSTTRAP_HIT", "SWORD",
                               "CRACK", "EXPLO01", "FIRECAST" })
            sounds.push_back(sndw_Sound(n, std::vector<i16>(64, 0), 22050));
        Bytes bank = sndw_BuildBank(sounds);
        FILE* f = std::tmpfile();
        // A failed ASSERT leaves only this function. SetUp would carry on without sounds.
        ASSERT_NE(f, nullptr);
        std::fwrite(bank.data(), 1, bank.size(), f);
        // Writing left the position at the end of the file, so loading needs it back at the start.
        std::rewind(f);
        snd_LoadBank(f);
        std::fclose(f);
        ASSERT_GT(gSoundCount, 0);
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> n;
        for (const Heard& h : gHeard) n.push_back(h.name);
        return n;
    }

    static GameObject* Make(int kind, i32 x, i32 y, i32 z)
    {
        GameObject* o = obj_Create(kind);
        EXPECT_NE(o, nullptr);
        // prevPos is set as well, so the object does not seem to have jumped here from the origin
        // in its first frame.
        o->pos[0] = o->prevPos[0] = x, o->pos[1] = o->prevPos[1] = y, o->pos[2] = o->prevPos[2] = z;
        o->typeMask = otm_TRAP;
        o->behave = obj_UpdateTrap;
        return o;
    }
    void On(const GameObject* o, i32 above)
    {
        hero->pos[0] = o->pos[0], hero->pos[1] = o->pos[1] + above, hero->pos[2] = o->pos[2];
    }
    void Away() { hero->pos[0] = hero->pos[1] = hero->pos[2] = 60000; }
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) obj_UpdateAll();
    }
    // Objects marked as removed can still be in the live list until they are reclaimed, so they
    // are left out of the count.
    static int LiveWith(ObjectCallback behave)
    {
        int n = 0;
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == behave && !(gCurrentLive[i]->flagsA & ofa_REMOVED)) n++;
        return n;
    }
};

// --- falling rocks ----------------------------------------------------------------------------

TEST_F(TrapTest, ARockTouchedWhileStillShakingBreaksAtOnceAndHurtsTheHero)
{
    GameObject* rock = Make(okd_RIGID, 4096, 0, 4096);
    obj_InitMeleeTrap(rock);
    // The rock hangs high up, so the hero is put at its height below.
    rock->pos[1] += 12288;
    Frames(1);
    // The box reaches 1024 and the hero 256, so they touch below 1280. At 2000 he sets the rock
    // off without touching it.
    hero->pos[0] = 4096 + 2000, hero->pos[1] = rock->pos[1], hero->pos[2] = 4096;   // in range, not touching
    Frames(3);
    EXPECT_EQ(rock->area.trap.trapState, tst_TRIGGERED);
    EXPECT_TRUE(rock->flagsA & ofa_CONTACTS);
    EXPECT_NE(rock->pos[0], 4096);   // shaking about its home
    EXPECT_TRUE(gHits.empty());
    // Measured from the rock's present place, since shaking has moved it. 500 is well inside the
    // 1280 at which they touch.
    hero->pos[0] = rock->pos[0] + 500;
    Frames(1);
    ASSERT_EQ(gHits.size(), 1u);
    EXPECT_EQ(gHits[0], rock);
    EXPECT_EQ(Names(), std::vector<std::string>{ "HSTTRAP_HIT" });
    EXPECT_EQ(LiveWith(obj_UpdateDebris), 3);
    Frames(1);
    EXPECT_EQ(LiveWith(obj_UpdateTrap), 0);   // reclaimed
}

// --- fragile floors and water roses ---------------------------------------------------------

TEST_F(TrapTest, AFragileFloorGivesWayOnceAndThenStaysIdle)
{
    GameObject* floor = Make(okd_RIGID, 4096, 4096, 4096);
    floor->objectType = &kFloorRow;
    obj_InitStepTrap(floor);
    floor->area.trap.sound = i16(snd_FindSound("CRACK"));
    ASSERT_NE(floor->area.trap.box, nullptr);
    // 205 above the floor's origin, which is 819 below the top of its model, is where the hero
    // counts as standing on it.
    const i32 top = 1024 - 819;
    Frames(1);
    On(floor, top);
    i32 lowest = floor->pos[1];
    int frames = 0;
    // The limit of 400 keeps a floor that never returns from hanging the test. The lowest height
    // has to be gathered on the way, because the floor ends up where it began.
    for (; frames < 400; frames++) {
        Frames(1);
        lowest = std::min(lowest, floor->pos[1]);
        // The first frames are skipped because the floor may still be idle from before it gave
        // way.
        if (frames > 5 && floor->area.trap.trapState == tst_IDLE) break;
    }
    EXPECT_LT(frames, 400);
    EXPECT_LT(lowest, 4096 - 3000);   // it fell away
    EXPECT_EQ(floor->pos[1], 4096);   // and came back whole
    EXPECT_EQ(floor->area.trap.placement[TRAP_ARMED], 0);
    EXPECT_EQ(Names(), std::vector<std::string>{ "CRACK" });

    // The hero steps on again. With TRAP_ARMED at 0 the floor neither moves nor makes a second
    // sound.
    On(floor, top);
    Frames(100);
    EXPECT_EQ(floor->area.trap.trapState, tst_IDLE);
    EXPECT_EQ(floor->pos[1], 4096);
    EXPECT_EQ(gHeard.size(), 1u);
}

TEST_F(TrapTest, AWaterRoseSinksAndComesBackArmedToFireAgain)
{
    GameObject* rose = Make(okd_RIGID, 4096, 2048, 4096);
    obj_InitWaterRose(rose);
    EXPECT_EQ(rose->area.trap.trapKind, tkd_ROSE);
    Frames(1);
    On(rose, 1024 - 819);
    i32 lowest = rose->pos[1];
    int runningFrames = 0;
    for (int f = 0; f < 400; f++) {
        Frames(1);
        lowest = std::min(lowest, rose->pos[1]);
        if (rose->area.trap.trapState == tst_RUNNING) runningFrames++;
        // Idle only ends the loop once the rose has been running, since it is idle at the start
        // too.
        if (runningFrames && rose->area.trap.trapState == tst_IDLE) break;
    }
    EXPECT_LE(lowest, 2048 - 5100);
    EXPECT_GE(lowest, 2048 - 5120);
    // 96 frames in the running state. After them the rose is idle and, unlike the fragile floor,
    // armed again.
    EXPECT_EQ(runningFrames, 3072 / 32);
    EXPECT_EQ(rose->area.trap.placement[TRAP_ARMED], 1);
    Frames(1);   // the hero rode it down and up: it fires again
    EXPECT_EQ(rose->area.trap.trapState, tst_TRIGGERED);
}

// --- blades -----------------------------------------------------------------------------------

TEST_F(TrapTest, ABladeHurtsTheHeroAtMostOncePerSwing)
{
    GameObject* blade = Make(okd_RIGID, 4096, 0, 4096);
    obj_InitMeleeTrap(blade);
    TrapArea& t = blade->area.trap;
    // The melee init is used for the common parts, then the fields of a blade are filled in by
    // hand: its home, how far it is displaced and its speed.
    t.trapKind = tkd_BLADE;
    t.bladeHome[0] = 4096, t.bladeHome[1] = 0, t.bladeHome[2] = 4096;
    t.displacement[0] = 256;
    t.speed = 256;
    Frames(1);
    hero->pos[0] = 4096, hero->pos[1] = 0, hero->pos[2] = 4096;
    int swings = 0;
    for (int f = 0; f < 200; f++) {
        u8 before = t.trapState;
        Frames(1);
        // A swing is counted when the trap goes from running back to idle. The hero stands at the
        // blade's home all the time, so each finished swing should hurt him exactly once.
        if (before == tst_RUNNING && t.trapState == tst_IDLE) swings++;
    }
    ASSERT_GE(swings, 3);
    EXPECT_GE(gHits.size(), size_t(swings));
    EXPECT_LE(gHits.size(), size_t(swings) + 1);   // the swing under way when the frames ran out
    size_t swords = 0;
    for (const Heard& h : gHeard) {
        if (h.name != "SWORD") continue;
        swords++;
        // The swish sounds at a height of 5120, although the blade's home is at 0.
        EXPECT_EQ(h.pos[1], 5120);
    }
    EXPECT_GE(swords, gHits.size());   // one swish a swing
    EXPECT_LE(swords, gHits.size() + 1);
}

// --- fire and dart traps ----------------------------------------------------------------------

TEST_F(TrapTest, AFireTrapRunsOutOfShotsButAnEndlessOneNever)
{
    struct Case {
        u8 shots;
        u8 kind;
        size_t expect;   // shots in five cycles
        u8 left;
    };
    // Three shots are used up in five cycles and leave 0. A count of 250 fires each time and is
    // never lowered. The third case repeats the first with darts instead of fireballs.
    for (const Case& c : { Case{ 3, 0, 3, 0 }, Case{ 250, 0, 5, 250 }, Case{ 3, 1, 3, 0 } }) {
        gShots.clear();
        GameObject* trap = Make(okd_LOGIC, 4096, 0, 4096);
        obj_InitFireTrap(trap);
        EXPECT_EQ(trap->behave, obj_UpdateFireTrap);
        trap->area.trap.placement[TRAP_SHOTS] = c.shots;
        trap->area.trap.placement[TRAP_SHOT_KIND] = c.kind;
        trap->flagsB |= ofb_OPENREQ;
        int cycles = 0;
        // A cycle is given at most 122 frames. The loop ends as soon as the trap has started
        // running for the fifth time.
        for (int f = 0; f < 5 * 122 && cycles < 5; f++) {
            u8 before = trap->area.trap.trapState;
            // Called directly instead of through obj_UpdateAll, so the traps left over from
            // earlier cases stand still.
            obj_UpdateFireTrap(trap);
            // Cycles go on being counted after the shots have run out: the trap keeps its rhythm
            // and just fires nothing.
            if (before != tst_RUNNING && trap->area.trap.trapState == tst_RUNNING) cycles++;
        }
        EXPECT_EQ(cycles, 5);
        EXPECT_EQ(gShots.size(), c.expect) << int(c.shots);
        for (int k : gShots) EXPECT_EQ(k, c.kind);
        EXPECT_EQ(trap->area.trap.placement[TRAP_SHOTS], c.left);
        trap->flagsB |= ofb_CLOSEREQ;
        obj_UpdateFireTrap(trap);
        EXPECT_EQ(trap->area.trap.trapState, tst_IDLE);
    }
}

// --- trap sounds ------------------------------------------------------------------------------

TEST_F(TrapTest, ATentacleTrapPlaysItsSoundsAtZero576And1152Ms)
{
    GameObject* trap = Make(okd_LOGIC, 4096, 100, 8192);
    trap->objectType = &kTentacleRow;
    obj_PlayTrapSounds(trap);
    EXPECT_EQ(Names(), std::vector<std::string>{ "HTENTTRAP_ATTACK1" });
    std::vector<std::pair<int, std::string>> heardAt;
    for (int frame = 1; frame <= 60; frame++) {
        size_t before = gHeard.size();
        tim_Update();
        for (size_t i = before; i < gHeard.size(); i++) heardAt.push_back({ frame, gHeard[i].name });
    }
    // 576 ms are 276 ticks, 1152 ms 552: counted from the frame after they were added.
    const std::vector<std::pair<int, std::string>> expect = { { 19, "HTENTTRAP_ATTACK2" }, { 36, "HTENTTRAP_HIDE" } };
    EXPECT_EQ(heardAt, expect);
    for (const Heard& h : gHeard) EXPECT_EQ(h.pos[2], 8192);
    // A null position marks a free slot, so both delayed sounds have given theirs back.
    for (const PendingTrapSound& s : gPendingTrapSounds) EXPECT_EQ(s.position, nullptr);
}

TEST_F(TrapTest, PendingTrapSoundsAreFreedByAMapChangeAndWhenNoDelayedCallIsFree)
{
    GameObject* trap = Make(okd_LOGIC, 4096, 0, 4096);
    trap->objectType = &kTentacleRow;
    obj_PlayTrapSounds(trap);
    int pending = 0;
    for (const PendingTrapSound& s : gPendingTrapSounds) pending += s.position != nullptr;
    EXPECT_EQ(pending, 2);
    // tim_Init drops the delayed calls that would have freed the slots, so obj_ResetTraps has to
    // free them.
    tim_Init();   // the map change
    obj_ResetTraps();
    for (const PendingTrapSound& s : gPendingTrapSounds) EXPECT_EQ(s.position, nullptr);

    // Idle calls with a very long delay fill the queue, so the delayed sounds find no room in it.
    auto idle = [](int) {};
    for (int i = 0; i < TIMER_SLOTS; i++) ASSERT_LT(tim_Add(idle, 100000, 0), TIMER_SLOTS);
    // One round more than there are slots. A slot kept after a refused call would show up as a
    // position that is not null.
    for (int round = 0; round < TRAP_SOUND_SLOTS + 1; round++) obj_PlayTrapSounds(trap);
    for (const PendingTrapSound& s : gPendingTrapSounds) EXPECT_EQ(s.position, nullptr);
    EXPECT_EQ(gHeard.size(), size_t(1 + TRAP_SOUND_SLOTS + 1));   // only the ones without delay

    obj_PlayPendingTrapSound(-1);   // never a slot: nothing
    obj_PlayPendingTrapSound(TRAP_SOUND_SLOTS);
    obj_PlayPendingTrapSound(3);   // a free slot: nothing
    EXPECT_EQ(gHeard.size(), size_t(1 + TRAP_SOUND_SLOTS + 1));
}

// --- part hit boxes and lava ------------------------------------------------------------------

TEST_F(TrapTest, PartsFlaggedForHitBoxesGetUpToFourArmedBoxes)
{
    // Room for the model and, right behind it, eight flag words of two bytes. vertexFlags holds
    // their offset from the start of the model, not a pointer.
    alignas(4) u8 block[sizeof(AnimModel) + 2 * 8] = {};
    AnimModel* m = reinterpret_cast<AnimModel*>(block);
    m->vertexCount = 8;
    m->vertexFlags = sizeof(AnimModel);
    // Bit 2 is set in entries 1, 3, 4, 6 and 7. The boxes run out after four, so 7 gets none, and
    // 0x100 alone asks for none.
    const u16 flags[8] = { 0, 2, 0x100, 3, 2, 0, 2, 2 };
    for (int k = 0; k < 8; k++)
        block[sizeof(AnimModel) + 2 * k] = u8(flags[k]), block[sizeof(AnimModel) + 2 * k + 1] = u8(flags[k] >> 8);
    AnimModel* saved = gAnimModels[0];
    gAnimModels[0] = m;
    GameObject* tentacle = Make(okd_ANIMATED, 4096, 0, 4096);
    tentacle->visual.animated.model = 0;
    AttackRule* attack = reinterpret_cast<AttackRule*>(block);   // only carried along
    obj_CreatePartHitBoxes(tentacle, attack);
    // Put back before the checks, because a failed ASSERT would leave the test with the table
    // pointing at a local block.
    gAnimModels[0] = saved;
    const u8 parts[4] = { 1, 3, 4, 6 };
    for (int i = 0; i < PART_HIT_BOXES; i++) {
        GameObject* box = tentacle->area.trap.partBox[i];
        ASSERT_NE(box, nullptr) << i;
        EXPECT_EQ(tentacle->area.trap.partIndex[i], parts[i]);
        EXPECT_EQ(box->kind, okd_SENSOR);
        EXPECT_TRUE(box->typeMask & otm_HARMFUL);
        EXPECT_EQ(box->radius, 614);
        EXPECT_EQ(box->attack, attack);
        EXPECT_EQ(box->behave, obj_UpdatePartHitBox);
    }
    GameObject* box = tentacle->area.trap.partBox[0];
    box->flagsA |= ofa_TOUCHING;
    obj_UpdatePartHitBox(box);
    // With this byte at 0 the box is disarmed: the second update must add no hit, although the box
    // is still touching.
    box->area.raw[0] = 0;   // disarmed by its region
    obj_UpdatePartHitBox(box);
    EXPECT_EQ(gHits, std::vector<GameObject*>{ box });
}

TEST_F(TrapTest, ALavaEruptionThrowsBurstsThatExplodeOnLanding)
{
    GameObject* marker = Make(okd_LOGIC, 4096, 0, 4096);
    obj_InitLavaEruption(marker);
    EXPECT_TRUE(marker->flagsA & ofa_REMOVED);
    // A newly created object is the last in the live list. The marker only gives the place and is
    // replaced by this emitter.
    GameObject* eruption = gCurrentLive[gLiveCount - 1];
    ASSERT_EQ(eruption->kind, okd_EMITTER);
    EXPECT_EQ(eruption->pos[1], 204);
    EXPECT_EQ(eruption->visual.emitter->spawn, obj_SpawnLavaBurst);
    EXPECT_EQ(eruption->visual.emitter->interval, 1500);

    obj_SpawnLavaBurst(eruption, eruption->pos, 0, 0);
    GameObject* burst = gCurrentLive[gLiveCount - 1];
    ASSERT_EQ(burst->behave, obj_UpdateLavaBurst);
    EXPECT_TRUE(burst->typeMask & otm_HARMFUL);
    EXPECT_EQ(burst->visual.emitter->spawn, obj_SpawnLavaTrail);
    // The first burst comes after 1500. Each burst then sets a new wait, here between 2500 and
    // 6595.
    EXPECT_GE(eruption->visual.emitter->interval, 2500);
    EXPECT_LE(eruption->visual.emitter->interval, 6595);
    EXPECT_EQ(Names(), std::vector<std::string>{ "FIRECAST" });

    burst->ground = burst->pos[1] - 300;   // still in the air
    obj_UpdateLavaBurst(burst);
    EXPECT_FALSE(burst->flagsA & ofa_REMOVED);
    // 300 above the ground the burst flies on, and at 100 it explodes.
    burst->ground = burst->pos[1] - 100;
    int before = gLiveCount;
    obj_UpdateLavaBurst(burst);
    EXPECT_TRUE(burst->flagsA & ofa_REMOVED);
    // The burst itself is still in the list, only marked as removed, so the difference counts just
    // the new objects.
    EXPECT_EQ(gLiveCount - before, 3);   // the smoke
    EXPECT_EQ(gHeard.back().name, "EXPLO01");
}

}   // namespace
