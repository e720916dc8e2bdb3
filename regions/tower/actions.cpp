// regions/tower/actions.cpp — the tower's action zones map by map and its item uses: the ritual bowl
// and its three ingredients, the spell book, the urn and the ash, the code lock, the laboratory's
// levers, the pillar switches that open the teleports, the beam switches, the secret and book doors
// and the library's glasses quest.
#include <cstring>

#include "audio/sound.h"
#include "hero/damage.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Two ways lead in: twr_HandleAction gets the name of a zone and picks a handler by map, while the
// twr_Use routines are called for an item and return 1 if they acted and 0 if not. Both meet in
// the same helpers, but only the zone handlers take the item out of the inventory. Progress is
// kept in gTowerState: three ingredients fill ritualItems, the spell book then turns it to
// RITUAL_DONE, and the laboratory's code lock waits for that value.
const i32 kTowerBowlPoint[3] = { 62464, 9728, 28364 };

constexpr i32 BOWL_FIRE_TICKS = 240;   // half a second
constexpr i32 BOWL_BURN = 54;

// What the bowl takes: the item it burns, its bit of ritualItems, the hero's remark and the colour.
struct BowlGift {
    const char* item;
    u8 bit;
    const char* remark;
    u8 colour[3];
};
// The order matters twice: the item uses pick rows by index 0, 1 and 2, and the bowl takes the
// first row the hero has something of.
static const BowlGift kBowlGifts[] = {
    { "Q_URNEF", 0x1, "QH_GOTASH", { 48, 48, 48 } },
    { "Q_BLACKPEARL", 0x4, "QH_GOTPEARL", { 96, 37, 32 } },
    { "Q_TOLLKIRSCHE", 0x2, "QH_GOTBELLADONNA", { 48, 16, 96 } },
};
static const u8 kBookColour[3] = { 16, 64, 128 };
// RITUAL_ALL is the three gift bits together, 1 + 2 + 4. RITUAL_DONE replaces them instead of
// being added, so the test for all items fails afterwards and the book cannot start the ritual
// twice.
constexpr u8 RITUAL_ALL = 7, RITUAL_DONE = 16;

static bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }
static bool HeroIn(const char* zone) { return gHeroObject && trg_IsObjectInZone(zone, gHeroObject); }

// Sets up zone, colour and effect bit for the fire, then books a timed event 240 ticks later. The
// effect bit is not cleared here.
void twr_LightBowl(u8 red, u8 green, u8 blue)
{
    TowerEffects& fx = gTowerFx;
    fx.bowlFireZone = trg_FindZone("E_BOWL");
    fx.bowlFireColour[0] = red, fx.bowlFireColour[1] = green, fx.bowlFireColour[2] = blue;
    fx.hallEffects |= twh_BOWLFIRE;
    twr_AddTimedEventTicks(TOWER_EVENT_BOWLFIRE, BOWL_FIRE_TICKS, 0);
    snd_PlaySound(snd_FindSound("FIRECAST"), 2048, -1, -1, sndf_3D, kTowerBowlPoint, nullptr);
}

static void LightWithBook() { twr_LightBowl(kBookColour[0], kBookColour[1], kBookColour[2]); }

static void Give(const BowlGift& g)
{
    twr_LightBowl(g.colour[0], g.colour[1], g.colour[2]);
    // Ash, pearl and belladonna in that order give 1, 5 and 7. Giving the same thing again changes
    // nothing, because its bit is already set.
    gTowerState.ritualItems |= g.bit;
    Say(g.remark);
}

// --- item uses ---------------------------------------------------------------------------------

// The ash goes into the urn.
static void FillUrn()
{
    // A missing ash object is passed over, and the hero still gets his full urn.
    if (GameObject* ash = scr_FindTypedObject("TOWER ASH", otm_ITEM)) ash->flagsA |= ofa_REMOVED;
    inv_AddItem("Q_URNEF", 1);
    Say("QH_URNF");
    // One zone serves the action and the other the urn's use, so both are marked done whichever
    // way the ash was taken.
    trg_MarkZoneDone("E_ASH");
    trg_MarkZoneDone("W_ASH");
}

u32 twr_UseEmptyUrn(const char*)
{
    if (!HeroIn("W_ASH")) return 0;
    FillUrn();
    return 1;
}

// Refuses unless the hero stands in the bowl's use zone. Unlike the bowl's action zone, this way
// does not burn him.
static u32 UseAtBowl(const BowlGift& g)
{
    if (!HeroIn("__RITUALUSE")) return 0;
    Give(g);
    return 1;
}

u32 twr_UseFullUrn(const char*) { return UseAtBowl(kBowlGifts[0]); }
u32 twr_UseBlackPearl(const char*) { return UseAtBowl(kBowlGifts[1]); }
u32 twr_UseBelladonna(const char*) { return UseAtBowl(kBowlGifts[2]); }

// The book's light in the bowl and the book laid on the desk.
static void LayOutBook()
{
    LightWithBook();
    lev_ApplyCellPatch("XDESK");
}

