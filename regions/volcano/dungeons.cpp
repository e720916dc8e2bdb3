// regions/volcano/dungeons.cpp — the set-up of the dungeons and the outer maps: what the levels cannot
// hold, rebuilt from the story block, and the invisible helpers their puzzles use.
#include <cstdio>
#include <initializer_list>

#include "regions/volcano/volcano.h"
#include "foundation/units.h"
#include "render/anim.h"
#include "render/light.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "ui/questlog.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Rebuilds a map's changeable parts when the hero enters it. vlc_EnterOtherMap picks one routine
// by map number, and that routine reads the progress in gVolcanoState, applies cell patches,
// hides, moves or spawns objects, and starts timers for scenes not yet seen. Objects found by name
// and helpers created here are kept in this struct for the map's later updates, so its pointers
// belong to the current map and must be looked up again on each entry. The level's own objects
// must already be loaded, because nearly everything is found by name.
VolcanoDungeon gVolcanoDungeon;

// Code addresses these points by index, so their order matters: EnterOuterVolcano takes entries 2,
// 3 and 4 as the three ball holes.
const i32 kVolcanoTrackPoints[17][3] = {
    { 45854, 9420, 60416 }, { 60702, 9420, 75100 }, { 39997, 9420, 72785 }, { 39997, 9420, 48025 },
    { 80896, 9420, 60395 }, { 48148, 9420, 83722 }, { 60416, 9420, 45772 }, { 34795, 10444, 72601 },
    { 34795, 10444, 48025 }, { 88289, 9420, 60416 }, { 48148, 7782, 83722 }, { 48128, 8192, 60416 },
    { 72704, 8192, 60416 }, { 60416, 8192, 48128 }, { 60416, 8192, 72704 }, { 72007, 8192, 71987 },
    { 72007, 8192, 48824 },
};

// Indexed by hole: the ball lying in hole k takes the colours of entry k.
const VolcanoBallKind kVolcanoBallKinds[3] = {
    { "V_KUGEL_0", { 255, 96, 96 }, { 255, 0, 0 } },
    { "V_KUGEL_1", { 128, 128, 255 }, { 127, 0, 255 } },
    { "V_KUGEL_2", { 255, 255, 96 }, { 255, 255, 0 } },
};

// Replaces the height of the hole's track point. The first hole is at 9420, so its ball lies 1638
// lower.
constexpr i32 SUNK_BALL_Y = 7782;
constexpr i32 COAL_REACH = 5324;
// Used both to put a wheel's block out of reach beneath it and to lower a gear's block out of the
// passage. It far exceeds the tall box's height of 6348, so a lowered block clears the way
// entirely.
constexpr i32 BLOCK_DROP = 20480;

// A logic object at the point, with a box of its own when one is given; none when no record or
// no collider slot is free.
static GameObject* Helper(const i32 pos[3], u16 heading, const i32* boxMin = nullptr, const i32* boxMax = nullptr)
{
    GameObject* o = obj_Create(okd_EFFECT);
    if (!o) return nullptr;
    for (int k = 0; k < 3; k++) o->pos[k] = pos[k];
    o->yaw = heading;
    // A helper that asked for a box and got none is freed again, so callers do not end up with a
    // barrier that blocks nothing. A box needs both corners.
    if (boxMin && !col_AddBox(o, boxMin, boxMax)) {
        obj_Free(o);
        return nullptr;
    }
    return o;
}

// Names count from 1 and slots from 0, so SWITCH1 lands in out[0]. An object that is not found
// leaves a null in its slot, and users of the array have to check for it.
static void FindNumbered(GameObject** out, int count, const char* format)
{
    char name[24];
    for (int i = 0; i < count; i++) {
        std::snprintf(name, sizeof name, format, i + 1);
        out[i] = obj_FindByName(name, 0);
    }
}

// Creates the invisible object that watches the floor switches. The caller fills floorSwitches and
// floorSwitchCount in gVolcanoDungeon itself; just the wanted pattern and the two callbacks are
// kept here, and mismatch may be null.
static GameObject* SwitchLogic(const i32 pos[3], void (*match)(int), void (*mismatch)(int), u8 pattern)
{
    GameObject* o = Helper(pos, 0);
    if (!o) return nullptr;
    o->behave = vlc_UpdateSwitchLogic;
    o->parent = nullptr;
    VolcanoSwitchLogic* l = vlc_Area<VolcanoSwitchLogic>(o);
    *l = {};
    l->match = match, l->mismatch = mismatch;
    l->pattern = pattern;
    l->countdown = 1;
    return o;
}

