// The tower's story block and its timed events across a save, the map entries on a small fixture map,
// the laboratory's lasers and levers, and the summit's view after the dragon.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/tower/tower.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "tests/regions/tower_script_fixture.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/trigger.h"

namespace {

// The same list goes to Load and to the cnyt_Patched checks, so a patch must be named here before
// a test can ask about it.
const char* const kPatches[] = { "XBOOK", "BBRIDGE" };
const char* const kZones[] = { "_LASER1",     "_LASER2",     "_LASER3",         "_LASER4",
                               "_LASER5",     "W_SAVEHINT",  "WD_CLOSELIBDOOR", "W_6_4_2_225",
                               "W_6_5_1_225", "W_6_6_2_225", "W_BEAMAREA1" };

// Laser 4's zones on the fixture map: the crate's stretch and the far stretch the short beam spares.
constexpr i32 kZone4Min = 81920, kZone4Max = 86015, kZone5Min = 86016, kZone5Max = 90112;

// SetUp leaves map 1 entered with a hero of 100 hit points. A test then enters the map it needs,
// sets gTowerState or gTowerFx by hand, runs frames and reads the same two blocks back.
class TowerStateTest : public tower_script::TowerScriptTest {
protected:
    void SetUp() override
    {
        Load(kPatches, kZones);
        // A fatal failure inside Load returns from Load alone, so without this check the setup
        // would go on with a map that did not load.
        if (HasFatalFailure()) return;
        // Saving starts out allowed, so the summit test can tell that it was the reload that
        // forbade it.
        app_SetSaveAllowed(1);
        gCameraFocus[0] = gCameraFocus[1] = gCameraFocus[2] = 0;   // far from every beam: nothing drawn
        Hero(okd_LOGIC)->hitPoints = 100;
        Enter(1);
    }
    // One call of twr_Update is one frame, and a frame takes 16 ticks off a timed event: 480 ticks
    // last 30 frames.
    static void Frames(int n)
    {
        for (int f = 0; f < n; f++) twr_Update();
    }
    // Counts the slots by their id and leaves eventCount aside, so the two can be checked against
    // each other.
    static int Used()
    {
        int n = 0;
        for (const TimedEvent& e : gTowerState.events) n += e.id != RGN_EVENT_FREE;
        return n;
    }
    // A save's copy, then a loaded game on the same map: reset values, the saved bytes, the entry.
    static void SaveAndLoad()
    {
        void* block = nullptr;
        u32 length = 0;
        twr_GetStateBlock(&block, &length);
        // The buffer below has this fixed size, so the assertion also keeps the copy within it.
        // When it fails it ends this helper, not the calling test.
        ASSERT_EQ(length, 136u);
        u8 saved[136];
        std::memcpy(saved, block, sizeof saved);
        // The reset wipes the live block first; what a test finds afterwards must have come from
        // the saved bytes or from the entry.
        twr_ResetState();
        // The flag has to be up before the block is asked for and stay up through twr_EnterMap:
        // the entry treats a restored game differently, for example by keeping the library door
        // event.
        gGameMode |= mode_RESTORE;
        twr_GetStateBlock(&block, &length);
        ASSERT_EQ(block, &gTowerState) << "a restore writes the live block";
        std::memcpy(block, saved, length);
        twr_EnterMap();
        // Cleared again so that a later Enter in the same test counts as an ordinary entry.
        gGameMode &= ~mode_RESTORE;
    }
    // Moves a zone's box to the given stretch of x. The fixed y and z ranges hold the spot HeroAt
    // uses: y 14000 lies in 0..16384, and z 88064 is the middle of 86016..90112.
    static void SetZone(const char* name, i32 x0, i32 x1)
    {
        TriggerZone* z = trg_FindZone(name);
        ASSERT_NE(z, nullptr);
        z->min[0] = x0, z->max[0] = x1;
        z->min[1] = 0, z->max[1] = 16384;
        z->min[2] = 86016, z->max[2] = 90112;
    }
    void HeroAt(i32 x) { hero->pos[0] = x, hero->pos[1] = 14000, hero->pos[2] = 88064; }
};

TEST_F(TowerStateTest, ResetFreesEverySlotAndTheBlockIsZero)
{
    for (const TimedEvent& e : gTowerState.events) {
        EXPECT_EQ(e.id, RGN_EVENT_FREE);
        // A free slot carries the marker in all three fields; the casts let the fields compare
        // with the unsigned constant.
        EXPECT_EQ(u32(e.ticks), RGN_EVENT_FREE);
        EXPECT_EQ(u32(e.arg), RGN_EVENT_FREE);
    }
    EXPECT_EQ(gTowerState.eventCount, 0);
    EXPECT_EQ(gTowerState.storyFlags, 0u);
    EXPECT_EQ(gTowerState.foyerVisited, 1) << "map 1 was entered";
}

TEST_F(TowerStateTest, ASaveKeepsTheColumnDoorNotTheTorchCheckAndTheDoorClosesOnTime)
{
    Enter(5);
    twr_AddTimedEvent(TOWER_EVENT_TORCHES, 1000, 0);
    twr_AddTimedEventTicks(TOWER_EVENT_COLUMNDOOR, 480, 2);
    Frames(10);   // the torch check has no handler on map 5: it is gone
    // Booked a second time because the frames above dropped the first one. The load now has a
    // torch check of its own to throw away.
    twr_AddTimedEvent(TOWER_EVENT_TORCHES, 1000, 0);
    ASSERT_EQ(gTowerState.eventCount, 2);
    SaveAndLoad();
    EXPECT_EQ(Event(TOWER_EVENT_TORCHES), nullptr);
    ASSERT_NE(Event(TOWER_EVENT_COLUMNDOOR), nullptr);
    // Ten frames before the save took 160 ticks, which leaves 320. That is 20 more frames: after
    // 19 there are 16 ticks left, and the 20th brings it to 0 and runs the event.
    EXPECT_EQ(Event(TOWER_EVENT_COLUMNDOOR)->ticks, 480 - 10 * 16);
    EXPECT_EQ(Event(TOWER_EVENT_COLUMNDOOR)->arg, 2);
    EXPECT_EQ(gTowerState.eventCount, 1);
    Frames(19);
    EXPECT_NE(Event(TOWER_EVENT_COLUMNDOOR), nullptr) << "one frame short of its time";
    Frames(1);
    EXPECT_EQ(Event(TOWER_EVENT_COLUMNDOOR), nullptr) << "the door's event ran on the frame it fell due";
    EXPECT_EQ(gTowerState.eventCount, 0);
}

TEST_F(TowerStateTest, ANinthBookingIsDroppedWithoutATrace)
{
    // Eight bookings fill the slots. The ninth differs in id, time and argument, so overwriting
    // any slot would show in the byte comparison; no frame runs in between that could change the
    // ticks.
    for (u32 i = 0; i < 8; i++) twr_AddTimedEventTicks(300, 1000, i);
    TowerState before = gTowerState;
    twr_AddTimedEvent(301, 100, 99);
    EXPECT_EQ(std::memcmp(&before, &gTowerState, sizeof before), 0);
    EXPECT_EQ(gTowerState.eventCount, 8);
}

TEST_F(TowerStateTest, ALoadedCountIsRecountedFromTheSlots)
{
    // The count written into the save against the slots really taken. With 8 and 2 the count
    // claims a full table while six slots are free, so a booking after the load succeeds only if
    // the count was rebuilt.
    const struct {
        u8 count;
        int used;
    } cases[] = { { 8, 2 }, { 0, 3 }, { 0xFF, 1 }, { 5, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.count));
        // An ordinary entry drops the library door events of the case before, so the bookings
        // start from empty slots. That event is used because a load on map 4 keeps it.
        Enter(4);
        for (int i = 0; i < c.used; i++) twr_AddTimedEventTicks(TOWER_EVENT_LIBRARYDOORS, 4800, u32(i));
        gTowerState.eventCount = c.count;
        // A damaged free slot: only its id says free.
        gTowerState.events[7].ticks = 5;
        SaveAndLoad();
        EXPECT_EQ(gTowerState.eventCount, c.used);
        EXPECT_EQ(gTowerState.events[7].ticks, i32(RGN_EVENT_FREE));
        twr_AddTimedEventTicks(TOWER_EVENT_LIBRARYDOORS, 4800, 77);
        EXPECT_EQ(Used(), c.used + 1) << "a booking takes a free slot";
        EXPECT_EQ(gTowerState.eventCount, c.used + 1);
    }
}

