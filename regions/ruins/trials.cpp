// regions/ruins/trials.cpp — the masters' trials: the gear a trial takes and gives back, the
// weapon master's waves, the magic master's torches, the tool master's plates and his bomb ticks
// and path platform.
#include <cstring>

#include "audio/sound.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/vfx.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "ui/quickslot.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

void (*gRuinsTeleport)(const i32 target[3]) = fx_StartTeleport;

// The four item groups in their order: weapons, spells, protection, tools. savedGear holds the
// four selection bytes of HeroGear, then a word per category in the same order (weapon, spell,
// tool, protection) with the counts the trial took: four bits an item, a byte a tool (a whole bomb
// stack); a count beyond what its bits hold comes back as the most they hold.
struct TrialGroup {
    u32 bit;
    int slot;   // the selection byte of HeroGear and the category word of savedGear
    int bits;   // per item in its word
    const char* items[8];
};

static const TrialGroup kGroups[4] = {
    { 1,
      0,
      4,
      { "WP_DAGGER", "WP_LONGSWORD", "WP_WARHAMMER", "WP_WARMACE", "WP_AXE", "WP_BOW_BROAD", "WP_BOW_FIRE",
        "WP_BOW_WATER" } },
    { 2,
      1,
      4,
      { "SP_FIREBALL", "SP_LIGHTNING", "SP_METEOR", "SP_ICECLAW", "SP_OSHIELD", "SP_VORTEX", "SP_EARTHQUAKE" } },
    { 4,
      3,
      4,
      { "DEF_AMULET_ANKH", "DEF_RING_LIFE", "DEF_CHAINMAIL", "DEF_BELT_STONESKIN", "DEF_AMULET_SORCERY",
        "DEF_GLOVES_DEXTERITY", "DEF_AMULET_EXPERIENCE", "DEF_MAGICAL_CAPE" } },
    { 8, 2, 8, { "TL_BOMB", "TL_RADAR", "TL_CLAW", "TL_ACCELERATOR" } },
};

// The groups each trial takes: magic, weapon, tools, defence.
static const u8 kTrialMasks[4] = { 13, 14, 7, 11 };

static u8* GearBytes(HeroGear& g) { return &g.weapon; }

static u32 Word(int slot)
{
    const u8* w = gRuinsState.savedGear + 4 + 4 * slot;
    return u32(w[0]) | u32(w[1]) << 8 | u32(w[2]) << 16 | u32(w[3]) << 24;
}

static void SetWord(int slot, u32 value)
{
    u8* w = gRuinsState.savedGear + 4 + 4 * slot;
    for (int k = 0; k < 4; k++) w[k] = u8(value >> (8 * k));
}

static bool Holding()
{
    for (u8 b : gRuinsState.savedGear)
        if (b) return true;
    return false;
}

void rui_GiveBackTrialGear()
{
    if (!Holding()) return;
    inv_SetPickupNotices(0);
    for (const TrialGroup& g : kGroups) {
        const u32 word = Word(g.slot), mask = (1u << g.bits) - 1;
        for (int i = 0; i < 8 && g.items[i]; i++)
            if (const int taken = int((word >> (g.bits * i)) & mask)) inv_AddItem(g.items[i], taken);
    }
    // The rings were rebuilt by each return; the selections before the trial are chosen again.
    std::memcpy(GearBytes(gHeroGear), gRuinsState.savedGear, 4);
    inv_RestoreQuickSlots();
    inv_SetPickupNotices(1);
    std::memset(gRuinsState.savedGear, 0, sizeof gRuinsState.savedGear);
}

void rui_StripTrialGear(int trial)
{
    // Gear still held from a trial left some other way comes back first, so none is lost.
    rui_GiveBackTrialGear();
    RuinsState& s = gRuinsState;
    std::memcpy(s.savedGear, GearBytes(gHeroGear), 4);
    const u32 groups = trial >= 0 && trial <= 3 ? kTrialMasks[trial] : u32(trial) & 0xFF;
    inv_SetPickupNotices(0);
    for (const TrialGroup& g : kGroups) {
        if (!(groups & g.bit)) continue;
        const u32 most = (1u << g.bits) - 1;
        u32 word = 0;
        for (int i = 0; i < 8 && g.items[i]; i++) {
            const int before = inv_GetCount(g.items[i]);
            const int after = inv_RemoveItem(g.items[i], 100);
            u32 taken = after >= 0 && before > after ? u32(before - after) : 0;
            if (taken > most) taken = most;
            word |= taken << (g.bits * i);
        }
        SetWord(g.slot, word);
        GearBytes(gHeroGear)[g.slot] = 0;
        gSelectedRows[g.slot] = nullptr;
    }
    inv_SetPickupNotices(1);
}

void rui_TeleportBeside(const char* master)
{
    const GameObject* m = obj_FindByName(master, 0);
    if (!m) return;
    i32 at[3] = { m->pos[0] - 3072, 0, m->pos[2] };
    obj_GetGroundAndWater(at, &at[1]);
    gRuinsTeleport(at);
}