static void ElectricArc(const i32 pos[3], u16 heading, int spread, int wobbleY, int wobbleZ, int length, int range)
{
    GameObject* arc = Helper(pos, heading);
    if (!arc) return;
    arc->behave = vlc_UpdateElectricArc;
    vlc_SetupElectricArc(arc, spread, wobbleY, wobbleZ, length, range);
}

static void GlowingCoal(const char* name)
{
    GameObject* coal = obj_FindByName(name, 0);
    if (!coal) return;
    coal->radius = COAL_REACH;
    vlc_SetupGlowingCoal(coal);
}

// The flags live in byte 47 of the zone's name field, not in a field of their own, so a zone's
// text has to end before that byte. An unknown zone counts as not fired.
static bool ZoneFired(const char* name)
{
    const TriggerZone* z = trg_FindZone(name);
    return z && (u8(z->name[47]) & tzf_DONE);
}

// Links two torches to a door through an invisible checker object. The names are resolved once, at
// entry, so an object missing from the map leaves a null pointer in the checker.
static void TorchChecker(const i32 pos[3], u8 rule, u8 pattern, u8 count, const char* first, const char* second,
                         const char* door)
{
    GameObject* o = Helper(pos, 0);
    if (!o) return;
    o->name = "TORCHCHECKER";
    o->behave = vlc_UpdateTorchChecker;
    o->flagsA |= ofa_CUTSCENE;
    VolcanoTorchChecker* t = vlc_Area<VolcanoTorchChecker>(o);
    *t = {};
    t->rule = rule, t->pattern = pattern, t->count = count;
    t->torches[0] = obj_FindByName(first, 0);
    t->torches[1] = obj_FindByName(second, 0);
    t->door = obj_FindByName(door, 0);
}

static void EnterFirstDungeon()
{
    VolcanoState& s = gVolcanoState;
    VolcanoDungeon& d = gVolcanoDungeon;
    // The fountain is restored only from the second visit on, as the first has no saved level yet.
    // The test must therefore stay above the place where dungeonVisited is set.
    if (s.dungeonVisited) obj_SetHitPointsByName("MANABRUNNEN_1", s.manaFountainLevel);
    scr_ViewCloseObject("DOOR1");
    scr_ViewCloseObject("DOOR2");
    if (GameObject* gear = obj_FindByName("SHACH D GEAR", 0)) gear->pitch = 0;
    if (s.chainBits) lev_ApplyCellPatch("SCHALTER_1");
    // The door-7 riddle: switches 1, 3, 4 and 5 on, 2 and 6 off, while the door is shut.
    const GameObject* door7 = scr_FindTypedObject("DOOR7", otm_DOOR);
    // Cleared before the choice so that, with the riddle already solved, no pointer from an
    // earlier map is left behind.
    gVolcanoSwitchLogic = nullptr;
    if (door7 && door7->area.door.state == 0 && !s.door7Opened) {
        d.floorSwitchCount = 6;
        FindNumbered(d.floorSwitches, 6, "SWITCH%d");
        const i32 at[3] = { 103383, 1024, 144424 };
        // Bit n - 1 of the pattern stands for switch n: 29 is 1 + 4 + 8 + 16, which means switches
        // 1, 3, 4 and 5.
        gVolcanoSwitchLogic = SwitchLogic(at, vlc_RunSwitchRiddleSolved, nullptr, 29);
    } else {
        GameObject* switches[6];
        FindNumbered(switches, 6, "SWITCH%d");
        for (GameObject* sw : switches) {
            if (!sw) continue;
            const u8 state = sw->area.sw.state;
            // The whole chain of comparisons is the condition: states 0, 1 and 4 add flag 0x01,
            // any other state adds 0x80.
            sw->area.sw.switchFlags |= state == 0 || state == 1 || state == 4 ? 0x01 : 0x80;
        }
    }
    GameObject* crystal = obj_FindByName("SHACH D CRYSTAL", 0);
    if (s.lightRiddleSolved) {
        if (crystal) crystal->flagsA |= ofa_REMOVED;
        lev_ApplyCellPatch("RIDDLELIGHT");
    } else if (crystal) {
        // The crystal's own removal callback is saved before it is replaced, so that it can still
        // be called. Swapping the two lines would save the riddle's callback in its place. A
        // solved riddle skips this, so removing the crystal then does not trigger the riddle
        // again.
        d.crystalRemovalHook = crystal->onRemove;
        crystal->onRemove = vlc_OnRiddleCrystalRemoved;
    }
    const i32 checker1[3] = { 103567, 3072, 83394 }, checker2[3] = { 86016, 3072, 89006 };
    TorchChecker(checker1, 0, 3, 2, "TORCH2", "TORCH3", "DOOR4");
    TorchChecker(checker2, 1, 1, 2, "TORCH1", "TORCH4", "DOOR3");
    d.shachLift = obj_FindByName("SHACH LIFT", 0);
    if (GameObject* lift = d.shachLift) {
        lift->behave = vlc_UpdateShachLift;
        VolcanoShachLift* l = vlc_Area<VolcanoShachLift>(lift);
        *l = {};
        l->off = 1;
        l->stopHeight = 6144;
        if (s.dungeonArrived) {
            // Lying crooked on the ground where it crashed.
            l->state = 5;
            lift->pos[1] = obj_GetTerrainHeight(lift->pos[0] - 1024, lift->pos[2] - 1024, 0);
            // The cast wraps a negative angle: a roll of 0 becomes 65386, which is -150 in 16
            // bits.
            lift->roll = u16(lift->roll - 150);
        }
    }
    // Nothing here sets dungeonArrived, so the arrival scene and the fresh quest log are set up on
    // every entry until the flag is set elsewhere.
    if (!s.dungeonArrived) {
        gGameMode &= ~mode_LIFT;
        tim_Add(vlc_RunDungeonArrival, 500, 0);
        quest_Clear();
        quest_Add("QUESTLOG_FINDTALIS");
        quest_Add("QUESTLOG_RUINSLOC");
    }
    if (!s.dungeonVisited) {
        s.dungeonVisited = 1;
        if (GameObject* torch = obj_FindByName("TORCH1", 0)) obj_Activate(torch, 1);
    }
}

