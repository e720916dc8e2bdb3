// hero/commands.cpp — what the hero does on command (attacks, spells, tools, the charged attack),
// its resources over time (regeneration and poison), push and pull input, and its behaviour
// callback: hits and pickups by contact, crates moved cell by cell, riding on boxes.
#include "hero/commands.h"

#include <climits>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/areaspells.h"
#include "hero/bow.h"
#include "hero/cape.h"
#include "hero/controller.h"
#include "hero/damage.h"
#include "hero/hero.h"
#include "hero/melee.h"
#include "hero/spells.h"
#include "hero/tools.h"
#include "render/particle.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "ui/items.h"
#include "world/collision.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/pickups.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Turns input and contacts into what the hero does. The command functions pick a row of the
// weapon, spell or tool table by the gear bytes, check recharge, arrows or mana, set the hero's
// state and run the handler. A charge builds while the action button is held and goes off on
// release. Crate moves span many calls: GrabOrAct takes hold, hero_PushPullInput chooses push or
// pull, and hero_Behave lines the hero up, starts each step and lets go between steps.
// gHeroControl and the flag words of hero and crate carry this state, so the grab flags and
// gHeroControl.grabbed must change together.
static void ThrowBomb(GameObject* user, int zero) { tool_ThrowBomb(user, zero); }

// Weapon number w uses row w - 1: 1 to 5 are melee weapons, 6 to 8 shoot arrows. MELEE_WEAPONS and
// the index in Arrows depend on this order.
const WeaponEntry gWeaponTable[WEAPONS] = {
    { 120, hst_ATTACK, 0, wpn_MeleeAttack }, { 144, hst_ATTACK, 0, wpn_MeleeAttack },
    { 168, hst_ATTACK, 1, wpn_MeleeAttack }, { 192, hst_ATTACK, 1, wpn_MeleeAttack },
    { 216, hst_ATTACK, 1, wpn_MeleeAttack }, { 144, hst_MISSILE, 0, wpn_ShootArrow },
    { 144, hst_MISSILE, 0, wpn_ShootArrow }, { 144, hst_MISSILE, 0, wpn_ShootArrow },
};

// Spell number s uses row s - 1. The cost here is the base; CastSpell adds the hero's level to it.
const SpellEntry gSpellTable[SPELLS] = {
    { 128, 159, spl_CastFireball, 5 },     { 128, 159, spl_CastIce, 15 },       { 256, 0, spl_CastTornado, 40 },
    { 256, 480, spl_CastMeteorRain, 35 },  { 128, 159, spl_CastLightning, 15 }, { 128, 0, spl_CastShield, 80 },
    { 512, 1440, spl_CastEarthquake, 70 },
};

const HeroHandler gToolTable[TOOLS] = { ThrowBomb, tool_UseRadar, tool_UseSpeedBoots, tool_ThrowClaw };
const char* const gArrowItems[3] = { "WP_AMMO_BROAD", "WP_AMMO_FIRE", "WP_AMMO_WATER" };

constexpr int MELEE_WEAPONS = 5;
constexpr int MIN_RECHARGE = 96;
constexpr int CHARGE_DELAY = 240;
constexpr int CHARGE_FULL = 1920;
constexpr i32 CHARGE_FALL_LIMIT = 10240;
constexpr int FAILED_CAST_TICKS = 128;
constexpr int PROTECTION_SPEED = 7;    // quicker attacks
constexpr int PROTECTION_HEALTH = 2;   // quicker healing
constexpr u32 HARMFUL = 0x2002;
constexpr i32 CELL = 2048;
constexpr u8 CRATE_PUSH = hst_PUSH;

// The gear bytes as rows; a byte outside its table (a damaged save) counts as none.
static const WeaponEntry* Weapon()
{
    // Numbers start at 1, so 0 means an empty slot and gives null just like a bad byte.
    int w = gHeroGear.weapon;
    return w >= 1 && w <= WEAPONS ? &gWeaponTable[w - 1] : nullptr;
}
static const SpellEntry* Spell()
{
    int s = gHeroGear.spell;
    return s >= 1 && s <= SPELLS ? &gSpellTable[s - 1] : nullptr;
}
static HeroHandler Tool()
{
    int t = gHeroGear.tool;
    return t >= 1 && t <= TOOLS ? gToolTable[t - 1] : nullptr;
}
static bool Melee() { return gHeroGear.weapon >= 1 && gHeroGear.weapon <= MELEE_WEAPONS; }
// Null means the attack needs no ammunition. The Weapon test also keeps the index within 0 to 2.
static const char* Arrows() { return Melee() || !Weapon() ? nullptr : gArrowItems[gHeroGear.weapon - 6]; }

