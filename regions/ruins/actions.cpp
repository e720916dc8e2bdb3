// regions/ruins/actions.cpp — the action zones of the lake, the crystal room, the seals' hall, the
// mana stone, the tool master's levers and the ice ruins' bomb platforms and timed switches.
#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/particle.h"
#include "ui/items.h"
#include "world/crystals.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Handles what happens when the hero uses an action zone in the ruins. The tables at the end pair
// zone names with handlers, and a handler picks its case from the zone name it receives, either by
// a character in it or by searching a table of places. Progress is kept in gRuinsState: bits for
// crystals and seals, the fish's position and the run of timed switches. Longer sequences are
// split into steps, booked as timed events or timers and resumed later by number.
constexpr u32 rev_FORGET_FISH = 1;
// Event kinds for rui_AddTimedEventTicks. The number booked with them is the next platform step or
// the bit of the switch just used.
constexpr u32 rev_BOMB_PLATFORMS = 3, rev_AREA_SWITCHES = 5;

// Views the object's raw area as crystal data, and the assert stops the build if the struct
// outgrows it. Null passes through, so the result of a lookup can be handed in directly. The door
// and ring accessors below work the same way.
RuinsCrystalArea* rui_Crystal(GameObject* crystal)
{
    static_assert(sizeof(RuinsCrystalArea) <= sizeof crystal->area.raw);
    return crystal ? reinterpret_cast<RuinsCrystalArea*>(crystal->area.raw) : nullptr;
}

RuinsColourDoorArea* rui_ColourDoor(GameObject* door)
{
    static_assert(sizeof(RuinsColourDoorArea) <= sizeof door->area.raw);
    return door ? reinterpret_cast<RuinsColourDoorArea*>(door->area.raw) : nullptr;
}

RuinsRingArea* rui_Ring(GameObject* ring)
{
    static_assert(sizeof(RuinsRingArea) <= sizeof ring->area.raw);
    return ring ? reinterpret_cast<RuinsRingArea*>(ring->area.raw) : nullptr;
}

static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }

// --- map 6: the fish ---------------------------------------------------------------------------

void rui_ThrowFish(const char* zone, const char* turtle, const i32 from[3], const i32 to[3])
{
    RuinsState& s = gRuinsState;
    if (inv_GetCount("R_FISH") == 0) {
        Say("ODRICK_FISHBONE");
        return;
    }
    // Asks for 100 fish, not one, although a single fish is spawned below.
    inv_RemoveItem("R_FISH", 100);
    const TriggerZone* z = trg_FindZone(zone);
    if (!z) return;
    // Middle of the zone in x and z: min 1000 and max 3000 give 1000 + 2000 / 2 = 2000. The height
    // taken from min[1] is only a starting value, replaced by the ground or water height on the
    // next line.
    i32 at[3] = { z->min[0] + (z->max[0] - z->min[0]) / 2, z->min[1], z->min[2] + (z->max[2] - z->min[2]) / 2 };
    at[1] = obj_GetGroundAndWater(at, nullptr);
    // Only a turtle in state 0 accepts a new trip. One that is already under way keeps its
    // targets, though the fish is still thrown.
    if (TurtleArea* t = rui_Turtle(obj_FindByName(turtle, 0)); t && t->state == 0) {
        t->state = 1;
        for (int k = 0; k < 3; k++) t->target[k] = from[k], t->secondTarget[k] = to[k];
    }
    const u16 rot[3] = {};
    if (GameObject* fish = obj_Spawn("R_FISH", at, rot)) {
        // The fish is for show: without contact mask, radius or height it takes no part in
        // contacts, and its life is limited.
        fish->typeMask = otm_AMBIENT;
        fish->contactMask = 0;
        fish->radius = fish->height = 0;
        fish->life = 3000;
    }
    // The position is stored even if the spawn failed, and the event booked next ends its use
    // after 1440 ticks.
    for (int k = 0; k < 3; k++) s.fishPos[k] = at[k];
    rui_AddTimedEventTicks(rev_FORGET_FISH, 1440, 0);
}