static void EnterChainDungeon()
{
    VolcanoState& s = gVolcanoState;
    VolcanoDungeon& d = gVolcanoDungeon;
    char patch[16];
    for (int n = 2; n <= 4; n++) {
        // Bit n of chainBits chooses between the two looks of chain n + 1. With chainBits 4, bit 2
        // is set, so CHAINL3, CHAINK4 and CHAINK5 are applied, and CHAINL2 follows because the
        // value is not zero.
        std::snprintf(patch, sizeof patch, "%s%d", s.chainBits & (1 << n) ? "CHAINL" : "CHAINK", n + 1);
        lev_ApplyCellPatch(patch);
    }
    if (s.chainBits) lev_ApplyCellPatch("CHAINL2");
    // The blade wheels, each with the block below it and the low box at its foot.
    GameObject* wheels[5];
    FindNumbered(wheels, 5, "RAD%d");
    const i32 tallMin[3] = { -1433, -204, -4096 }, tallMax[3] = { 1433, 6144, 4096 };
    const i32 lowMax[3] = { 1433, 1024, 4096 };
    for (GameObject* wheel : wheels) {
        if (!wheel) continue;
        wheel->behave = vlc_UpdateBladeWheel;
        // A random starting angle keeps the wheels from turning in step.
        wheel->pitch = u16((mth_Rand() & ~7) / 8);
        const i32 below[3] = { wheel->pos[0], wheel->pos[1] - BLOCK_DROP, wheel->pos[2] };
        VolcanoBladeWheel* w = vlc_Area<VolcanoBladeWheel>(wheel);
        *w = {};
        // The tall block is remembered in the wheel's area so that it can be moved later; it
        // starts 20480 below. The low box is not remembered and stays where it is.
        w->block = Helper(below, 0, tallMin, tallMax);
        Helper(wheel->pos, 0, tallMin, lowMax);
    }
    FindNumbered(d.gears, 3, "SHACHGEAR_%d");
    for (int i = 0; i < 3; i++) {
        // Cleared first, so a missing gear leaves a null instead of a block from an earlier visit.
        d.gearBlocks[i] = nullptr;
        GameObject* gear = d.gears[i];
        if (!gear) continue;
        d.gearBlocks[i] = Helper(gear->pos, 1024, tallMin, tallMax);
        gear->pitch = u16(s.gearAngles[i]);
        // A gear turned to its open angle has lowered its block out of the passage.
        if (d.gearBlocks[i] && gear->pitch == (i == 0 ? 1024 : 2048)) d.gearBlocks[i]->pos[1] -= BLOCK_DROP;
    }
    d.floorSwitchCount = 3;
    FindNumbered(d.floorSwitches, 3, "SWITCH%d");
    const i32 at[3] = { 42475, 5120, 71700 };
    // Pattern 7 means all three switches. The same routine serves for match and mismatch, so the
    // doors react to either result.
    gVolcanoSwitchLogic = SwitchLogic(at, vlc_RunSwitchDoors, vlc_RunSwitchDoors, 7);
    const i32 arcs[3][3] = { { 57548, -6144, 132177 }, { 190812, -6144, 57856 }, { 95088, -6144, 189173 } };
    ElectricArc(arcs[0], 0, 1024, 4096, 6144, 12288, 4096);
    ElectricArc(arcs[1], 0, 1024, 4096, 6144, 12288, 4096);
    ElectricArc(arcs[2], 2048, 1024, 4096, 6144, 6144, 4096);
    d.skipNextMoonZone = 1;
}