// The regeneration timers are 16 bits wide, while a small divisor can give an interval such as
// 144000; without the limit it would wrap.
static i16 SaturateTimer(i32 v) { return (i16)(v > SHRT_MAX ? SHRT_MAX : v); }
// Keeps the interval divisions below from dividing by zero when a stat is 0 or rounds down to 0.
static i32 Divisor(i32 v) { return v < 1 ? 1 : v; }

// Heading 0 looks along -z and 1024 along +x. The products are 64-bit so that a long distance
// cannot overflow before the division.
static void Ahead(const GameObject* hero, i32 dist, i32 up, i32 out[3])
{
    const SinCos& sc = ang_SinCos(hero->yaw);
    out[0] = hero->pos[0] + (i32)((i64)sc.sin * dist / 4096);
    out[1] = hero->pos[1] + up;
    out[2] = hero->pos[2] - (i32)((i64)sc.cos * dist / 4096);
}

static void RunHandler(const WeaponEntry* row, GameObject* hero, int variant)
{
    if (row->handler) row->handler(hero, variant);
}

// --- attacks ----------------------------------------------------------------------------------

static void Attack(GameObject* hero)
{
    HeroControl& c = gHeroControl;
    // An attack asked for too early is dropped, not queued: the buffer is cleared as well.
    if (c.attackRecharge > 0) {
        c.actionBuffer = 0;
        return;
    }
    const WeaponEntry* row = Weapon();
    if (!row) return;
    hero->state = (u8)row->state;
    c.attackVariant = row->parameter;
    const char* arrows = Arrows();
    if (!arrows || inv_GetCount(arrows) != 0) {
        RunHandler(row, hero, c.attackVariant);
        i32 recharge = row->recharge;
        // The quicker attack cuts a recharge of 216 to 172 and one of 120 to 96, which is also the
        // floor.
        if (hero_Protection() == PROTECTION_SPEED) recharge = recharge * 80 / 100;
        c.attackRecharge = recharge < MIN_RECHARGE ? MIN_RECHARGE : recharge;
        if (arrows) {
            // Notices are off during the removal, so that spending an arrow raises none, and must
            // be turned on again right after.
            inv_SetPickupNotices(0);
            inv_RemoveItem(arrows, 1);
            inv_SetPickupNotices(1);
        }
    } else {
        // No handler runs here. A bow's 144 becomes 48, which may lie below MIN_RECHARGE since
        // nothing was shot.
        c.attackRecharge = row->recharge / 3;   // the pose without a shot
    }
    // Clearing the hold lets hero_ChargeAttack work again; after a release it stays idle until an
    // attack passes here.
    c.attackHold = 0;
    gHeroAttackCharge = 0;
}

static void GrabOrAct(GameObject* hero)
{
    HeroControl& c = gHeroControl;
    i32 point[3];
    Ahead(hero, 2048, 1024, point);
    // The action point lies one cell ahead and half a cell up. In the air the check is skipped and
    // the button means an attack.
    int result = hero->pos[1] == hero->ground ? trg_CheckAction(point) : 0;
    if (result == 3) {
        if (hero->flagsB & hfb_GRAB) return;
        GameObject* crate = trg_GetActionObject();
        if (!crate) return;
        // The grab starts with its step marked done, so the crate rests until hero_PushPullInput
        // sees a direction.
        hero->flagsB |= hfb_GRAB | hfb_STEPDONE;
        c.grabbed = crate;
        crate->flagsB |= ofb_GRABBED;
    } else if (result == 1 || result == 2 || result == 4) {
        // These results hand the point to the trigger module and use up the buffered press, so no
        // attack follows.
        c.actionBuffer = 0;
        trg_SetActionPoint(point, result);
    } else {
        Attack(hero);
    }
}

