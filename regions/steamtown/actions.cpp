// regions/steamtown/actions.cpp — the steam town's examine-and-use zones: the crypt's switches, timed
// plasma fields, lever doors and healing fountains, the house doors by day and night, the miner's door
// with Baras, the father's door, the diary, the beans for the stew, the sword and the shortcuts.
#include <cstring>

#include "audio/sound.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "shell/datafile.h"
#include "render/anim.h"
#include "render/particle.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"
#include "foundation/random.h"

// Turns the name of an examined or used zone into its effect. stm_HandleAction walks kActionRows
// from the top, and the first row that fits both the current map and the name runs its routine.
// Effects that take time are step routines, called back with a step number by a timer, a
// conversation or a camera view. Outcomes that must outlast the map, such as the father's door or
// the story bits, are kept in gSteamTownState and read again on the next use. Doors and plasma
// fields are changed together with their zones, so that the two keep in step.
static const char* const HERO = nullptr;
static const char* const BARAS = "STEAMER_BARAS";

static SteamTownState& State() { return gSteamTownState; }
static bool Story(u32 bit) { return (gSteamTownState.story & bit) != 0; }
static bool Night() { return gSteamTownState.townPhase == 1; }
static bool Holds(const char* item) { return inv_GetCount(item) > 0; }
static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }
// The step comes before the delay here, while tim_Add takes the delay first, so the two calls must
// not be mixed up. A negative delay is raised to 0.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }

static void Travel(int map, int entry, int yaw) { scr_TravelTo(2, map, entry, yaw, 0); }
// Back to the town square by day or at night.
static void ToSquare(int entry, int yaw) { Travel(State().townPhase == 1 ? 12 : 8, entry, yaw); }

// The object and its zone change as a pair: an open door goes with a zone marked done, and
// CloseReset takes both back. Changing one alone would leave the zone's state at odds with the
// door.
static void OpenDone(const char* object, const char* zone)
{
    obj_OpenByName(object);
    trg_MarkZoneDone(zone);
}

static void CloseReset(const char* object, const char* zone)
{
    obj_CloseByName(object);
    trg_ResetZone(zone);
}

// --- the crypt ------------------------------------------------------------------------------------

void stm_CloseDoorCToD(int)
{
    scr_ViewCloseObject("DOORCTOD");
    trg_ResetZone("EO_DOORCTOD");
}

// Both switches share this routine, so it reads the two of them afresh instead of asking which was
// used. Both on with the door shut opens it; one off with the door open shuts it after 250 ms. In
// the other two cases nothing changes: with C1 on, C2 off and the door shut, it stays shut.
static void UseSwitchCToD(const char*)
{
    const bool both = obj_IsSwitchOnByName("SWITCHC1") == 1 && obj_IsSwitchOnByName("SWITCHC2") == 1;
    const bool open = obj_IsDoorOpenByName("DOORCTOD") == 1;
    if (both && !open) {
        scr_ViewOpenObject("DOORCTOD");
        trg_MarkZoneDone("EO_DOORCTOD");
    } else if (!both && open) {
        After(stm_CloseDoorCToD, 0, 250);
    }
}

static void UseSwitchD(const char*) { OpenDone("PLASMAD", "EO_PLASMAD"); }

// The steps 0, 2 and 4 are not a sequence: they are the closings for switches E1, E2 and E3, and
// must match the numbers those routines hand to Timed. Along with its fields, a closing resets the
// switch that opened them.
void stm_RunPlasmaTimer(int step)
{
    switch (step) {
    case 0:
        CloseReset("PLASMAE2", "EO_PLASMAE2");
        CloseReset("PLASMAE3", "EO_PLASMAE3");
        obj_ResetSwitchesByName("SWITCHE1");
        break;
    case 2:
        CloseReset("PLASMAE1", "EO_PLASMAE1");
        obj_ResetSwitchesByName("SWITCHE2");
        break;
    case 4:
        CloseReset("PLASMAE4", "EO_PLASMAE4");
        obj_ResetSwitchesByName("SWITCHE3");
        break;
    default: break;
    }
}

// Each field stays open as long as its bomb ticker counts.
static void Timed(int ms, int step)
{
    scr_TickBomb(ms);
    After(stm_RunPlasmaTimer, step, ms);
}