static void EnterWyrmDungeon()
{
    VolcanoState& s = gVolcanoState;
    if (s.wyrmWallBroken) {
        lev_ApplyCellPatch("WURM_1");
        vlc_RemoveWyrm2Parts();
    }
    if (s.wyrmDead) {
        scr_ShowObjects("PLATFORMDRAGON");
        obj_StartPlatformByName("PLATFORMDRAGON");
        if (s.wyrmMusic != 99) trg_MarkZoneDone("WD_WYRMTOT");
        lev_ApplyCellPatch("WURM_2");
    } else if (i8(s.wyrmMusic) > 0) {
        // The hero has woken it before.
        const i32 at[3] = { 138076, 12288, 137216 };
        crt_Create("V_WYRM", at, nullptr);
    }
    const i32 arc1[3] = { 93470, -4096, 59719 }, arc2[3] = { 135372, 2048, 114995 };
    ElectricArc(arc1, 0, 204, 8192, 1024, 4096, 1024);
    ElectricArc(arc2, 400, 409, 4096, 0, 8192, 4096);
    GlowingCoal("SPELL EARTHQUAKE");
    if (s.saveHintShown) {
        lev_ApplyCellPatch("WURM_2");
        // Saving is blocked on entry only while the wyrm is alive.
        if (!s.wyrmDead) app_SetSaveAllowed(0);
    }
    gVolcanoDungeon.skipNextMoonZone = 1;
}

static void EnterOuterVolcano()
{
    VolcanoState& s = gVolcanoState;
    VolcanoDungeon& d = gVolcanoDungeon;
    if (s.guardPassed == 1) scr_HideObjects("SHACH GUARD2");
    char name[12];
    for (int i = 0; i < 4; i++) {
        std::snprintf(name, sizeof name, "REFLECT_%c", 'A' + i);
        d.reflectors[i] = obj_FindByName(name, 0);
        // Bit i holds the turn of one reflector. With reflectorTurns 5, A and C stand at 1024 and
        // B and D at 0.
        if (d.reflectors[i]) d.reflectors[i]->yaw = s.reflectorTurns & (1 << i) ? 1024 : 0;
    }
    const int placed = vlc_BallsPlaced();
    for (int k = 0; k < 3; k++) {
        d.holeLights[k] = nullptr;
        const i32* hole = kVolcanoTrackPoints[k + 2];
        // Holes fill in order. With one ball placed, hole 0 gets a ball and holes 1 and 2 get a
        // light. The light pointers are cleared beforehand, so a filled hole has none.
        if (k < placed) {
            const i32 at[3] = { hole[0], SUNK_BALL_Y, hole[2] };
            GameObject* ball = obj_Spawn("V_KUGEL", at, nullptr);
            if (!ball) continue;
            // Replaces the behaviour the ball was spawned with, so a placed ball glows in its hole
            // instead of acting as one in play.
            ball->behave = vlc_DrawBallGlow;
            const VolcanoBallKind& kind = kVolcanoBallKinds[k];
            for (int c = 0; c < 3; c++) ball->colour[c] = kind.colour[c], vlc_BallArea(ball)->glow[c] = kind.glow[c];
            ball->blend = 1;
        } else if (Light* l = lgt_Create(hole, 4096, 4096, 5529, 6)) {
            lgt_SetColor(l, 50, 150, 200, 0, 0, 200);
            d.holeLights[k] = l;
        }
    }
    vlc_SpawnFlipperBall(0);
    obj_StartPlatformByName("PLATFORM4");
    if (GameObject* guard = obj_FindByName("SHACH GUARD", 0)) guard->flagsA &= ~ofa_TERRAIN;
    GlowingCoal("SPELL OSHIELD");
}