static void FailSparks(GameObject* hero)
{
    i32 at[3];
    Ahead(hero, 2048, 2816, at);
    for (int i = 0; i < 8; i++) {
        Glow* g = glw_Create(at, (u16)(64 + mth_RandScale(64)), (u16)(16 + mth_RandScale(32)), 0);
        if (!g) break;
        // The sparks fan out up to 512, an eighth of a circle, to either side of the hero's
        // heading.
        int heading = (hero->yaw + mth_RandScale(1024) - 512) & 4095;
        i32 strength = mth_RandScale(512);
        g->velocity[0] = (i16)(ang_Sin(heading) * strength / 4096);
        g->velocity[1] = (i16)mth_RandScale(256);
        g->velocity[2] = (i16)(-ang_Cos(heading) * strength / 4096);
        g->life = (i16)(1024 + mth_RandScale(2048));
        g->lifeRate = (i16)(32 + mth_RandScale(64));
        for (u8& k : g->colour) k = (u8)mth_RandScale(256);
    }
    snd_PlaySound(snd_FindSound("MANA"), (i16)(3584 + mth_RandScale(1024)), -1, -1, sndf_3D, hero->pos, nullptr);
}

static bool CastSpell(GameObject* hero)
{
    HeroControl& c = gHeroControl;
    const SpellEntry* row = Spell();
    // False lets hero_ActionCommand go on to the tool. A cast that fails for lack of mana returns
    // true instead, because it does take up the hero's turn.
    if (c.spellCooldown != 0 || !row) return false;
    HeroStats& s = *gHeroStats;
    // A base cost of 15 comes to 18 at level 3.
    i32 cost = row->cost + s.level;
    hero->state = hst_MAGIC;
    if (!gCheatMode && s.mana < cost) {
        // The duration sits in the shared state table, so each cast, failed or not, must write its
        // own; a failed one starts no cooldown.
        gHeroStates[hst_MAGIC].duration = FAILED_CAST_TICKS;
        FailSparks(hero);
        return true;
    }
    if (!gCheatMode) s.mana = (i16)(s.mana - cost);
    if (row->handler) row->handler(hero, 0);
    // Set again so that the hero ends up in the casting state whatever the handler left there.
    hero->state = hst_MAGIC;
    gHeroStates[hst_MAGIC].duration = row->castTime;
    c.spellCooldown = row->cooldown;
    return true;
}

// Action comes before spell and spell before tool. The action button returns 1 even if nothing
// came of it, while a spell still cooling down falls through to the tool.
int hero_ActionCommand()
{
    GameObject* hero = gHeroObject;
    if (!hero) return 0;
    if (gInputWord & in_ACTION) {
        GrabOrAct(hero);
        return 1;
    }
    if ((gInputWord & in_SPELL) && CastSpell(hero)) return 1;
    if ((gInputWord & in_TOOL) && Tool() && gToolRecharge[1] == 0) {
        Tool()(hero, 0);
        return 1;
    }
    return 0;
}

void hero_AirAttack()
{
    GameObject* hero = gHeroObject;
    HeroControl& c = gHeroControl;
    const WeaponEntry* row = Weapon();
    // Rows with another state than hst_ATTACK are turned away, which keeps the bows out of the
    // air.
    if (!hero || !(gInputWord & in_ACTION) || c.attackRecharge != 0 || !row || row->state != hst_ATTACK) return;
    // Jump and fall have their own attack states, so the hero's movement phase is not lost while
    // striking.
    if (hero->state == hst_JUMP)
        hero->state = hst_JUMPATTACK;
    else if (hero->state == hst_FALL)
        hero->state = hst_FALLATTACK;
    else
        return;
    c.attackVariant = row->parameter;
    RunHandler(row, hero, c.attackVariant);
    c.attackRecharge = row->recharge;
}

// Starts the attack without asking about recharge or arrows, and changes neither; a caller must
// have settled that. The action point is cleared with code 0 and the body parts are brought in
// line at once.
void hero_StartAttack()
{
    GameObject* hero = gHeroObject;
    const WeaponEntry* row = Weapon();
    if (!hero || !row) return;
    hero->state = (u8)row->state;
    gHeroControl.attackVariant = row->parameter;
    RunHandler(row, hero, row->parameter);
    trg_SetActionPoint(hero->pos, 0);
    hero_SyncParts();
}

// --- the charged attack -----------------------------------------------------------------------