// One switch serves two fields, so step 0 has to close both of them again after 6000 ms.
static void UseSwitchE1(const char*)
{
    OpenDone("PLASMAE2", "EO_PLASMAE2");
    OpenDone("PLASMAE3", "EO_PLASMAE3");
    Timed(6000, 0);
}

static void UseSwitchE2(const char*)
{
    OpenDone("PLASMAE1", "EO_PLASMAE1");
    Timed(12000, 2);
}

static void UseSwitchE3(const char*)
{
    OpenDone("PLASMAE4", "EO_PLASMAE4");
    Timed(5000, 4);
}

// Acts just when the door state reads 0. Any other answer, such as the 1 that means open elsewhere
// in these routines, leaves field and zone as they are, so a second use does not repeat the view.
static void UseSwitchK(const char*)
{
    if (obj_IsDoorOpenByName("PLASMAK") != 0) return;
    scr_ViewOpenObject("PLASMAK");
    trg_MarkZoneDone("EO_PLASMAK");
}

void stm_TurnLeverDoors(int lever)
{
    static const char* const kDoors[3] = { "DOORL1TOM", "DOORL2TOM", "DOORL3TOM" };
    static const char* const kZones[3] = { "EO_DOORL1TOM", "EO_DOORL2TOM", "EO_DOORL3TOM" };
    // The first lever toggles the first door and its zone and leaves the other two doors alone,
    // hence the early return.
    if (lever == 0) {
        obj_ToggleByName(kDoors[0]);
        trg_ToggleZone(kZones[0]);
        return;
    }
    bool open[3];
    // For a lever other than 1 all three entries come out false, so the last loop shuts every
    // door. That is how the third lever, number 2, works.
    for (int i = 0; i < 3; i++) open[i] = lever == 1 && obj_IsDoorOpenByName(kDoors[i]) == 1;
    if (lever == 1) {
        // The open states move on by one door, and the third passes to the first. With doors 1 and
        // 3 open, the states 1,0,1 become 1,1,0. The third is saved first, and the moves run from
        // the end, because each one overwrites the place it writes to.
        const bool last = open[2];
        open[2] = open[1], open[1] = open[0], open[0] = last;
    }
    for (int i = 0; i < 3; i++) {
        if (open[i])
            OpenDone(kDoors[i], kZones[i]);
        else
            CloseReset(kDoors[i], kZones[i]);
    }
}

static void UseLever(const char* name)
{
    static const i32 kView[3] = { 45056, 6144, 59392 };
    // The digit at the end of the zone name, less one, is the lever number: "EA_SWITCHL2" gives 1.
    // The number is passed through the view to stm_TurnLeverDoors.
    const int lever = name[std::strlen(name) - 1] - '1';
    scr_ViewAction(kView, 30, 270, 1700, stm_TurnLeverDoors, lever);
}

// --- the healing fountains ------------------------------------------------------------------------

static void HealingSparkles()
{
    Sprite* star = anm_FindSprite("DUSTSTAR_BLUE");
    for (int i = 0; i < 64; i++) {
        Particle* p = prt_Create(1);
        // With no particle to be had the loop ends early; the healing itself is already done by
        // then.
        if (!p) break;
        // Sideways the spread is -1024 to 1023 around the hero, and in height 1024 to 3071 above
        // his position. The cast to i32 comes before the subtraction so that the offset can go
        // below zero.
        p->pos[0] = gHeroObject->pos[0] + i32(mth_Rand() % 2048) - 1024;
        p->pos[1] = gHeroObject->pos[1] + i32(mth_Rand() % 2048) + 1024;
        p->pos[2] = gHeroObject->pos[2] + i32(mth_Rand() % 2048) - 1024;
        p->colour[0] = 16, p->colour[1] = 128, p->colour[2] = 16;
        p->life = 288;
        p->vx = i16(i32(mth_Rand() % 128) - 64);
        p->vy = i16(i32(mth_Rand() % 128) - 64);
        p->vz = i16(i32(mth_Rand() % 128) - 64);
        p->sprite = star;
        p->size = 16 * 1024;
    }
}