u32 twr_UseSpellbook(const char*)
{
    if (!HeroIn("__BOOKUSE")) {
        Say("!BOOK_SPELLBOOK2");
        return 0;
    }
    if (gTowerState.ritualItems != RITUAL_ALL) {
        Say("RITUAL_NOTALLITEMS");
        return 0;
    }
    LayOutBook();
    // The ritual begins half a second later, but the state is changed at once, so a second use in
    // between is refused.
    tim_Add(twr_RunRitual, 500, 0);
    gTowerState.ritualItems = RITUAL_DONE;
    return 1;
}

// Runs when the book's text has been read, as the conversation's follow-up; the step it is given
// is not used.
void twr_TakeSpellbook(int)
{
    lev_ApplyCellPatch("XBOOK");
    // With no hero, or no star within reach, the book is still taken and its zone still marked
    // done.
    if (GameObject* hero = gHeroObject)
        if (GameObject* star = obj_FindStarNear(hero->pos, hero->yaw, 2048, 2048)) star->flagsA |= ofa_REMOVED;
    trg_MarkZoneDone("E_SPELLBOOK2");
}

// --- action zones ------------------------------------------------------------------------------

// A pillar switch re-arms its room's teleport at once; its flag opens the foyer's on the next entry.
static void PillarSwitch(const char* teleport, u8& flag)
{
    trg_ResetZone(teleport);
    obj_ToggleAllByName("IT SAULEN SCHALTER");
    // Flips with the switch: the first use turns 0 into 1, the next one gives 0 again.
    flag ^= 1;
}

static void Corridor(const char* zone)
{
    if (Is(zone, "ED_BOOKDOOR")) {
        scr_ViewOpenObject("BOOKDOOR1");
        obj_ToggleAllByName("IT ZUGKETTE");
        hero_AddExperience(-10000, 0);
    } else if (Is(zone, "ED_COSAREA")) {
        obj_ToggleAllByName("_COSSW");
        scr_ViewOpenObject("CONFIDOOR1");
    } else if (Is(zone, "SCONFI")) {
        // The door follows the switch.
        if ((obj_IsDoorOpenByName("CONFIDOOR5") != 0) != (obj_IsSwitchOnByName("SCONFI") != 0))
            scr_ViewToggleObject("CONFIDOOR5");
    }
}

static void Library(const char* zone)
{
    TowerState& s = gTowerState;
    if (Is(zone, "E_DOORLIB1")) {
        // Stage 0 plays the first meeting and adds the quest, and stage 1 plays the other ghost
        // scene. At later stages the zone does nothing.
        if (s.glassesStage == 0) {
            twr_RunGlassesGhostFirst(0);
            quest_Add("QUESTLOG_FINDGLASSES");
        } else if (s.glassesStage == 1) {
            twr_RunGlassesGhost(0);
        }
    } else if (Is(zone, "ED_SECRETDOOR")) {
        scr_ViewToggleObject("SECRETDOOR");
        obj_ToggleAllByName("SECRETSWITCH");
        hero_AddExperience(-10000, 0);
    } else if (Is(zone, "ED_SLIB1")) {
        PillarSwitch("W_6_1_3_225", s.libraryPillar);
    } else if (Is(zone, "EDO_DOORLIB2")) {
        // The torch view belongs to the door being open; if it is found closed, nothing starts.
        if (!obj_IsDoorOpenByName("DOORLIB2")) return;
        cam_BeginCutScene();
        obj_TurnOnByName("QTLIB4");
        tim_Add(twr_PlayLibraryTorchView, 250, 1);
    }
}

// The bowl's fire burns a hero who stands in it.
static void BurnInBowl()
{
    GameObject* hero = gHeroObject;
    if (!hero || !(HeroIn("_BOWL1") || HeroIn("_BOWL2"))) return;
    // The unsigned hit points are read as signed so that the result can go below zero. With 60
    // left the hero keeps 6; with 40 the sum is -14, 0 is stored and he dies. Exactly 54 kills as
    // well.
    const i32 hp = i16(hero->hitPoints) - BOWL_BURN;
    hero->hitPoints = u16(hp < 0 ? 0 : hp);
    hero_TakeHit(nullptr);
    if (hp <= 0) hero_Kill(0);
}

// One kind of ingredient is burnt per action, and the hero's whole stock of it goes, not just one.
// With nothing to give, the fire takes the book's colour and the remark depends on whether the
// ritual is ready.
static void ActAtBowl()
{
    bool given = false;
    for (const BowlGift& g : kBowlGifts) {
        const int n = inv_GetCount(g.item);
        if (n <= 0) continue;
        Give(g);
        inv_RemoveItem(g.item, n);
        given = true;
        break;
    }
    if (!given) {
        LightWithBook();
        Say(gTowerState.ritualItems == RITUAL_ALL ? "QH_ALLBOWL" : "QH_EMPTYBOWL");
    }
    // Comes last and in both cases, so a gift is already counted and removed even if the fire then
    // kills the hero.
    BurnInBowl();
}