static void BuildCharge(GameObject* hero)
{
    HeroControl& c = gHeroControl;
    HeroStats& s = *gHeroStats;
    // An attack in progress holds the charge where it is; it is neither raised nor dropped.
    if (!Melee() || s.mystic < gMysticThresholds[2] || hero->state == hst_ATTACK || hero->state == hst_JUMPATTACK ||
        hero->state == hst_FALLATTACK)
        return;
    // ReleaseCharge uses this variant for weapons 1 and 2 and replaces it with 1 for the others.
    c.attackVariant = 2;
    // The button must be held for 240 ticks before the charge begins, and these count only while
    // the hero has at least a tenth of his mana.
    if (c.holdCounter < CHARGE_DELAY) {
        if (s.mana >= s.maxMana / 10)
            c.holdCounter = c.holdCounter + frm_Ticks() > CHARGE_DELAY ? CHARGE_DELAY : c.holdCounter + frm_Ticks();
        return;
    }
    if (gHeroAttackCharge >= CHARGE_FULL) return;
    if (!c.chargeSound)
        snd_PlaySound(snd_FindSound("POWER_UP"), 3072, -1, -1, sndf_3D, hero->pos, &c.chargeSound);
    else
        snd_ModifyChannel(c.chargeSound, (i16)(3072 + gHeroAttackCharge * 1024 / CHARGE_FULL), -1, -1);
    wpn_ChargeAttack(gHeroAttackCharge);
    // The charge feeds on mana: it stops rising once the mana is gone.
    if (s.mana == 0) return;
    c.manaDrainTimer -= frm_Ticks();
    if (c.manaDrainTimer <= 0) {
        s.mana = (i16)(s.mana - 1);
        // A full charge costs about a third of the maximum mana: with 90 the interval is 1920 / 30
        // = 64 ticks, so 1920 ticks take 30 points. Adding the interval keeps the overshoot of the
        // last one.
        c.manaDrainTimer += CHARGE_FULL / Divisor(s.maxMana / 3);
    }
    gHeroAttackCharge = gHeroAttackCharge + frm_Ticks() > CHARGE_FULL ? CHARGE_FULL : gHeroAttackCharge + frm_Ticks();
}

static void ReleaseCharge(GameObject* hero)
{
    HeroControl& c = gHeroControl;
    // Blocks further charging until Attack clears it, so one press gives at most one release.
    c.attackHold = 1;
    if (gHeroAttackCharge > 0) {
        if (c.chargeSound) snd_StopChannel(c.chargeSound);
        c.chargeSound = nullptr;
        const WeaponEntry* row = Weapon();
        if (row && Melee()) {
            if (gHeroGear.weapon <= 2) {
                hero->state = hst_SWING;
            } else {
                hero->state = hst_ATTACK;
                c.attackVariant = 1;
            }
            // The handler runs while gHeroAttackCharge still holds the charge reached; it is set
            // to 0 further down.
            RunHandler(row, hero, c.attackVariant);
        }
        wpn_ChargeAttack(0);
    }
    gHeroAttackCharge = 0;
    c.holdCounter = 0;
}

void hero_ChargeAttack()
{
    GameObject* hero = gHeroObject;
    HeroControl& c = gHeroControl;
    if (!hero || c.attackHold != 0) return;
    // Leaving play mode or falling faster than the limit counts as letting go, so a charge goes
    // off then too.
    bool held = !(gReleasedBits & in_ACTION) && gGameMode == mode_PLAY && hero->fallSpeed <= CHARGE_FALL_LIMIT;
    if (held)
        BuildCharge(hero);
    else
        ReleaseCharge(hero);
    if (c.chargeSound) snd_MoveChannel(c.chargeSound, hero->pos);
}

// --- regeneration and poison ------------------------------------------------------------------