void stm_UseFountain(RuinsLifePool& pool)
{
    if (!gHeroObject || !pool.ready) return;
    const i32 maxHp = gHeroStats ? gHeroStats->maxHitPoints : 0;
    // The missing health is reckoned in 4096ths of a hit point, the unit of the pool's level. A
    // hero with 30 of 50 points lacks 81920; a pool holding 50000 limits that to 50000, which
    // makes 12 whole points. The pool is then charged 49152, and the hero stands at 42.
    i64 h = (i64(maxHp) - gHeroObject->hitPoints) * 4096;
    if (h <= 0) return;
    if (h > pool.level) h = pool.level;
    // Only whole hit points are given, and the pool loses only what it gives.
    const i32 points = i32(h / 4096);
    if (points <= 0) return;
    // The level is not lowered here; the amount owed is left in draining. Clearing ready makes a
    // further use return at the top until it is set again.
    pool.draining = points * 4096;
    pool.ready = 0;
    pool.refilling = 0;
    gHeroObject->hitPoints = u16(gHeroObject->hitPoints + points);
    // The hit points are held both in the object and in the hero's stats, and the two must agree
    // after the healing.
    if (gHeroStats) gHeroStats->hitPoints = i16(gHeroObject->hitPoints);
    HealingSparkles();
    rgn_Sound3D(snd_FindSound("POTION1"), -1, gHeroObject, nullptr);
}

static void UseFountain1(const char* name)
{
    // The zone is reset whether or not any health was given, so a visit at full health does not
    // use it up.
    stm_UseFountain(State().lifePool1);
    trg_ResetZone(name);
}

static void UseFountain2(const char* name)
{
    stm_UseFountain(State().lifePool2);
    trg_ResetZone(name);
}

// --- the town's doors -----------------------------------------------------------------------------

void stm_RunBarasDoor(int step)
{
    static const i32 kDoorView[3] = { 151552, 0, 81920 };
    // The scene runs as a chain: step 0 sets a timer for 1, the conversation calls back with 2,
    // and that sets a timer for 3, which lands in the default branch. A break in the chain would
    // leave the cut scene begun in step 0 without its end, and the talk begun in step 1 likewise.
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kDoorView, 70, 50, 50);
        After(stm_RunBarasDoor, 1, 1000);
        break;
    case 1:
        npc_BeginTalk(BARAS, nullptr);
        scr_QueueConversation("!BARAS_1TALK", stm_RunBarasDoor, 2);
        cam_TurnObject(HERO, 240);
        break;
    case 2:
        npc_EndTalk(BARAS);
        cam_MoveToHero(30, 30);
        After(stm_RunBarasDoor, 3, 1000);
        break;
    default: cam_EndCutScene(); break;
    }
}

// With barasState at 2 the door leads into the house on map 22 and the quest is closed. In any
// other state the scene with Baras plays, again on later uses too, and the state is set to 1.
static void UseMinerDoor(const char*)
{
    SteamTownState& s = State();
    if (s.barasState == 2) {
        Travel(22, 0, 270);
        quest_AddDone("QUESTLOG_BARAS");
        return;
    }
    stm_RunBarasDoor(0);
    s.barasState = 1;
    quest_Add("QUESTLOG_BARAS");
}

// "E_CORK1" to "E_CORK6" become the leak numbers 0 to 5.
static void UseLeak(const char* name) { stm_PlugLeak(name[std::strlen(name) - 1] - '1'); }

static void UseHouse(const char* name)
{
    static const u8 kMaps[4] = { 16, 17, 18, 23 };
    // The last digit, less one, indexes kMaps: "E_HAUS4" gives 3 and so map 23. The table has rows
    // for the digits 1 to 4 alone; a fifth house needs a fifth entry in kMaps as well.
    const int house = name[std::strlen(name) - 1] - '1';
    if (!Night())
        Travel(kMaps[house], 0, 270);
    else
        Say(house == 0 ? "RAAKE_CLOSED" : "UHGOSHITSCLOSED");
}

static void UseFathersDoor(const char*)
{
    SteamTownState& s = State();
    // The door's state goes from 1, found shut, to 2, unlocked. The key is taken on the first
    // entry, so from then on it is the 2 that lets the hero in, and this test must leave that
    // state out.
    if (!Story(stf_DIARY_READ) && !Holds("KEY_COPPER") && s.fatherDoor != 2) {
        Say("FATHERSDOOR_CLOSED");
        s.fatherDoor = 1;
        quest_AddDone("QUESTLOG_FINDHOUSE");
        quest_Add("QUESTLOG_GETKEY");
    } else if (s.fatherDoor == 2) {
        Travel(19, 0, 270);
    } else if (Holds("KEY_COPPER")) {
        Travel(19, 0, 270);
        inv_RemoveItem("KEY_COPPER", 1);
        s.fatherDoor = 2;
    }
}