// Needs the same three ingredients as using the book from the inventory, but looks for the book
// itself and starts the ritual without the half-second delay.
static void ActAtSpellbook()
{
    if (inv_GetCount("Q_SPELLBOOK") <= 0) {
        Say("RITUAL_NEEDBOOK");
        return;
    }
    if (gTowerState.ritualItems != RITUAL_ALL) {
        Say("RITUAL_NOTALLITEMS");
        return;
    }
    LayOutBook();
    inv_RemoveItem("Q_SPELLBOOK", 1);
    twr_RunRitual(0);
    gTowerState.ritualItems = RITUAL_DONE;
}

static bool BeamSwitch(const char* zone)
{
    static const struct {
        const char* zone;
        const char* done;
        const char* reset;
        const char* toggle;
    } kSwitches[] = {
        { "E_BEAMSWITCH1", "W_BEAMAREA3", "W_BEAMAREA1", "BEAMSWITCH1" },
        { "E_BEAMSWITCH3", "W_BEAMAREA4", "W_BEAMAREA3", "BEAMSWITCH3" },
        { "E_BEAMSWITCH4", "W_BEAMAREA2", "W_BEAMAREA4", "BEAMSWITCH4" },
    };
    // Switch 1 re-arms area 1 and marks area 3 done, switch 3 re-arms area 3 and marks 4, switch 4
    // re-arms 4 and marks 2. The area one row marks done is the one the next row re-arms.
    for (const auto& k : kSwitches) {
        if (!Is(zone, k.zone)) continue;
        trg_MarkZoneDone(k.done);
        trg_ResetZone(k.reset);
        obj_ToggleAllByName(k.toggle);
        return true;
    }
    if (!Is(zone, "E_BEAMSWITCH2")) return false;
    // Switch 2 stands outside the table because its toggle depends on the story: once the polder
    // flag is set it no longer flips, yet the event and the sound still come.
    if (!(gTowerState.storyFlags & twf_POLDER)) obj_ToggleAllByName("BEAMSWITCH2");
    twr_OnBeamPolderEvent(0);
    snd_PlaySound(snd_FindSound("QUEST"), 3072, -1, -1, sndf_3D, gCameraFocus, nullptr);
    return true;
}

static void RitualHall(const char* zone)
{
    // The floor switch's door; a name of its own, so the rows below never match it.
    if (Is(zone, "IT BODENSCHALTER")) {
        if (obj_IsSwitchOnByName("IT BODENSCHALTER"))
            obj_OpenByName("DOORINTRA1");
        else
            obj_CloseByName("DOORINTRA1");
    }
    // True means the name was a beam switch and has been dealt with, so the rows below are
    // skipped.
    if (BeamSwitch(zone)) return;
    if (Is(zone, "E_BOWL")) {
        ActAtBowl();
    } else if (Is(zone, "E_SPELLBOOK")) {
        ActAtSpellbook();
    } else if (std::strncmp(zone, "E_COLUMINTRA0", 13) == 0 && zone[13] >= '1' && zone[13] <= '3' && !zone[14]) {
        // The character after the 13-character prefix is the column, so E_COLUMINTRA02 opens door
        // 1 counted from 0. Digits other than 1 to 3 and longer names do not match.
        twr_OpenIntraDoor(zone[13] - '1');
    } else if (Is(zone, "E_SPELLBOOK2")) {
        scr_QueueConversation("BOOK_SPELLBOOK", twr_TakeSpellbook, 1);
    } else if (Is(zone, "ED_SCRYPT1")) {
        PillarSwitch("W_6_1_5_170", gTowerState.hallPillar);
    }
}

static void Laboratory(const char* zone)
{
    TowerState& s = gTowerState;
    if (Is(zone, "E_ASH")) {
        if (inv_GetCount("Q_URNE") <= 0) {
            Say("QH_URNE");
            return;
        }
        // All empty urns go, and FillUrn gives one full urn back.
        inv_RemoveItem("Q_URNE", inv_GetCount("Q_URNE"));
        FillUrn();
    } else if (Is(zone, "E_CODELOCK")) {
        // An exact comparison: the three ingredients alone do not open the lock, the ritual itself
        // must have been started.
        if (s.ritualItems == RITUAL_DONE) {
            twr_RunLabGhost(0);
            quest_AddDone("QUESTLOG_GOTOLABOR");
            trg_MarkZoneDone(zone);
        } else {
            Say("QH_CODELOCK");
            quest_Add("QUESTLOG_RITUAL");
        }
    } else if (std::strncmp(zone, "E_LASER", 7) == 0 && zone[7] >= '1' && zone[7] <= '3' && !zone[8]) {
        twr_PullLaserLever(zone[7] - '1');
    } else if (Is(zone, "ED_SLAB1")) {
        PillarSwitch("W_6_1_4_45", s.labPillar);
    }
}

void twr_HandleAction(const char* name)
{
    if (!name) return;
    // A map without a handler ignores its actions here, so a new action zone needs both a case and
    // a name in that map's handler.
    switch (gMapNumber) {
    case 2: Corridor(name); break;
    case 4: Library(name); break;
    case 5: RitualHall(name); break;
    case 6: Laboratory(name); break;
    default: break;
    }
}