void hero_Regenerate()
{
    GameObject* hero = gHeroObject;
    if (!hero) return;
    HeroStats& s = *gHeroStats;
    // The object stores hit points unsigned; the cast lets the sums below work with signed values,
    // and both copies are written back at the end.
    i32 hp = (i16)hero->hitPoints;
    // Health comes back by itself only below half the maximum.
    if (hp < s.maxHitPoints / 2) {
        s.healthRegenTimer = (i16)(s.healthRegenTimer - frm_Ticks() * (hero_Protection() == PROTECTION_HEALTH ? 2 : 1));
        if (s.healthRegenTimer <= 0) {
            // With 100 maximum hit points the interval is 300000 / 50 * 480 / 1000 = 2880 ticks a
            // point. The division comes first, which keeps the product within 32 bits.
            s.healthRegenTimer = SaturateTimer(s.healthRegenTimer + 300000 / Divisor(s.maxHitPoints / 2) * 480 / 1000);
            hp++;
        }
    }
    // Mana returns once mystic reaches the first threshold, and faster the higher it is: at 20 a
    // point takes 40000 / 20 * 480 / 1000 = 960 ticks.
    if (s.mystic >= gMysticThresholds[0] && s.mana < s.maxMana) {
        s.manaRegenTimer = (i16)(s.manaRegenTimer - frm_Ticks());
        if (s.manaRegenTimer <= 0) {
            s.manaRegenTimer = SaturateTimer(s.manaRegenTimer + 40000 / Divisor(s.mystic) * 480 / 1000);
            s.mana = (i16)(s.mana + 1);
        }
    }
    // The tint fades towards 0 or rises towards 4096 in small steps, so it outlasts the poison for
    // a moment.
    if (s.poison <= 0) {
        s.poisonTint = (i16)(s.poisonTint > frm_Scale(64) ? s.poisonTint - frm_Scale(64) : 0);
    } else {
        s.poisonTint = (i16)(s.poisonTint + frm_Scale(64) < 4096 ? s.poisonTint + frm_Scale(64) : 4096);
        s.poisonTimer = (i16)(s.poisonTimer - frm_Ticks());
        if (s.poisonTimer <= 0) {
            // Each interval uses up one point of poison and one hit point; with 100 maximum hit
            // points it is 720 ticks.
            s.poisonTimer = SaturateTimer(s.poisonTimer + 150000 / Divisor(s.maxHitPoints) * 480 / 1000);
            s.poison = (i16)(s.poison - 1);
            // The drain stops at 0; the 16-bit hit points must not wrap to a full bar.
            if (hp > 0) hp--;
        }
    }
    hero->hitPoints = (u16)hp;
    s.hitPoints = (i16)hp;
}

// --- push and pull input ----------------------------------------------------------------------

static const u32 kScreenDirections[8] = { 0x1000, 0x3000, 0x2000, 0x6000, 0x4000, 0xC000, 0x8000, 0x9000 };

static bool HoldsAround(u32 input, int sector)
{
    for (int d = -1; d <= 1; d++) {
        // Diagonals are two bits and need both held. The mask wraps the sector, so sector 0 also
        // accepts 7 and 1.
        u32 bits = kScreenDirections[(sector + d) & 7];
        if ((input & bits) == bits) return true;
    }
    return false;
}

void hero_PushPullInput()
{
    GameObject* hero = gHeroObject;
    if (!hero) return;
    if (gReleasedBits & in_ACTION) {
        // Marks the wish to let go, while MoveCrate decides when. Clearing the step mark lets a
        // step under way run to its end.
        hero->flagsB = (hero->flagsB | hfb_RELEASE) & ~hfb_STEPDONE;
        return;
    }
    // Adding the camera heading turns the hero's yaw into one of eight screen directions, since
    // the input bits are relative to the screen.
    int sector = ((hero->yaw + gHeroCameraHeading) >> 9) & 7;
    u32 input = gInputWord;
    if ((gSettingsWord & MOUSE_STEERING) && (gMouseInputWord & in_MOUSEWALK) == in_MOUSEWALK)
        input =
            (input & ~in_DIRECTIONS) | kScreenDirections[((gMouseSteerHeading + 256 + gHeroCameraHeading) >> 9) & 7];
    if (HoldsAround(input, sector))
        hero->state = hst_PUSH;
    else if (HoldsAround(input, sector + 4))
        hero->state = hst_PULL;
    else
        return;
    hero->flagsB &= ~hfb_STEPDONE;
    hero_SpawnDust(8);
}

// --- crate cells ------------------------------------------------------------------------------

static i32 CellCentre(int c) { return c * CELL + 2048; }

// A cell whose height tile holds one height over the whole cell.
static bool Flat(i64 cell)
{
    u32 tile = (gTerrainGrid[cell * 2 + 1] >> 12) & 1023;
    // Without detail data the cell counts as flat, as it does for a shift out of range below.
    if (!gLevelHeader || !gCellDetailEntries || !gCellDetailData || tile >= gLevelHeader->cellDetailCount) return true;
    u32 shift = gCellDetailEntries[2 * tile];
    if (shift < 7 || shift > 11) return true;
    // The shift gives the sample spacing: 11 means one sample for the cell, 9 means 4 by 4 = 16.
    // The 64-bit sum cannot wrap before the size check.
    u64 first = gCellDetailEntries[2 * tile + 1], n = (u64)1 << (2 * (11 - shift));
    if (first + n > gCellDetailSize) return false;
    for (u64 i = 1; i < n; i++)
        if (gCellDetailData[first + i] != gCellDetailData[first]) return false;
    return true;
}