static const char* const kTurtles[RUINS_TURTLES] = { "TURTLE1", "TURTLE2", "TURTLE3", "TURTLE4" };

// "E_FISCH<n>A" sends turtle n from "WP_nA" to "WP_nE", "...E" the other way.
static void FishZone(const char* name)
{
    // Character 7 is the turtle's digit and character 8 the end of the route. "E_FISCH3E" gives n
    // = 2, so points 4 and 5 are used, swapped because the letter is not 'A'. The digit must be 1
    // to 4 to stay inside kTurtles.
    const int n = name[7] - '1';
    const i32* near = gRuinsFishPoints[2 * n];
    const i32* far = gRuinsFishPoints[2 * n + 1];
    if (name[8] == 'A')
        rui_ThrowFish(name, kTurtles[n], near, far);
    else
        rui_ThrowFish(name, kTurtles[n], far, near);
}

static void ArcanTalk(const char*) { Say("!ARKAN_1TALK"); }

// --- map 1: the crystals -----------------------------------------------------------------------

struct CrystalPlace {
    // Must match a zone name in kRuinsCrystalActions, since PlaceCrystal finds its row by
    // comparing the two.
    const char* zone;
    const char* item;
    const char* crystal;
    const char* door;   // null: none
    // Index into kRings of rui_LiftCrystalRing, where 0 is "BALL".
    int ring;           // -1: none
    // Bit in gRuinsState.crystals. The bits do not follow the row order; all five together make
    // 31.
    u8 bit;
    const char* barrier;   // null: none
};

static const CrystalPlace kCrystalPlaces[5] = {
    { "E_GC", "CRYSTAL_GREEN", "GCRYSTAL", "GDOOR", 0, 1, "BARRIERE1" },
    { "E_RC", "CRYSTAL_RED", "RCRYSTAL", "RDOOR", 1, 8, nullptr },
    { "E_BC", "CRYSTAL_BLUE", "BCRYSTAL", "BDOOR", 2, 4, "BARRIERE3" },
    { "E_YC", "CRYSTAL_YELLOW", "YCRYSTAL", "YDOOR", 3, 2, "BARRIERE2" },
    { "E_WC", "CRYSTAL_WHITE", "WCRYSTAL", nullptr, -1, 16, nullptr },
};

// Without the matching item nothing happens and the zone stays open for a later try. With it, the
// crystal gets its full mesh, the door and barrier are told to react, the item is spent and the
// zone is marked done.
static void PlaceCrystal(const char* name)
{
    for (const CrystalPlace& c : kCrystalPlaces) {
        if (std::strcmp(name, c.zone) != 0) continue;
        if (inv_GetCount(c.item) == 0) return;
        GameObject* crystal = obj_FindByName(c.crystal, 0);
        if (crystal && crystal->kind == okd_RIGID) crystal->visual.rigid.model = i16(rui_Crystal(crystal)->fullMesh);
        if (c.door)
            if (RuinsColourDoorArea* d = rui_ColourDoor(obj_FindByName(c.door, 0))) d->doorOpen = 1;
        inv_RemoveItem(c.item, 1);
        // The ring lifts 600 later through the timer, which hands the index to
        // rui_LiftCrystalRing. The white crystal has -1 and books nothing.
        if (c.ring >= 0) tim_Add(rui_LiftCrystalRing, 600, c.ring);
        trg_MarkZoneDone(c.zone);
        gRuinsState.crystals |= c.bit;
        if (c.barrier)
            if (RuinsBarrierArea* b = rui_Barrier(obj_FindByName(c.barrier, 0))) b->request = 2;
        return;
    }
}

void rui_LiftCrystalRing(int index)
{
    static const char* const kRings[4] = { "BALL", "RING1", "RING2", "RING3" };
    if (index < 0 || index > 3) return;
    // The ring is looked up when the timer fires, not when it is booked, so a ring that is gone by
    // then is simply skipped.
    if (RuinsRingArea* r = rui_Ring(obj_FindByName(kRings[index], 0))) r->ringState = 1;
}

