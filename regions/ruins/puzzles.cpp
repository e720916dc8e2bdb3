// regions/ruins/puzzles.cpp — the orb temple's action zones (map 9): the levers that turn the
// symbols and stop the generators, the parrot lured with berries that repeats the door codes it was
// taught, the ape that steals the berries at one place, the life pool and the energy wall.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "audio/sound.h"
#include "foundation/random.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/particle.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Connects the action zones of one map to their handlers through kRuinsOrbActions and runs the
// scenes those handlers start. Lasting progress is kept in gRuinsState, while the globals here
// hold the parrot's passing state. Baiting takes two calls of rui_BaitParrot: one with a zone lays
// the berries, and one with null, made through gParrotBaitTaken, lets the parrot eat and perhaps
// repeat a code. The longer scenes are step routines that hand themselves, with the next step
// number, to a conversation, a camera view or a timer.
u8 gParrotHomeSet;
i32 gParrotHome[3];
i32 gParrotBait[3];
void (*gParrotBaitTaken)(const char* zone);
u8 gParrotAtBait;
char gRuinsBerryName[16];

constexpr u32 rev_PARROT_BAIT = 1, rev_LEVER_BACK = 2;
// All five code bits together, so that teaching one code can clear the others.
constexpr u32 CODE_BITS = rsb_CODE_A | rsb_CODE_B | rsb_CODE_C | rsb_CODE_D | rsb_CODE_E;
// Shares its bit with the defence quest: the first berries picked are what opens that quest.
constexpr u32 rsb_BERRIES_FOUND = rsb_DEFENCE_QUEST;

static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }

// Clears only the globals; the code last taught and the door sequence in gRuinsState stay.
void rui_ForgetParrot()
{
    gParrotHomeSet = 0;
    gParrotAtBait = 0;
    for (int k = 0; k < 3; k++) gParrotHome[k] = gParrotBait[k] = 0;
    gParrotBaitTaken = nullptr;
    std::memset(gRuinsBerryName, 0, sizeof gRuinsBerryName);
}

// The middle of the zone's box in x and z at its lowest y, raised by `up`; false without the zone.
static bool ZoneFoot(const char* zone, i32 up, i32 out[3])
{
    // Without the zone, `out` is left as it was, so callers must check the result before using it.
    const TriggerZone* z = trg_FindZone(zone);
    if (!z) return false;
    out[0] = z->min[0] + (z->max[0] - z->min[0]) / 2;
    out[1] = z->min[1] + up;
    out[2] = z->min[2] + (z->max[2] - z->min[2]) / 2;
    return true;
}

// --- the symbols -------------------------------------------------------------------------------

static const char* const kSymbols[6] = { "SYMBOL1A", "SYMBOL1B", "SYMBOL2A", "SYMBOL2B", "SYMBOL3A", "SYMBOL3B" };

// A generator stops when its pair of symbols stands so: 1A 0 and 1B 0, 2A 0 and 2B 0, 3A 2 and 3B 0.
static const u8 kStopAt[3][2] = { { 0, 0 }, { 0, 0 }, { 2, 0 } };

// The story bit is set even when the generator object is null. Nothing here clears it, so a
// generator stays stopped when its symbols are turned on again. A matching pair calls this at
// every lever turn, which is why the sound is stopped only while its flag is set.
static void StopGenerator(int n)
{
    gRuinsState.story |= rsb_GENERATOR1 << n;
    GameObject* gen = gRuinsGenerators[n];
    if (!gen) return;
    if (gen->flagsA & ofa_SOUND) {
        gen->flagsA &= ~ofa_SOUND;
        snd_StopChannel(gen->sound);
    }
    col_RemoveBox(gen);
}