static i32 Height(int cx, int cz) { return obj_GetTerrainHeight(CellCentre(cx), CellCentre(cz), 1); }

// Free for the crate: on the map, flat, level with the crate's cell and taken by no other crate.
static bool FreeCell(const GameObject* crate, int cx, int cz)
{
    i64 cell = lev_CellIndex(cx, cz);
    // lev_CellIndex is below 0 off the map, so it must be tested before the grid is read.
    if (cell < 0 || !Flat(cell) || (gTerrainGrid[cell * 2 + 1] & CELL_SPECIAL)) return false;
    return Height(cx, cz) == obj_GetTerrainHeight(crate->pos[0], crate->pos[2], 1);
}

// A held crate has its mark taken off in AlignToCrate and gets it back in MoveCrate on release, at
// the cell it then stands in. Otherwise the old cell would stay blocked for other crates.
static void MarkCell(GameObject* crate, bool occupied)
{
    i64 cell = lev_CellIndex(lev_CellOf(crate->pos[0]), lev_CellOf(crate->pos[2]));
    if (cell < 0) return;
    if (!occupied) {
        gTerrainGrid[cell * 2 + 1] &= ~CELL_SPECIAL;
        return;
    }
    gTerrainGrid[cell * 2 + 1] |= CELL_SPECIAL;
    // The crate's slot in the special-height list follows it to the new cell.
    u32 slot = crate->area.crate.cellStart;
    if (gObjectCellEntries && gLevelHeader && slot < gLevelHeader->objectCellCount)
        gObjectCellEntries[slot * 2] = (u32)cell;
}

// The unit step from the hero towards the crate it faces.
static void Facing(const GameObject* hero, int* dx, int* dz)
{
    // Adding 512 rounds to the nearest quarter turn: yaw 1500 gives 2012 >> 10 = 1, a step along
    // +x.
    int q = ((hero->yaw + 512) >> 10) & 3;
    static const int kX[4] = { 0, 1, 0, -1 }, kZ[4] = { -1, 0, 1, 0 };
    *dx = kX[q];
    *dz = kZ[q];
}

// A blocked step gets a zero vector, so its origin and its end are the same place. Progress starts
// at 0 either way.
static void SetStep(GameObject* crate, int dx, int dz, bool free)
{
    CrateArea& a = crate->area.crate;
    a.pushVector[0] = free ? dx * CELL : 0;
    a.pushVector[1] = 0;
    a.pushVector[2] = free ? dz * CELL : 0;
    a.pushProgress = 0;
}

static u8 sCrateMode;   // the mode of the crate's current step: hst_PUSH or hst_PULL

static void EndGrab(GameObject* hero, GameObject* obj)
{
    // All grab flags go together, as a leftover release or step mark would act on the next grab.
    hero->flagsB &= ~(hfb_GRAB | hfb_RELEASE | hfb_STEPDONE);
    if (obj) obj->flagsB &= ~(ofb_GRABBED | ofb_CRATESTEP);
    gHeroControl.grabbed = nullptr;
}