// --- the weapon master's waves ---------------------------------------------------------------

void rui_RunWeaponTrial(int step)
{
    RuinsState& s = gRuinsState;
    switch (step) {
    case 10:
        scr_QueueConversation("!ASWEAPON1_MASTER1TALK", rui_RunWeaponTrial, 0);
        s.weaponMasterTalk = 1;
        break;
    case 0: {
        static const i32 kArena[3] = { 29696, 0, 31744 };
        gRuinsTeleport(kArena);
        tim_Add(rui_RunWeaponTrial, 2500, 1);
        break;
    }
    case 1:
        scr_ShowObjects("FD1");
        s.trialWaves |= 0x1;
        app_SetSaveAllowed(0);
        break;
    case 2:
        scr_ShowObjects("FD1B");
        scr_ShowObjects("FD2B");
        s.trialWaves |= 0x30;
        break;
    case 3:
        scr_ShowObjects("FD1C");
        scr_ShowObjects("FD2C");
        scr_ShowObjects("FD3C");
        s.trialWaves |= 0x700;
        break;
    case 4:
        scr_ShowObjects("FD1D");
        scr_ShowObjects("FD2D");
        scr_ShowObjects("FD3D");
        scr_ShowObjects("FD4D");
        s.trialWaves |= 0xF000;
        break;
    case 5:
        s.story |= rsb_WEAPON_TRIAL;
        app_SetSaveAllowed(1);
        rui_TeleportBeside("CHEFWEAPON");
        break;
    default: break;
    }
}

// --- the magic master's torches --------------------------------------------------------------

constexpr u16 TORCH_SOLUTION = 2409;
constexpr i32 TORCH_RECHECK_TICKS = 480;

void rui_CheckTorches(int)
{
    RuinsState& s = gRuinsState;
    if (s.story & rsb_TORCHES_SOLVED) return;
    static const char* const kTorches[12] = { "TORCH11", "TORCH12", "TORCH13", "TORCH14", "TORCH21", "TORCH22",
                                              "TORCH23", "TORCH24", "TORCH31", "TORCH32", "TORCH33", "TORCH34" };
    u16 lit = 0;
    for (int i = 0; i < 12; i++)
        if (obj_IsTorchLitByName(kTorches[i])) lit |= u16(1 << i);
    s.torches = lit;
    if (lit != TORCH_SOLUTION) {
        rui_AddTimedEventTicks(1, TORCH_RECHECK_TICKS, 0);
        return;
    }
    s.story |= rsb_TORCHES_SOLVED | rsb_MAGIC_TRIAL;
    rui_TeleportBeside("CHEFMAGIC1");
}

// --- the tool master's plates, bombs and platform --------------------------------------------

// The eight pairs of plates that open together.
static const u8 kPlatePairs[8][2] = { { 0, 9 },  { 4, 10 }, { 2, 5 },   { 7, 13 },
                                      { 8, 11 }, { 1, 6 },  { 14, 15 }, { 3, 12 } };

void rui_StepOnPlate(const char* zone, int column, int row)
{
    RuinsState& s = gRuinsState;
    if (column < 0 || column > 3 || row < 0 || row > 3) return;
    rui_OpenPlateCells(zone);
    s.plates |= 1u << (column + 4 * row);
    trg_ResetZone(zone);
    int halfOpen = 0;
    for (const auto& p : kPlatePairs)
        if (((s.plates >> p[0]) & 1) != ((s.plates >> p[1]) & 1)) halfOpen++;
    if (halfOpen > 1) {
        s.plates = 0;
        lev_ApplyCellPatch("BDECKEL");
    }
    if ((s.plates & 0xFFFF) == 0xFFFF) {
        s.story |= rsb_TOOL_TRIAL;
        rui_TeleportBeside("CHEFTOOLS1");
    }
}

constexpr u32 rev_MYST_PLATFORM = 3, rev_BOMB = 4;

void rui_StartBombCountdown(u32 msLeft)
{
    rui_AddTimedEventTicks(rev_BOMB, 240, msLeft);
    snd_PlaySound(snd_FindSound("BOMBTICK"), 4096, -1, -1, sndf_2D, nullptr, nullptr);
}

void rui_TickBomb(int msLeft)
{
    if (msLeft >= 1) rui_StartBombCountdown(u32(msLeft - 500));
}

void rui_RunMystPlatform(int step)
{
    switch (step) {
    case 0:
        rui_StartBombCountdown(3500);
        rui_AddTimedEventTicks(rev_MYST_PLATFORM, 1920, 1);
        break;
    case 1:
        obj_StartPlatformByName("MYSTP2");
        rui_AddTimedEventTicks(rev_MYST_PLATFORM, 240, 2);
        break;
    case 2: obj_StopPlatformByName("MYSTP2"); break;
    default: break;
    }
}