void rui_TurnSymbolLever(const char* lever, int symbol)
{
    RuinsState& s = gRuinsState;
    // A lever that is still switched on is ignored, so one pull turns its symbol once.
    if (symbol < 0 || symbol > 5 || obj_IsSwitchOnByName(lever)) return;
    obj_OpenAllByName(lever);
    // Runs 0, 1, 2 and back to 0; each step is 1024 of yaw. The state counts even if the symbol
    // object is missing.
    s.symbols[symbol] = u8((s.symbols[symbol] + 1) % 3);
    if (GameObject* o = obj_FindByName(kSymbols[symbol], 0)) o->yaw = u16(s.symbols[symbol] * 1024);
    // 672 ticks of 1/480 s are 1.4 seconds; the event carries the lever's index.
    rui_AddTimedEventTicks(rev_LEVER_BACK, 672, u32(symbol));
    // Taken before the loop, so that the reward below is given only by the turn that stops the
    // last generator.
    const bool wereStopped = (s.story & rsb_GENERATORS) == rsb_GENERATORS;
    // Generator n reads symbols 2n and 2n+1: for n = 2 these are symbols 4 and 5, which must stand
    // at 2 and 0.
    for (int n = 0; n < 3; n++)
        if (s.symbols[2 * n] == kStopAt[n][0] && s.symbols[2 * n + 1] == kStopAt[n][1]) StopGenerator(n);
    if (wereStopped || (s.story & rsb_GENERATORS) != rsb_GENERATORS) return;
    for (const char* zone : { "E_LEVER1A", "E_LEVER1B", "E_LEVER2A", "E_LEVER2B", "E_LEVER3A", "E_LEVER3B" })
        trg_MarkZoneDone(zone);
    hero_AddExperience(-15000, 0);
}

// Skips the "E_" of the zone name and looks for the rest among the lever names; the position found
// is also the symbol's index.
static void LeverZone(const char* name)
{
    for (int i = 0; i < 6; i++)
        if (std::strcmp(name + 2, kRuinsLevers[i]) == 0) rui_TurnSymbolLever(kRuinsLevers[i], i);
}

// --- berries, codes and the parrot -------------------------------------------------------------

static void PickBerries(const char*)
{
    RuinsState& s = gRuinsState;
    inv_AddItem("R_BERRIES", 1);
    // Every visit gives berries, but the quest is added only at the first.
    if (s.story & rsb_BERRIES_FOUND) return;
    s.story |= rsb_BERRIES_FOUND;
    quest_Add("QUESTLOG_TODEFENCE");
}

// "E_TRAIN_CODE<n>": the hero says code A..E; the parrot learns it only while it sits at berries.
static void TeachCode(const char* name)
{
    // The last character picks the code: "E_TRAIN_CODE3" gives 2, hence the letter C and the key
    // "QH_SAYCODEC". Anything outside 1 to 5 is ignored.
    const int n = name[std::strlen(name) - 1] - '1';
    if (n < 0 || n > 4) return;
    const char letter = char('A' + n);
    char key[24];
    std::snprintf(key, sizeof key, "QH_SAYCODE%c", letter);
    Say(key);
    if (!gParrotAtBait) return;
    std::snprintf(key, sizeof key, "PARROT_CODE%c", letter);
    Say(key);
    // The old code is cleared first, so at most one bit is set and LastCode has a single answer.
    gRuinsState.story = (gRuinsState.story & ~CODE_BITS) | (rsb_CODE_A << n);
}

// The code last taught, 0..4 for A..E; -1 none.
static int LastCode()
{
    for (int n = 0; n < 5; n++)
        if (gRuinsState.story & (rsb_CODE_A << n)) return n;
    return -1;
}

// The "E_USE" places' digit 1..3 at index 9 of the berry name; 0 at a feeding place or when the
// name is too short to hold it.
static int PlaceDigit()
{
    // "BERRY_USE3" has its digit at index 9, whereas "BERRY_FEED1" has the D there and so yields
    // 0.
    if (std::strlen(gRuinsBerryName) <= 9) return 0;
    const char c = gRuinsBerryName[9];
    return c >= '1' && c <= '3' ? c - '0' : 0;
}

// Needs at least one berry in the inventory, otherwise the hero only says so and nothing changes.
static void LayBerries(const char* zone)
{
    if (inv_GetCount("R_BERRIES") == 0) {
        Say("QH_NEEDBERRIES");
        return;
    }
    // "E_FEED1" becomes "BERRY_FEED1", the name of the objects to show. The test for an empty name
    // keeps zone + 1 from pointing past its end. The name is kept because EatBerries hides the
    // same objects and reads the place from it.
    std::snprintf(gRuinsBerryName, sizeof gRuinsBerryName, "BERRY%s", zone[0] ? zone + 1 : zone);
    scr_ShowObjects(gRuinsBerryName);
    // The bait point lies 3072 above the bottom of the zone's box.
    if (ZoneFoot(zone, 3072, gParrotBait)) gParrotBaitTaken = rui_BaitParrot;
    inv_RemoveItem("R_BERRIES", 1);
}