// Returns false when the grab ended and the callback stops.
static bool AlignToCrate(GameObject* hero, GameObject* crate)
{
    int hx = lev_CellOf(hero->pos[0]), hz = lev_CellOf(hero->pos[2]);
    int dx = lev_CellOf(crate->pos[0]) - hx, dz = lev_CellOf(crate->pos[2]) - hz;
    i64 front = lev_CellIndex(lev_CellOf(crate->pos[0]) - dx, lev_CellOf(crate->pos[2]) - dz);
    // Exactly one of dx and dz may be nonzero: a hero in the crate's own cell or diagonal to it
    // cannot hold it. The front cell, where the hero will stand, must be flat as well.
    if ((dx != 0) == (dz != 0) || front < 0 || !Flat(front)) {
        EndGrab(hero, crate);
        return false;
    }
    // Puts the hero in line with the crate and square to it, since the steps run along one axis.
    hero->pos[0] = crate->pos[0] - dx * CELL;
    hero->pos[2] = crate->pos[2] - dz * CELL;
    hero->yaw = (u16)(dz > 0 ? 2048 : dz < 0 ? 0 : dx > 0 ? 1024 : 3072);
    hero->state = hst_PUSH;
    // The crate's own mark must go while it moves, or FreeCell would refuse a cell it has just
    // left.
    MarkCell(crate, false);
    CrateArea& a = crate->area.crate;
    for (int k = 0; k < 3; k++) a.pushOrigin[k] = crate->pos[k];
    a.pushSpeed = CRATE_STEP_SPEED;
    // This points from the crate back to the hero, opposite to his yaw; HoldBehind places him
    // along it.
    gHeroControl.grabDirection = (hero->yaw - 2048) & 4095;
    sCrateMode = CRATE_PUSH;
    int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sz = dz > 0 ? 1 : dz < 0 ? -1 : 0;
    SetStep(crate, sx, sz, FreeCell(crate, lev_CellOf(crate->pos[0]) + sx, lev_CellOf(crate->pos[2]) + sz));
    return true;
}

static void HoldBehind(GameObject* hero, GameObject* crate)
{
    if (!(hero->flagsB & hfb_STEPDONE)) {
        const SinCos& sc = ang_SinCos(gHeroControl.grabDirection);
        // The sine is at most 4096, so half of it is 2048: the hero is kept exactly one cell from
        // the crate.
        hero->pos[0] = crate->pos[0] + sc.sin / 2;
        hero->pos[2] = crate->pos[2] - sc.cos / 2;
        crate->flagsB |= ofb_CRATESTEP;
    } else {
        crate->flagsB &= ~ofb_CRATESTEP;
        hero->flagsA &= ~ofa_WALKING;
    }
}

static void Reverse(GameObject* hero, GameObject* crate)
{
    CrateArea& a = crate->area.crate;
    for (int k = 0; k < 3; k++) {
        // Turns the step round without a jump. A crate at 1024 of a 2048 step stands at 512; the
        // reversed step starts at 2048, runs -2048 and has progress 3072, which is 512 again.
        a.pushOrigin[k] += a.pushVector[k];
        a.pushVector[k] = -a.pushVector[k];
    }
    // At rest, progress 0 becomes 4096, so MoveCrate goes straight on to NextStep in the new
    // direction.
    a.pushProgress = (i16)(4096 - a.pushProgress);
    sCrateMode = hero->state;
    if (sCrateMode == hst_PULL) {
        int sx = a.pushVector[0] / CELL, sz = a.pushVector[2] / CELL;
        if (!FreeCell(crate, lev_CellOf(hero->pos[0]) + sx, lev_CellOf(hero->pos[2]) + sz))
            a.pushVector[0] = a.pushVector[2] = 0;
    }
}

static void NextStep(GameObject* hero, GameObject* crate)
{
    CrateArea& a = crate->area.crate;
    for (int k = 0; k < 3; k++) a.pushOrigin[k] = crate->pos[k];
    int dx, dz;
    Facing(hero, &dx, &dz);
    // A pull needs the cell behind the hero, because he backs into it while the crate takes his; a
    // push needs the cell beyond the crate.
    if (hero->state == hst_PULL)
        SetStep(crate, -dx, -dz, FreeCell(crate, lev_CellOf(hero->pos[0]) - dx, lev_CellOf(hero->pos[2]) - dz));
    else
        SetStep(crate, dx, dz, FreeCell(crate, lev_CellOf(crate->pos[0]) + dx, lev_CellOf(crate->pos[2]) + dz));
    sCrateMode = hero->state == hst_PULL ? hst_PULL : hst_PUSH;
    // Stops the crate at the cell boundary until the next direction input clears the mark.
    hero->flagsB |= hfb_STEPDONE;
    crate->flagsB &= ~ofb_CRATESTEP;
}