TEST_F(TowerStateTest, ASlotWithoutAHandlerIsFreedUnrun)
{
    Enter(4);   // no bowl fire here: event 257 has no handler
    // Raised by hand as a witness: the bowl fire's routine clears this flag, so finding it still
    // set proves that the routine did not run.
    gTowerFx.hallEffects = twh_BOWLFIRE;
    twr_AddTimedEventTicks(TOWER_EVENT_BOWLFIRE, 1, 0);
    Frames(1);
    EXPECT_EQ(Event(TOWER_EVENT_BOWLFIRE), nullptr);
    EXPECT_EQ(gTowerState.eventCount, 0);
    EXPECT_EQ(gTowerFx.hallEffects, twh_BOWLFIRE) << "the routine of another map never ran";

    Enter(5);
    gTowerFx.hallEffects = twh_BOWLFIRE;
    // 16 ticks are exactly one frame, so the event falls due in the single frame that follows.
    twr_AddTimedEventTicks(TOWER_EVENT_BOWLFIRE, 16, 0);
    Frames(1);
    EXPECT_EQ(gTowerFx.hallEffects, 0u) << "map 5's bowl fire goes out";
}

TEST_F(TowerStateTest, TheLaboratoryFirstVisitAndReturn)
{
    Enter(6);
    for (u8 l : gTowerState.laserStates) EXPECT_EQ(l, 2);
    EXPECT_EQ(gTowerState.shieldHitPoints, 1024);
    ASSERT_NE(twr_LabShield(), nullptr);
    EXPECT_EQ(twr_LabShield()->hitPoints, 1024);
    // The damage is done to the shield object; twr_StoreMapState carries it into the block. It has
    // to be called before map 1 is entered, because the object does not outlive its map.
    twr_LabShield()->hitPoints = 300;
    // A pattern unlike the 2, 2, 2, 2 of a first visit, so a second initialisation would be
    // noticed. The shield's generators must take over the same four values.
    const u8 lasers[4] = { 1, 0, 2, 1 };
    std::memcpy(gTowerState.laserStates, lasers, 4);
    twr_StoreMapState();
    Enter(1);
    EXPECT_EQ(twr_LabShield(), nullptr) << "the shield ended with its map";
    Enter(6);
    ASSERT_NE(twr_LabShield(), nullptr);
    EXPECT_EQ(twr_LabShield()->hitPoints, 300);
    EXPECT_EQ(std::memcmp(gTowerState.laserStates, lasers, 4), 0) << "no second first visit";
    EXPECT_EQ(std::memcmp(twr_Shield(twr_LabShield())->generators, lasers, 4), 0);
}