static void EnterArrivalVolcano()
{
    VolcanoState& s = gVolcanoState;
    gVolcanoDungeon.oldOnePlasma = anm_FindSprite("PLASMA_GREEN");
    gVolcanoDungeon.oldOneLightning = anm_FindSprite("LIGHTNING_GREEN");
    scr_HideObjects("OLDONE");
    if (s.oldOneSceneDone) scr_HideObjects("TALIS");
    if (!s.arrivalSeen) tim_Add(vlc_RunArrival, 300, 0);
    for (const char* platform : { "PLATFORM1", "PLATFORM2", "PLATFORM3" }) obj_StartPlatformByName(platform);
    if (s.switchPlatformState == 1) {
        // The saved state is set back to 0 before the toggle, so whatever the toggle triggers
        // starts from 0.
        s.switchPlatformState = 0;
        obj_ToggleAllByName("VUL SCHALTER1");
    }
    if (ZoneFired("BDX_BWALL")) lev_ApplyCellPatch("BWALL");
}

static void EnterMonolithHall()
{
    VolcanoState& s = gVolcanoState;
    VolcanoDungeon& d = gVolcanoDungeon;
    VolcanoFrame& f = gVolcanoFrame;
    // Sound channels from an earlier visit are no longer valid here; a pointer left over would
    // look like a hum still playing.
    for (SoundChannel*& hum : f.crystalHum) hum = nullptr;
    gVolcanoBeams.shieldHum = nullptr;
    if (s.guardianStage >= 2 && s.guardianStage <= 4) lev_ApplyCellPatch("KARTE_1");
    if (s.guardianStage >= 5) lev_ApplyCellPatch("KARTE_2");
    d.beamPlasma = anm_FindSprite("PLASMA_BLUE");
    d.beamLightning = anm_FindSprite("LIGHTNING_BLUE");
    d.beamDust = anm_FindSprite("DUSTSTAR_YELLOW");
    f.beamLoopOn = 0;
    f.monolithResetRequested = 0;
    const i32 lights[4][3] = {
        { 210124, 10752, 122880 }, { 232755, 10752, 124211 }, { 232755, 10752, 94842 }, { 210124, 10752, 96256 } };
    for (int i = 0; i < 4; i++) {
        Light* l = lgt_Create(lights[i], 0, 5120, 8806, 0);
        d.crystalLights[i] = l;
        if (!l) continue;
        lgt_SetColor(l, 127, 32, 255, 127, 32, 255);
        lgt_SetFlicker(l, 80, 1524);
    }
    // The touched monoliths light their crystals again, as far as the twelfth.
    for (i32& light : f.crystalLight) light = 0;
    const int touched = s.monolithProgress > VOLCANO_MONOLITHS ? VOLCANO_MONOLITHS : s.monolithProgress;
    for (int n = 1; n <= touched; n++) vlc_UpdateCrystalLights(u8(n));
    d.guardianPresence = 0;
    if (s.crystalKeyMounted) lev_ApplyCellPatch("BEHAELTER");
    const i32 arc1[3] = { 194621, -4096, 208670 }, arc2[3] = { 201195, -4096, 188416 };
    ElectricArc(arc1, 400, 409, 8192, 0, 4300, 2048);
    ElectricArc(arc2, 1024, 1638, 4096, 409, 2048, 1024);
}

// Maps without a case here, 1 and 7 among them, are left as they were loaded.
void vlc_EnterOtherMap()
{
    switch (gMapNumber) {
    case 2: EnterFirstDungeon(); break;
    case 3: EnterChainDungeon(); break;
    case 4: EnterWyrmDungeon(); break;
    case 5: EnterOuterVolcano(); break;
    case 6: EnterArrivalVolcano(); break;
    case 8: EnterMonolithHall(); break;
    default: break;
    }
}