// --- map 2: the seals --------------------------------------------------------------------------

struct SealPlace {
    const char* zone;
    const char* item;
    const char* seal;
    // Bit in gRuinsState.story that records the seal as placed and selects between the two hints.
    u32 bit;
    const char* hint;        // the seal not yet placed
    const char* hintAgain;   // placed
};

static const SealPlace kSealPlaces[4] = {
    { "E_SEALMAGIC", "Q_SCROLL", "SEAL SCROLL", rsb_SEAL_SCROLL, "QH_SEALSCROLL1", "QH_SEALSCROLL2" },
    { "E_SEALDEF", "Q_SHIELD", "SEAL SHIELD", rsb_SEAL_SHIELD, "QH_SEALSHIELD1", "QH_SEALSHIELD2" },
    { "E_SEALMYST", "Q_GEAR", "SEAL GEAR", rsb_SEAL_GEAR, "QH_SEALGEAR1", "QH_SEALGEAR2" },
    { "E_SEALWEAPON", "Q_SWORD", "SEAL SWORD", rsb_SEAL_SWORD, "QH_SEALSWORD1", "QH_SEALSWORD2" },
};

// The item decides first: with it in the inventory the seal is placed, without it the hero only
// hears a hint. The story bit then tells whether that hint is for a seal still missing or one
// already in place.
static void PlaceSeal(const char* name)
{
    RuinsState& s = gRuinsState;
    for (const SealPlace& p : kSealPlaces) {
        if (std::strcmp(name, p.zone) != 0) continue;
        if (inv_GetCount(p.item) == 0) {
            Say(s.story & p.bit ? p.hintAgain : p.hint);
            return;
        }
        scr_ShowObjects(p.seal);
        inv_RemoveItem(p.item, 1);
        s.story |= p.bit;
        if (GameObject* seal = obj_FindByName(p.seal, 0)) obj_PlaySuccessSparkle(seal, 24);
        return;
    }
}

// --- map 3: the mana stone ---------------------------------------------------------------------

static void UseManaStone(const char*)
{
    if (gHeroObject) {
        Sprite* sprite = anm_FindSprite("DUSTSTAR_BLUE");
        const i32* at = gHeroObject->pos;
        for (int i = 0; i < 32; i++) {
            Particle* p = prt_Create(1);
            // No particle could be had, so the rest of the burst is dropped. The mana is refilled
            // all the same.
            if (!p) break;
            // Spreads the stars from 1024 below to 1023 above the hero's x and z. In height they
            // start from his position upward, by up to 2047.
            p->pos[0] = at[0] + mth_Rand() % 2048 - 1024;
            p->pos[1] = at[1] + mth_Rand() % 2048;
            p->pos[2] = at[2] + mth_Rand() % 2048 - 1024;
            p->vx = 0, p->vy = i16(80 + mth_Rand() % 64), p->vz = 0;
            p->colour[0] = u8(96 + mth_Rand() % 32);
            p->colour[1] = u8(64 + mth_Rand() % 32);
            // The sum is negative and wraps in the u8: -48 becomes 208 and -17 becomes 239, so
            // blue is the strongest channel.
            p->colour[2] = u8(mth_Rand() % 32 - 48);
            p->fade = 48, p->fadeSpeed = 12;
            p->life = i16(700 + mth_Rand() % 256);
            p->size = i16(22000 + mth_Rand() % 4096);
            p->sprite = sprite;
        }
    }
    if (gHeroStats) gHeroStats->mana = gHeroStats->maxMana;
}

// --- map 5: the tool master's levers -----------------------------------------------------------