// The parrot has reached the berries: it eats, and at a door's place repeats the code it knows.
static void EatBerries()
{
    // Further calls are ignored until rui_ResetParrotBait clears the flag.
    if (gParrotAtBait) return;
    scr_HideObjects(gRuinsBerryName);
    gParrotAtBait = 1;
    const int place = PlaceDigit();
    if (place == 0) {
        // At a feeding place the parrot says nothing; the event is booked 3000 to 4023 ms ahead.
        // TeachCode can teach it as long as gParrotAtBait is set.
        rui_AddTimedEvent(rev_PARROT_BAIT, 3000 + mth_Rand() % 1024, 0);
        return;
    }
    // Codes A and B belong to places 1 and 2, while C, D and E all belong to place 3. Code D at
    // place 3 runs step 3; D at place 1, or no code at all (-1), matches no row and falls through
    // to step 5.
    static const struct {
        int code, place, step;
    } kSayings[5] = { { 0, 1, 0 }, { 1, 2, 1 }, { 2, 3, 2 }, { 3, 3, 3 }, { 4, 3, 4 } };
    const int code = LastCode();
    for (const auto& k : kSayings)
        if (k.code == code && k.place == place) {
            rui_RunParrotCode(k.step);
            return;
        }
    rui_RunParrotCode(5);
}

// One routine serves both halves of the baiting: LayBerries stores it as the callback, and the
// null zone then means that the berries were reached.
void rui_BaitParrot(const char* zone)
{
    if (zone)
        LayBerries(zone);
    else
        EatBerries();
}

static void FeedZone(const char* name) { rui_BaitParrot(name); }

// Until rsb_BIG_APE is set, berries used here start the ape's scene instead of baiting the parrot.
// The scene shows its own berries and takes none from the inventory.
static void UseSecondPlace(const char* name)
{
    if (gRuinsState.story & rsb_BIG_APE)
        rui_BaitParrot(name);
    else if (inv_GetCount("R_BERRIES") == 0)
        Say("QH_NEEDBERRIES");
    else
        rui_RunThiefApe(0);
}

static const char* const kParrotDoors[3] = { "DOOR1", "DOOR2", "DOOR3" };

static void OpenParrotDoor(int door) { obj_OpenByName(kParrotDoors[door]); }

// Books the event 1500 to 2523 ms ahead with the door's index as its argument.
static void AfterCode(int home) { rui_AddTimedEvent(rev_PARROT_BAIT, 1500 + mth_Rand() % 1024, u32(home)); }

// The camera shows a door opening; a door the map lacks is not shown, and the parrot still flies on.
static void ShowDoor(int door, int yaw)
{
    const GameObject* d = obj_FindByName(kParrotDoors[door], 0);
    if (!d) return;
    const i32 at[3] = { d->pos[0], d->pos[1], d->pos[2] };
    // The door is opened by the action handed to the view, so a door that is not found is neither
    // shown nor opened.
    scr_ViewAction(at, 30, yaw, 1000, OpenParrotDoor, door);
}

// Steps 0 to 5 make the parrot speak and name the follow-up, 10 to 13, that is run through the
// conversation. parrotCode tracks how much of the sequence C, D, E has been said for the third
// door.
void rui_RunParrotCode(int step)
{
    u8& code = gRuinsState.parrotCode;
    switch (step) {
    case 0:
    case 1:
        code = 0;
        scr_QueueConversation(step == 0 ? "PARROT_CODEA" : "PARROT_CODEB", rui_RunParrotCode, 10 + step);
        break;
    case 2:
        code = 1;
        scr_QueueConversation("PARROT_CODEC", rui_RunParrotCode, 12);
        break;
    case 3:
        // D counts only straight after C, and E only after D; anything else starts over. C, D, E
        // gives 1, 2, 3, while C, E gives 1, 0. C itself sets 1 whatever came before, and A or B
        // resets to 0.
        code = code == 1 ? 2 : 0;
        scr_QueueConversation("PARROT_CODED", rui_RunParrotCode, 12);
        break;
    case 4:
        code = code == 2 ? 3 : 0;
        scr_QueueConversation("PARROT_CODEE", rui_RunParrotCode, 12);
        break;
    // Leaves parrotCode alone, so this line does not break a sequence already begun.
    case 5: scr_QueueConversation("PARROT_TRASHTALK", rui_RunParrotCode, 13); break;
    case 10:
        ShowDoor(0, 0);
        AfterCode(0);
        break;
    case 11:
        ShowDoor(1, 170);
        AfterCode(1);
        break;
    case 12:
        // Reached after each of C, D and E, but only the completed sequence opens the third door
        // and settles the quest.
        if (code != 3) {
            AfterCode(0);
            break;
        }
        quest_Add("QUESTLOG_MASTERDEFENCE");
        quest_AddDone("QUESTLOG_TODEFENCE");
        hero_AddExperience(-15000, 0);
        ShowDoor(2, 200);
        AfterCode(2);
        break;
    case 13: AfterCode(0); break;
    default: break;
    }
}