TEST_F(TowerStateTest, WithThePoolFullTheLaboratoryHasNoShieldAndKeepsItsHitPoints)
{
    Enter(6);
    twr_LabShield()->hitPoints = 300;
    twr_StoreMapState();
    Enter(1);
    // Takes objects until obj_Create returns null, so the next entry finds no room for a shield.
    while (obj_Create(okd_LOGIC)) {}
    Enter(6);
    EXPECT_EQ(twr_LabShield(), nullptr);
    Frames(1);   // the lasers run without a shield to feed
    twr_PullLaserLever(0);
    // With no shield object to read, storing must leave the 300 from the earlier visit alone.
    twr_StoreMapState();
    EXPECT_EQ(gTowerState.shieldHitPoints, 300);
}

TEST_F(TowerStateTest, LaserFourAndTheCrate)
{
    // Laser 4 has three outcomes. A crate at 83968, the middle of zone 4, lets the beam hurt in
    // zone 4 but not in zone 5; one at 83000 is in the zone but off that spot and stops it
    // altogether; without a crate both zones hurt. The last field is what the shield gets from
    // this laser.
    const struct {
        const char* what;
        bool crate;
        i32 crateX;
        bool hurtsIn4, hurtsIn5;
        u8 input;
    } cases[] = {
        { "crate at 83968: the short beam", true, 83968, true, false, 0 },
        { "crate elsewhere in the zone: off", true, 83000, false, false, 0 },
        { "no crate: the whole beam", false, 0, true, true, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Enter(6);
        SetZone("_LASER4", kZone4Min, kZone4Max);
        SetZone("_LASER5", kZone5Min, kZone5Max);
        GameObject* crate = nullptr;
        if (c.crate) {
            crate = obj_Create(okd_LOGIC);
            crate->name = "KISTE2 (DRAG)";
            crate->typeMask = otm_DRAGGABLE;
            crate->pos[0] = c.crateX, crate->pos[1] = 14000, crate->pos[2] = 88064;
        }
        for (int zone = 4; zone <= 5; zone++) {
            // Restored for both zones so that the second check starts from the same hero as the
            // first; one frame in the beam costs one hit point, 100 to 99.
            hero->hitPoints = 100;
            hero->blinkTimer = 0;
            hero->state = hst_STAND;
            HeroAt(zone == 4 ? 84500 : 88000);
            Frames(1);
            EXPECT_EQ(hero->hitPoints, (zone == 4 ? c.hurtsIn4 : c.hurtsIn5) ? 99 : 100) << "zone " << zone;
        }
        EXPECT_EQ(twr_Shield(twr_LabShield())->generators[3], c.input);
        EXPECT_EQ(twr_Shield(twr_LabShield())->generators[1], 2) << "the other lasers feed the shield as they are";
        // The stored state stays 2 even where the shield was fed 0: the crate's effect is worked
        // out per frame and never written into the saved block.
        EXPECT_EQ(gTowerState.laserStates[3], 2) << "the crate changes this frame only";
        if (crate) crate->flagsA |= ofa_REMOVED;
        // Emptying the pool takes the hero along, so a new one is made and both the fixture's
        // pointer and gHeroObject are set to it before the next case.
        obj_ResetAll();
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        gHeroObject = hero;
    }
}

TEST_F(TowerStateTest, ALaserTakesABlinkingHeroToZeroAndHeDies)
{
    Enter(6);
    SetZone("_LASER1", 60000, 72000);
    HeroAt(68000);
    hero->hitPoints = 1;
    hero->blinkTimer = 720;   // still blinking from the last hit
    // The first frame takes the last hit point, and the second would take one more from 0.
    Frames(2);
    EXPECT_EQ(hero->hitPoints, 0) << "no wrap past 0";
    EXPECT_EQ(hero->state, hst_DIE);
}

TEST_F(TowerStateTest, LeverOneThreeTimesBringsLasersOneAndFourRoundToGreen)
{
    Enter(6);
    // A pull steps the state down, 2 to 1 to 0, and then back to 2. Lever 0 moves the lasers at
    // index 0 and 3 together and leaves index 1 as it was.
    const u8 expected[3] = { 1, 0, 2 };
    for (u8 want : expected) {
        twr_PullLaserLever(0);
        EXPECT_EQ(gTowerState.laserStates[0], want);
        EXPECT_EQ(gTowerState.laserStates[3], want);
        EXPECT_EQ(gTowerState.laserStates[1], 2);
        EXPECT_EQ(twr_Shield(twr_LabShield())->generators[0], want);
    }
    TowerState before = gTowerState;
    for (int wrong : { -1, 3, 100 }) twr_PullLaserLever(wrong);
    EXPECT_EQ(std::memcmp(&before, &gTowerState, sizeof before), 0) << "a lever outside 0..2 does nothing";
}

TEST_F(TowerStateTest, TheLibraryDoorEventSurvivesALoadButNotAnEntry)
{
    Enter(4);
    twr_AddTimedEvent(TOWER_EVENT_LIBRARYDOORS, 5000, 0);
    SaveAndLoad();
    ASSERT_NE(Event(TOWER_EVENT_LIBRARYDOORS), nullptr) << "a loaded game keeps it";
    EXPECT_EQ(gTowerState.eventCount, 1);
    Enter(4);
    EXPECT_EQ(Event(TOWER_EVENT_LIBRARYDOORS), nullptr) << "entering the map drops it";
    EXPECT_EQ(gTowerState.eventCount, 0);
}

TEST_F(TowerStateTest, ASummitReloadAfterTheSaveHintForbidsSaving)
{
    Enter(17);
    EXPECT_EQ(gSaveAllowed, 1u) << "before the save hint";
    // Set by hand in place of walking into "W_SAVEHINT"; it is saved with the block, and that is
    // how the reloaded summit knows.
    gTowerState.dragonReached = 1;
    SaveAndLoad();
    EXPECT_EQ(gSaveAllowed, 0u);
    EXPECT_TRUE(cnyt_Done("W_SAVEHINT"));
}

TEST_F(TowerStateTest, TheSummitsViewSinksBackAndTheCameraIsGivenBack)
{
    for (i32 lift : { 1024, 0, 40 }) {
        SCOPED_TRACE(lift);
        Enter(17);
        gTowerState.storyFlags = twf_DRAGONSLAIN;
        gTowerFx.cameraLift = lift;
        int frames = 0;
        // The flag drops when the view is back down, and the limit of 200 ends the loop should it
        // never drop. The lift sinks by 16 a frame and stops at 0: 1024 takes 64 frames, 40 takes
        // 3 (24, 8, 0), and a lift of 0 still needs one frame to finish.
        while ((gTowerState.storyFlags & twf_DRAGONSLAIN) && frames < 200) {
            twr_Update();
            frames++;
        }
        EXPECT_EQ(frames, lift > 0 ? (lift + 15) / 16 : 1);
        EXPECT_EQ(gTowerFx.cameraLift, 0);
        EXPECT_EQ(gCutSceneKind, 0) << "the camera is the hero's again";
    }
}

TEST_F(TowerStateTest, TheOldOnesColourStopsAtFull)
{
    // Stage and object must be there before the entry, which looks for the enemy and sets its
    // colour to 0.
    gTowerState.oldOneStage = 1;
    GameObject* enemy = obj_Create(okd_LOGIC);
    enemy->name = "OLDONE_ENEMY";
    enemy->typeMask = otm_TALKER;
    Enter(4);
    ASSERT_EQ(gTowerOldOneEnemy, enemy);
    EXPECT_EQ(enemy->colour[0], 0);
    gTowerFx.colourRamp = 1;
    Frames(2);
    EXPECT_EQ(enemy->colour[1], 10) << "every second frame";
    // Four frames are two steps of 10. From 250 the first would give 260, so the ramp has to stop
    // at 255 and stay there.
    enemy->colour[0] = enemy->colour[1] = enemy->colour[2] = 250;
    Frames(4);
    EXPECT_EQ(enemy->colour[0], 255);
    EXPECT_EQ(enemy->colour[2], 255);
}

TEST_F(TowerStateTest, TheEntriesShapeTheMaps)
{
    // With just the library's pillar set, its teleport stays open in the foyer and the other two
    // are marked done.
    gTowerState.libraryPillar = 1;
    Enter(1);
    EXPECT_FALSE(cnyt_Done("W_6_4_2_225"));
    EXPECT_TRUE(cnyt_Done("W_6_5_1_225"));
    EXPECT_TRUE(cnyt_Done("W_6_6_2_225"));
    Enter(5);
    EXPECT_EQ(gTowerState.beamStage, 1);
    EXPECT_TRUE(cnyt_Done("W_BEAMAREA1"));
    EXPECT_FALSE(cnyt_Patched(kPatches, "XBOOK"));
    gTowerState.ritualItems = 16;
    Enter(5);
    EXPECT_TRUE(cnyt_Patched(kPatches, "XBOOK"));
    GameObject* talis = cnyt_Named("TALIS");
    // Shown on purpose, so that finding her hidden later is the work of map 13's entry.
    talis->flagsA &= ~ofa_HIDDEN;
    gTowerState.storyFlags = twf_TALISFELL;
    Enter(13);
    EXPECT_FALSE(cnyt_Shown("TALIS"));
    EXPECT_TRUE(cnyt_Patched(kPatches, "BBRIDGE"));
}

const LightingPreset* Preset(const char* name)
{
    // The table ends at an entry with a null name. An unknown preset gives null, which the caller
    // asserts against before it uses the pointers.
    for (const LightingPreset* p = gLightingPresets; p->name; p++)
        if (!std::strcmp(p->name, name)) return p;
    return nullptr;
}

TEST_F(TowerStateTest, TheTimedEffectsLastTheirFrames)
{
    // The strike 64 frames, the quake 32, the light blend 256; each stops at 0 or its end.
    Enter(4);
    // The strike loses 8 a frame, so 512 lasts 64 frames and 8 is left after 63. The quake below
    // loses 32 a frame from 1024.
    gTowerFx.strikeTimer = 512;
    Frames(63);
    EXPECT_EQ(gTowerFx.strikeTimer, 8);
    Frames(1);
    EXPECT_EQ(gTowerFx.strikeTimer, 0);

    Enter(13);
    gTowerFx.quakeTimer = 1024;
    Frames(32);
    EXPECT_EQ(gTowerFx.quakeTimer, 0);

    Enter(5);
    gTowerFx.blendFrom = Preset("TW_INNER");
    gTowerFx.blendTo = Preset("TW_INNER_RITUAL");
    ASSERT_TRUE(gTowerFx.blendFrom && gTowerFx.blendTo);
    gTowerFx.hallEffects = twh_BLEND;
    Frames(255);
    EXPECT_EQ(gTowerFx.hallEffects, twh_BLEND);
    Frames(1);
    EXPECT_EQ(gTowerFx.hallEffects, 0u);
    EXPECT_EQ(gTowerFx.blendProgress, TOWER_BLEND_END);
    EXPECT_EQ(gLightingFlags, gTowerFx.blendFrom->flags | gTowerFx.blendTo->flags);

    // The polder's bomb ticks every half second.
    gTowerState.storyFlags = twf_POLDER;
    // The first frame loads the countdown with 240. Fourteen frames of 16 ticks bring it to 16,
    // and the fifteenth would reach 0 and loads it again.
    Frames(1);
    EXPECT_EQ(gTowerFx.bombTicks, 240);
    Frames(14);
    EXPECT_EQ(gTowerFx.bombTicks, 16);
    Frames(1);
    EXPECT_EQ(gTowerFx.bombTicks, 240) << "the next tick, 15 frames on";
}

}   // namespace