void stm_RunDeveloperShortcut(int which)
{
    static const char* const kQuestItems[] = { "Q_ERZ",        "Q_TNT",        "Q_KATZE",           "Q_LEBERTRAN",
                                               "Q_SUPPE_LEER", "Q_SUPPE_OK",   "Q_SUPPE_VERSEUCHT", "Q_PNEUL",
                                               "Q_OILCAN",     "Q_BRECHSTANGE" };
    switch (which) {
    case 0:
        for (const char* item : kQuestItems) inv_AddItem(item, 1);
        inv_AddItem("Q_KORK", 6);
        break;
    case 1: State().story |= stf_CRYPT_CLEARED; break;
    case 2:
        inv_AddItem("ANTIDOTE_FLOWER", 1);
        inv_AddItem("ANTIDOTE_POTION", 1);
        break;
    case 3: scr_TravelTo(3, 1, 0, 180, 0); break;
    default: break;
    }
}

static void UseCheat(const char* name)
{
    static const char* const kTalks[4] = { "CHEAT1", "CHEAT2", "CHEAT3", "CHEAT4" };
    // The one number picks the talk and is also handed back to stm_RunDeveloperShortcut as the
    // shortcut to run, so the order of kTalks must follow the cases there.
    const int which = name[std::strlen(name) - 1] - '1';
    scr_QueueConversation(kTalks[which], stm_RunDeveloperShortcut, which);
}

// --- inside the houses ----------------------------------------------------------------------------

static void ExitHouse1(const char*) { ToSquare(5, 180); }
static void ExitHouse2(const char*)
{
    // The story bit is set on the way out, and just when the hero has the can with him at that
    // moment.
    if (Holds("Q_OILCAN")) State().story |= stf_OILCAN_CARRIED;
    ToSquare(8, 0);
}
static void ExitHouse3(const char*) { ToSquare(9, 0); }
static void ExitFathers(const char*) { ToSquare(10, 180); }
static void ExitSmith(const char*) { ToSquare(4, 180); }
static void ExitGuest(const char*) { ToSquare(3, 180); }
static void ExitMiner(const char*) { ToSquare(6, 180); }
static void ExitHouse4(const char*) { ToSquare(7, 0); }

static void ReadDiary(const char*)
{
    Say("QH_DIARY");
    // This bit also silences the shut-door talk in UseFathersDoor and keeps it from adding the key
    // quest.
    State().story |= stf_DIARY_READ;
    quest_Add("QUESTLOG_PIT");
}

void stm_PutBeansInStew(int)
{
    State().stewBeans = 1;
    // The recoloured smoke shows that the stew has been changed; places in the list may be empty
    // and are passed over.
    for (GameObject* smoke : gSteamCookSmoke)
        if (smoke) smoke->colour[0] = 48, smoke->colour[1] = 72, smoke->colour[2] = 24;
    hero_AddExperience(-1200, 0);
}

static void UseOven(const char*)
{
    // The beans go in as the answer to the talk, not before it. Without the item, stewBeans
    // decides whether the hero hears that he has none or that they are already used.
    if (Holds("Q_LEBERTRAN"))
        scr_QueueConversation("QH_HASBEANS", stm_PutBeansInStew, 0);
    else
        Say(State().stewBeans == 0 ? "QH_HASNOBEANS" : "QH_BEANSALREADYUSED");
}

static void TakeSword(const char*)
{
    if (Holds("WP_LONGSWORD")) {
        Say("C_LEER");
        return;
    }
    inv_AddItem("WP_LONGSWORD", 1);
    Say("!TUTOR_WEAPONUP");
}

// --- the handler ----------------------------------------------------------------------------------