// An x of 0 in the bait means that there are no berries to fly to, so clearing it ends the lure.
// Only the argument 2, the third door's index, also gives the parrot a fixed new home.
void rui_ResetParrotBait(int a)
{
    gParrotAtBait = 0;
    for (i32& c : gParrotBait) c = 0;
    if (a != 2) return;
    static const i32 kHome[3] = { 20480, 4096, 20480 };
    for (int k = 0; k < 3; k++) gParrotHome[k] = kHome[k];
    gParrotHomeSet = 1;
}

// --- the thief ape -----------------------------------------------------------------------------

void rui_RunThiefApe(int step)
{
    static const i32 kDen[3] = { 145408, 512, 75776 };
    static const i32 kBerries[3] = { 165888, 512, 76800 };
    static const i32 kView[3] = { 172032, 512, 76800 };
    // Steps 0 to 4 each book the next one by timer. The cutscene begun in step 0 is ended only in
    // the last step, so the chain must not be broken in between.
    switch (step) {
    case 0:
        cam_BeginCutScene();
        scr_ShowObjects("BERRY_USE2");
        scr_ShowObjects("THIEFAPE");
        cam_PlaceObject("THIEFAPE", kDen);
        cam_MoveTo(kView, 125, 30, 30);
        tim_Add(rui_RunThiefApe, 400, 1);
        break;
    // The delay is what cam_WalkObject returns plus 100, so the next step follows the walk's own
    // length.
    case 1: tim_Add(rui_RunThiefApe, cam_WalkObject("THIEFAPE", kBerries, 360) + 100, 2); break;
    case 2:
        npc_PlaySpecialAnim("THIEFAPE", 1000);
        cam_LaunchObject("THIEFAPE", 8192, 120);
        tim_Add(rui_RunThiefApe, 1100, 3);
        break;
    case 3:
        tim_Add(rui_RunThiefApe, cam_WalkObject("THIEFAPE", kDen, 360) + 100, 4);
        // The laid berries vanish as the ape sets off back to its den.
        scr_HideObjects("BERRY_USE2");
        break;
    case 4:
        cam_MoveToHero(30, 30);
        tim_Add(rui_RunThiefApe, 1400, 5);
        break;
    default:
        cam_EndCutScene();
        scr_HideObjects("THIEFAPE");
        break;
    }
}

// --- the life pool -----------------------------------------------------------------------------

void rui_BurstLifeDust(const i32 pos[3])
{
    // Looked up once for all 64 particles. The burst ends early when no further particle can be
    // created.
    Sprite* sprite = anm_FindSprite("DUSTSTAR_BLUE");
    for (int i = 0; i < 64; i++) {
        Particle* p = prt_Create(1);
        if (!p) return;
        p->colour[0] = 16, p->colour[1] = 128, p->colour[2] = 16;
        p->pos[0] = pos[0] + mth_Rand() % 2048 - 1024;
        p->pos[1] = pos[1] + mth_Rand() % 2048 + 1024;
        p->pos[2] = pos[2] + mth_Rand() % 2048 - 1024;
        p->life = 288;
        p->vx = i16(mth_Rand() % 128 - 64), p->vy = i16(mth_Rand() % 128 - 64), p->vz = i16(mth_Rand() % 128 - 64);
        p->sprite = sprite;
        p->fade = 16, p->fadeSpeed = 8;
        p->size = i16(4096 + mth_Rand());
    }
}