// Returns false when the callback stops.
static bool MoveCrate(GameObject* hero)
{
    GameObject* crate = gHeroControl.grabbed;
    if (!(hero->flagsB & hfb_GRAB)) return true;
    if (!crate || !(crate->typeMask & otm_DRAGGABLE)) {
        // Only crates can be held; any other grab ends at once.
        EndGrab(hero, crate);
        return true;
    }
    bool pushing = hero->state == hst_PUSH || hero->state == hst_PULL;
    // The first call after a grab finds the hero in neither crate state and lines him up first.
    if (!pushing && !AlignToCrate(hero, crate)) return false;
    HoldBehind(hero, crate);
    CrateArea& a = crate->area.crate;
    // Letting go waits for the start or end of a step, so a crate is not left between two cells.
    if ((hero->flagsB & hfb_RELEASE) && (a.pushProgress == 0 || a.pushProgress > 4095)) {
        EndGrab(hero, crate);
        hero->state = hst_STAND;
        hero_SyncParts();
        MarkCell(crate, true);
        return true;
    }
    // The reversal comes before the end-of-step test, because it changes the progress that test
    // reads.
    if ((hero->state == hst_PUSH || hero->state == hst_PULL) && sCrateMode != hero->state) Reverse(hero, crate);
    if (a.pushProgress >= 4096) NextStep(hero, crate);
    return true;
}

// --- the behaviour callback -------------------------------------------------------------------

static void PickUp(GameObject* item)
{
    // An item already marked is skipped, so touching it again in another contact cannot give it
    // twice.
    if (item->flagsA & ofa_REMOVED) return;
    GameObject* star = obj_FindStarNear(item->pos, 0, 0, 2048);
    if (star) star->flagsA |= ofa_REMOVED;
    const ObjectType* t = item->objectType;
    // An event takes over the removal of the item; without one it is marked here.
    if (t && t->event)
        t->event(item);
    else
        item->flagsA |= ofa_REMOVED;
    if (!t || !t->key) return;
    obj_AddHeroHealthMana(t->hitPointChange, t->manaChange);
    if (inv_AddItem(t->key, t->amount) == -1) obj_PlayPickupSound(t->key);
}

static void Contacts(GameObject* hero)
{
    // While the hero blinks, harmful contacts are ignored and items are found by distance instead:
    // one with radius 512 is picked up within 1536.
    if (hero->blinkTimer == 0) {
        if (!(hero->flagsA & ofa_TOUCHING)) return;
        int first = hero->firstContact, n = hero->contactCount;
        // The hero's contacts are one run in the shared table, cut off at the table's end.
        for (int i = first; i < first + n && i < CONTACT_TABLE_SIZE; i++) {
            GameObject* o = gContactTable[i].other;
            if (!o) continue;
            if (o->typeMask & HARMFUL)
                hero_TakeHit(o);
            else if ((o->typeMask & otm_ITEM) && !(o->typeMask & otm_DRAGGABLE))
                PickUp(o);
        }
        return;
    }
    for (int i = 0; i < gActiveCount; i++) {
        GameObject* o = gActiveObjects[i];
        if (o && o->typeMask == otm_ITEM && obj_GetDistance(hero->pos, o->pos) < (i32)o->radius + 1024) PickUp(o);
    }
}

static void RideBox(GameObject* hero, BoxCollider* box)
{
    HeroControl& c = gHeroControl;
    if (!box) {
        // gHeroControl.grabbed serves both crates and boxes, so riding changes it only while no
        // crate is held.
        if (hero->flagsB & hfb_ONBOX) {
            hero->flagsB &= ~hfb_ONBOX;
            if (!(hero->flagsB & hfb_GRAB)) c.grabbed = nullptr;
        }
        return;
    }
    box->rider = hero;
    // Touching another side makes the hero the rider but does not let him stand on the box.
    if (box->side != 0) return;
    hero->flagsB |= hfb_ONBOX;
    if (!(hero->flagsB & hfb_GRAB)) c.grabbed = box->owner;
    // The box's bounds are relative to its owner, so the owner's height is added while there is
    // one.
    i32 top = box->max[1] + (box->owner ? box->owner->pos[1] : 0);
    if (hero->pos[1] >= top) {
        hero->ground = top;
        // The query gets a copy, so whatever it writes there, hero->ground stays at the box top.
        i32 ground = top;
        hero->water = obj_GetGroundAndWater(hero->pos, &ground);
    }
}

void hero_Behave(GameObject* hero)
{
    if (!hero) return;
    // The box is tested at the hero's position before MoveCrate can shift him. If the grab fails
    // to line up, riding is skipped for this call.
    BoxCollider* box = col_TestBoxes(nullptr, hero);
    Contacts(hero);
    if (!MoveCrate(hero)) return;
    RideBox(hero, box);
}