static const SteamZoneRow kActionRows[] = {
    { 1, 1, "SWITCHC1", UseSwitchCToD },
    { 1, 1, "SWITCHC2", UseSwitchCToD },
    { 1, 1, "SWITCHD1", UseSwitchD },
    { 1, 1, "ED_HEALBRUNNEN_1", UseFountain1 },
    { 2, 2, "SWITCHE1", UseSwitchE1 },
    { 2, 2, "SWITCHE2", UseSwitchE2 },
    { 2, 2, "SWITCHE3", UseSwitchE3 },
    { 2, 2, "SWITCHK1", UseSwitchK },
    { 2, 2, "ED_HEALBRUNNEN_2", UseFountain2 },
    { 3, 3, "EA_SWITCHL1", UseLever },
    { 3, 3, "EA_SWITCHL2", UseLever },
    { 3, 3, "EA_SWITCHL3", UseLever },
    { 4, 7, "E_CROWBAR1", stm_UseCrowbar },
    { 4, 7, "E_CROWBAR2", stm_UseCrowbar },
    { 4, 7, "E_CRASHWALL", stm_UseCrashWall },
    { 4, 7, "E_LIFTDOOR", stm_UseLiftDoor },
    { 4, 7, "E_BWALL", stm_UseBombWall },
    { 4, 7, "E_BWALL2", stm_UseBombWall },
    { 4, 7, "E_BWALL3", stm_UseBombWall },
    { 8, 15, "E_MINERDOOR", UseMinerDoor },
    { 8, 15, "E_CORK1", UseLeak },
    { 8, 15, "E_CORK2", UseLeak },
    { 8, 15, "E_CORK3", UseLeak },
    { 8, 15, "E_CORK4", UseLeak },
    { 8, 15, "E_CORK5", UseLeak },
    { 8, 15, "E_CORK6", UseLeak },
    { 8, 15, "E_HAUS1", UseHouse },
    { 8, 15, "E_HAUS2", UseHouse },
    { 8, 15, "E_HAUS3", UseHouse },
    { 8, 15, "E_HAUS4", UseHouse },
    { 8, 15, "E_FATHERSDOOR", UseFathersDoor },
    { 8, 15, "E_MAINWHEEL", stm_UseMainWheel },
    { 8, 15, "E_OILCAN", stm_UseOilCan },
    { 8, 15, "E_TANK1", stm_UseTank },
    { 8, 15, "E_TANK2", stm_UseTank },
    { 8, 15, "E_TANK3", stm_UseTank },
    { 8, 15, "E_CHEAT1", UseCheat },
    { 8, 15, "E_CHEAT2", UseCheat },
    { 8, 15, "E_CHEAT3", UseCheat },
    { 8, 15, "E_CHEAT4", UseCheat },
    { 16, 16, "E_EXITHAUS1", ExitHouse1 },
    { 17, 17, "E_EXITHAUS2", ExitHouse2 },
    { 17, 17, "E_SWITCHHAUS2", stm_UseLightSwitch },
    { 18, 18, "E_EXITHAUS3", ExitHouse3 },
    { 19, 19, "E_DIARY", ReadDiary },
    { 19, 19, "E_EXITVATER", ExitFathers },
    { 20, 20, "E_EXITSMITH", ExitSmith },
    { 21, 21, "E_TUMPOOVEN", UseOven },
    { 21, 21, "E_EXITGUEST", ExitGuest },
    { 22, 22, "E_EXITMIENER", ExitMiner },
    { 22, 22, "E_SWORD", TakeSword },
    { 23, 23, "E_EXITHAUS4", ExitHouse4 },
    {},
};

static bool OnMap(const SteamZoneRow& r)
{
    // Both ends of the range count: a row for 8 to 15 fits map 12 but not 16. A row with 0 and 0
    // fits all maps.
    return (r.firstMap == 0 && r.lastMap == 0) || (gMapNumber >= r.firstMap && gMapNumber <= r.lastMap);
}

// The first row of the current map whose name matches acts.
static void Dispatch(const SteamZoneRow* rows, const char* name)
{
    // The empty row at the table's end has a null name, which stops the loop; without it the
    // search would run past the table.
    for (const SteamZoneRow* r = rows; r->name; r++)
        if (OnMap(*r) && std::strcmp(r->name, name) == 0) {
            r->run(name);
            return;
        }
}

void stm_HandleAction(const char* name)
{
    if (!name) return;
    // The cork search gets the name afterwards in any case, whether or not a row has acted on it.
    Dispatch(kActionRows, name);
    stm_SearchCork(name);
}