// The pool hands over what the hero misses, up to its level, and then drains and refills.
static void UseLifePool()
{
    RuinsLifePool& pool = gRuinsState.lifePool;
    GameObject* hero = gHeroObject;
    if (pool.ready && hero && gHeroStats) {
        // Counted in the pool's unit, 4096 to a hit point. A hero missing 30 points lacks 122880;
        // a level of 81920 covers 20 of them, so he gains 20.
        const i64 missing = (i64(gHeroStats->maxHitPoints) - hero->hitPoints) * 4096;
        if (missing > 0) {
            const i32 amount = missing < pool.level ? i32(missing) : pool.level;
            // The level itself is not lowered here, only the amount to draw off is noted. Clearing
            // `ready` refuses another use meanwhile.
            pool.draining = amount;
            pool.ready = pool.refilling = 0;
            // The hit points are held both in the hero object and in his stats, so both must
            // change together.
            hero->hitPoints = u16(hero->hitPoints + amount / 4096);
            gHeroStats->hitPoints = i16(hero->hitPoints);
            rui_BurstLifeDust(hero->pos);
        }
    }
    // Done on every path, even when the pool gave nothing.
    trg_ResetZone("ED_LIFEPOOL");
}

static void LifePoolZone(const char*) { UseLifePool(); }

// --- the wall ----------------------------------------------------------------------------------

static bool WallCentre(i32 out[3])
{
    // Takes the middle on all three axes, unlike ZoneFoot, which stays at the bottom of the box.
    const TriggerZone* z = trg_FindZone("_WALL");
    if (!z) return false;
    for (int k = 0; k < 3; k++) out[k] = z->min[k] + (z->max[k] - z->min[k]) / 2;
    return true;
}

// Step 0 may show the wall and passes this routine to the view with step 1, which skips the view.
// The story bits are set in the first call already, whether or not anything is shown.
void rui_RaiseWall(int step)
{
    u32& story = gRuinsState.story;
    i32 at[3];
    // Must be tested before the bits are set below. rsb_WALL_RAISED is not cleared when the wall
    // is lowered, so a later raising shows no view.
    if (step == 0 && !(story & (rsb_WALL_UP | rsb_WALL_RAISED)) && WallCentre(at))
        scr_ViewAction(at, 30, 210, 1400, rui_RaiseWall, 1);
    story |= rsb_WALL_UP | rsb_WALL_RAISED;
}

void rui_LowerWall(int step)
{
    u32& story = gRuinsState.story;
    i32 at[3];
    if (step == 0 && (story & rsb_WALL_UP) && !(story & rsb_WALL_LOWERED) && WallCentre(at))
        scr_ViewAction(at, 30, 210, 1400, rui_LowerWall, 1);
    // Only the up bit is cleared; the lowered bit stays and keeps this view from being shown a
    // second time.
    story = (story & ~rsb_WALL_UP) | rsb_WALL_LOWERED;
}

static void ResetSwitch(const char*)
{
    obj_ToggleAllByName("RUINS RESETSWITCH");
    rui_LowerWall(0);
}

// Several rows share a handler, which works out its lever, code or place from the zone's name, so
// the spelling matters beyond the lookup. "E_USE2" has its own handler because of the ape. The
// empty row ends the list.
const RuinsZoneRow kRuinsOrbActions[] = {
    { "E_LEVER1A", LeverZone },
    { "E_LEVER1B", LeverZone },
    { "E_LEVER2A", LeverZone },
    { "E_LEVER2B", LeverZone },
    { "E_LEVER3A", LeverZone },
    { "E_LEVER3B", LeverZone },
    { "E_BERRIES", PickBerries },
    { "E_TRAIN_CODE1", TeachCode },
    { "E_TRAIN_CODE2", TeachCode },
    { "E_TRAIN_CODE3", TeachCode },
    { "E_TRAIN_CODE4", TeachCode },
    { "E_TRAIN_CODE5", TeachCode },
    { "E_FEED1", FeedZone },
    { "E_FEED2", FeedZone },
    { "E_FEED3", FeedZone },
    { "E_FEED4", FeedZone },
    { "E_FEED5", FeedZone },
    { "E_USE1", FeedZone },
    { "E_USE3", FeedZone },
    { "E_USE2", UseSecondPlace },
    { "ED_LIFEPOOL", LifePoolZone },
    { "E_RESETSWITCH", ResetSwitch },
    {},
};