static void PullMystLever(const char* name)
{
    // The lever's digit in "E_MYSW1". Anything other than '1' or '2' is treated as the third
    // lever.
    const char which = name[6];
    if (which == '1') {
        obj_ToggleAllByName("LEVER1");
        obj_StartPlatformByName("MYSTP1");
        obj_StartPlatformByName("MYSTP4");
    } else if (which == '2') {
        obj_ToggleAllByName("LEVER2");
        rui_RunMystPlatform(0);   // the bomb's countdown, then the platform
    } else {
        obj_ToggleAllByName("LEVER3");
        // The third lever starts nothing itself. It clears a flag on "MYSTP4", one of the two
        // platforms the first lever starts.
        if (GameObject* p = obj_FindByName("MYSTP4", 0)) p->area.platform.runFlags &= ~prf_NOSWITCH;
    }
}

// --- map 10: the bomb platforms and the timed switches -----------------------------------------

static void ViewAt(const char* object, int frames, int yaw, int holdMs, StepRoutine routine, int arg)
{
    const GameObject* o = obj_FindByName(object, 0);
    if (!o) return;
    const i32 at[3] = { o->pos[0], o->pos[1], o->pos[2] };
    scr_ViewAction(at, frames, yaw, holdMs, routine, arg);
}

static void MovePlatformSwitch(const char* name)
{
    const bool second = name[std::strlen(name) - 1] == '2';
    obj_ToggleAllByName(second ? "SWITCH02" : "SWITCH01");
    // The argument is the first step for rui_RunBombPlatforms: 0 starts the run of "DP1", 5 that
    // of "DP2".
    ViewAt(second ? "DP2" : "DP1", 25, 210, 1400, rui_RunBombPlatforms, second ? 5 : 0);
}

// Each platform's run: the bomb's countdown, the start after it, the stop after its ride.
static const struct {
    u32 countdown;
    i32 startTicks;
    const char* platform;
    i32 rideTicks;
} kBombPlatforms[2] = { { 5200, 2736, "DP1", 960 }, { 3500, 1920, "DP2", 240 } };

// Steps 0..2 run "DP1", 5..7 "DP2".
void rui_RunBombPlatforms(int step)
{
    // Five step numbers are set aside per platform and three are used. Step 6 gives p = 1 and
    // phase = 1, so "DP2" starts and step 7, its stop, is booked 240 ticks later. Steps 3, 4 and
    // negative ones are turned away before the table is indexed.
    const int p = step / 5, phase = step % 5;
    if (step < 0 || p > 1 || phase > 2) return;
    const auto& b = kBombPlatforms[p];
    if (phase == 0) {
        rui_StartBombCountdown(b.countdown);
        rui_AddTimedEventTicks(rev_BOMB_PLATFORMS, b.startTicks, u32(step + 1));
    } else if (phase == 1) {
        obj_StartPlatformByName(b.platform);
        rui_AddTimedEventTicks(rev_BOMB_PLATFORMS, b.rideTicks, u32(step + 1));
    } else {
        obj_StopPlatformByName(b.platform);
    }
}

// The run's switches in order: each sets its bit, starts a countdown and books the check that the
// next one was used in time.
struct AreaSwitch {
    // Zone name that UseAreaSwitch compares with; it must also have a row in
    // kRuinsBombHallActions.
    const char* zone;
    const char* object;
    // Consecutive powers of two, because rui_CheckAreaSwitches finds the next switch as bit * 2.
    u16 bit;
    u32 countdown;
    i32 checkTicks;
};

static const AreaSwitch kAreaSwitches[5] = {
    { "E_AREAD01", "SWITCHD01", 1, 11500, 5760 }, { "E_AREAD02", "SWITCHD02", 2, 4500, 2400 },
    { "E_AREAD03", "SWITCHD03", 4, 12500, 6240 }, { "E_AREAD04", "SWITCHD04", 8, 12500, 6240 },
    { "E_AREAD05", "SWITCHD05", 16, 8500, 4320 },
};

static void OpenIrDoor(int) { obj_OpenByName("IRDOOR3"); }

static void UseAreaSwitch(const char* name)
{
    u16& run = gRuinsState.areaSwitches;
    if (std::strcmp(name, "E_AREAD06") == 0) {
        obj_ToggleAllByName("SWITCHD06");
        // The door opens only while all five low bits are set: 1 + 2 + 4 + 8 + 16 = 0x1F. The
        // marks that the checks leave in the high byte are masked out.
        if ((run & 0x1F) == 0x1F) ViewAt("IRDOOR3", 40, 85, 1300, OpenIrDoor, 0);
        return;
    }
    for (const AreaSwitch& a : kAreaSwitches) {
        if (std::strcmp(name, a.zone) != 0) continue;
        // The switch moves even when its use does not count, since the test for the run comes
        // after it.
        obj_ToggleAllByName(a.object);
        // The first switch starts the run; the others count only while it goes on.
        if ((a.bit == 1) != (run == 0)) return;
        run = a.bit == 1 ? 1 : u16(run | a.bit);
        rui_StartBombCountdown(a.countdown);
        rui_AddTimedEventTicks(rev_AREA_SWITCHES, a.checkTicks, a.bit);
        return;
    }
}

// Runs when a switch's time is up. If the next switch's bit is set, the check is marked as passed
// in the high byte: bit 1 with run 3 gives 3 | 256 = 0x103. Otherwise the run falls back to 0 and
// must begin again at the first switch. No row has bit 32, so the check of the fifth switch ends
// the run, which limits the time left for "E_AREAD06".
void rui_CheckAreaSwitches(int bit)
{
    u16& run = gRuinsState.areaSwitches;
    if (run & (bit * 2))
        run = u16(run | bit * 256);
    else
        run = 0;
}

// --- the rows ----------------------------------------------------------------------------------

const RuinsZoneRow kRuinsLakeActions[] = {
    { "E_FISCH1A", FishZone },    { "E_FISCH1E", FishZone },
    { "E_FISCH2A", FishZone },    { "E_FISCH2E", FishZone },
    { "E_FISCH3A", FishZone },    { "E_FISCH3E", FishZone },
    { "E_FISCH4A", FishZone },    { "E_FISCH4E", FishZone },
    { "E_ARKANTALK", ArcanTalk }, {},
};

// Handlers are given the zone name, so a zone added here also needs a row in kCrystalPlaces or it
// does nothing. The empty row closes the list.
const RuinsZoneRow kRuinsCrystalActions[] = {
    { "E_GC", PlaceCrystal }, { "E_RC", PlaceCrystal }, { "E_BC", PlaceCrystal },
    { "E_YC", PlaceCrystal }, { "E_WC", PlaceCrystal }, {},
};

const RuinsZoneRow kRuinsSealActions[] = {
    { "E_SEALMAGIC", PlaceSeal },
    { "E_SEALDEF", PlaceSeal },
    { "E_SEALMYST", PlaceSeal },
    { "E_SEALWEAPON", PlaceSeal },
    {},
};

const RuinsZoneRow kRuinsManaActions[] = { { "E_MANASTONE", UseManaStone }, {} };

// PullMystLever reads the character at index 6, so these names must keep their length up to the
// digit.
const RuinsZoneRow kRuinsMystActions[] = {
    { "E_MYSW1", PullMystLever },
    { "E_MYSW2", PullMystLever },
    { "E_MYSW3", PullMystLever },
    {},
};

// "E_AREAD06" has no row in kAreaSwitches; UseAreaSwitch treats it separately as the switch that
// opens the door.
const RuinsZoneRow kRuinsBombHallActions[] = {
    { "E_SWITCHMOVE01", MovePlatformSwitch }, { "E_SWITCHMOVE02", MovePlatformSwitch }, { "E_AREAD01", UseAreaSwitch },
    { "E_AREAD02", UseAreaSwitch },           { "E_AREAD03", UseAreaSwitch },           { "E_AREAD04", UseAreaSwitch },
    { "E_AREAD05", UseAreaSwitch },           { "E_AREAD06", UseAreaSwitch },           {},
};
