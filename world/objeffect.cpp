// world/objeffect.cpp — object effects, distance and damage: the three-axis distance, dice, ground
// and water, the terrain ray, hits and area damage, knock-back, and the smoke, dust, explosion and
// shock-wave objects.
#include "world/objeffect.h"

#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/damage.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "hero/controller.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/digits.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "render/weather.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "shell/settings.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objtype.h"

// Works out what a hit, a blast or a landing does to objects, and creates the sprites, emitters,
// glows and rings that show it. A hit runs through obj_ApplyHit, which rolls dice, weighs the
// result by damage type, lowers the hit points and hands a target left with none to Kill.
// obj_DamageArea walks the live list and sends the hero and creatures down that path, while
// draggable items get their event and destructible objects are marked removed. Effect makers take
// a record from obj_Create, fill it in and leave later changes to a behave callback paced by
// gFrameStep. Creation can fail, so they test for null and show less.
const u32 gBloodColours[BLOOD_COLOURS] = {
    0,
    0 | 128 << 8 | 0 << 16 | 5u << 24,
    128 | 128 << 8 | 0 << 16 | 5u << 24,
    128 | 0 << 8 | 128 << 16 | 5u << 24,
    64 | 128 << 8 | 0 << 16 | 5u << 24,
    48 | 0 << 8 | 24 << 16 | 5u << 24,
    128 | 128 << 8 | 128 << 16 | 2u << 24,
    32 | 32 << 8 | 128 << 16 | 5u << 24,
    32 | 128 << 8 | 128 << 16 | 5u << 24,
};

// Sound, the hero's reaction, experience and item spawning are called through this table. Callers
// here test the pointer first, so a null entry switches that effect off without touching the
// damage sums.
EffectCalls gEffectCalls = {
    .playSound = snd_PlaySound,
    .takeHit = hero_TakeHit,
    .addExperience = hero_AddExperience,
    .spawn = obj_Spawn,
};

// These three are values of the two-bit field ofa_LIGHTMODE, not independent flags. The field has
// to be cleared before one is or-ed in: 0x20 on top of 0x40 gives 0x60, which is another mode.
constexpr u32 LIGHT_TIMES_COLOUR = 0x40;
constexpr u32 OWN_COLOUR = 0x20;
constexpr u32 SHOCKWAVE_COLOUR = 0x60;
constexpr u32 MANY_PARTS = 0x800;          // one part of a many-part creature per area hit
constexpr u32 DESTRUCTIBLE = 0x20000000;   // removed by area damage
constexpr u32 NOT_TARGETABLE = 0x80000000;
// The top seven bits of a hit's flags name immunities; InArea skips an object whose flagsC shares
// one of them.
constexpr u32 IMMUNITY_BITS = 0xFE000000;
constexpr u32 HIT_KNOCKBACK = 0x1;
constexpr u32 HIT_PIERCING = 0x2;   // ignores armour and glancing hits
constexpr u32 HERO_ATTACK = 0x1000;
constexpr i32 NO_WATER_BYTE = -128;
constexpr u32 DECAL_FLAT_GROWING = 32;
constexpr u8 PROTECTION_SORCERY = 3;
constexpr u8 PROTECTION_ANTIDOTE = 2;
constexpr u8 PROTECTION_DEXTERITY = 8;

// --- distance, dice, ground -----------------------------------------------------------------

int obj_GetDistance(const i32 a[3], const i32 b[3])
{
    // The differences are taken in 64 bits because two far-apart 32-bit coordinates can overflow
    // an int.
    i64 d[3] = { mth_Abs64((i64)a[0] - b[0]), mth_Abs64((i64)a[1] - b[1]), mth_Abs64((i64)a[2] - b[2]) };
    int big = d[0] >= d[1] && d[0] >= d[2] ? 0 : d[1] >= d[2] ? 1 : 2;
    i64 o = d[0] + d[1] + d[2] - d[big];
    i64 s = o >> 2;
    // Avoids a square root: 15/16 of the largest axis plus 3/8 of the sum of the other two.
    // Offsets of 3000, 4000 and 0 give 4000 - 250 + 750 + 375 = 4875, where the exact length is
    // 5000.
    return (int)(d[big] - (d[big] >> 4) + s + (s >> 1));
}

// Unpacks a dice word: bits 0-7 hold the number of dice, 8-15 the sides, 16-17 the mode and the
// rest a bonus. 0x00080602 is two six-sided dice in mode 0 with bonus 2, so 4 to 14. Mode 1
// divides by bonus + 1 and gives at least 1; mode 3 leaves the bonus out.
static int Roll(u32 dice, int extraDice)
{
    u32 mode = (dice >> 16) & 3;
    // Mode 2 is a fixed amount in the low 16 bits; extraDice has no effect on it.
    if (mode == 2) return (int)(dice & 0xFFFF);
    int n = (int)(dice & 0xFF) + extraDice;
    int sides = (int)((dice >> 8) & 0xFF);
    u32 bonus = dice >> 18;
    // Starting at n gives each die its lowest face, as the loop adds only 0 to sides - 1 per die.
    int r = n;
    for (int i = 0; i < n; i++) r += (mth_Rand() * sides) >> 15;
    if (mode == 0) return r + (int)bonus;
    if (mode == 1) {
        int q = (int)((u32)r / (bonus + 1));
        return q < 1 ? 1 : q;
    }
    return r;
}

int obj_RollDice(u32 dice, int extraDice) { return Roll(dice, extraDice); }

// Returns the water height; the ground height goes out through groundOut, which may be null.
int obj_GetGroundAndWater(const i32 pos[3], i32* groundOut)
{
    if (groundOut) *groundOut = obj_GetGroundHeight(pos);
    return obj_GetWaterHeight(pos[0], pos[2]);
}

// The cell's second word under p, or -1 outside the grid.
static i64 CellWordIndex(const i32 p[3])
{
    // Cells are 2048 units wide and the grid starts at 1024, hence the offset. With 64 columns, x
    // = 5000 and z = 3000 become 3976 and 1976, so column 1, row 0 and index 2. The index is that
    // of the first of the cell's two words; obj_TraceTerrain adds 1 to reach the second.
    i64 x = (i64)p[0] - 1024, z = (i64)p[2] - 1024;
    if (!gTerrainGrid || x < 0 || z < 0 || x >= (i64)gMapColumns * 2048 || z >= (i64)gMapRows * 2048) return -1;
    return ((z >> 11) * gMapColumns + (x >> 11)) * 2;
}

static bool CellHasWater(u32 word)
{
    // The upper ten bits hold a mesh number counted from 1, so 0 means no mesh and the table is
    // read at mesh - 1.
    u32 mesh = word >> 22;
    return mesh != 0 && mesh <= CELL_MESH_TABLE_SIZE && gCellMeshes[mesh - 1] &&
           gCellMeshes[mesh - 1]->waterLevel != NO_WATER_BYTE;
}

// Walks from b towards a and returns 0 when the way is clear, the depth below the ground where it
// is blocked, or -1 at water. Flag 1 uses the special height of marked cells, flag 2 lets water
// stop the ray. On a hit, out is the sample moved one step back towards b; on a clear run it is a.
int obj_TraceTerrain(const i32 a[3], const i32 b[3], u32 flags, i32 out[3])
{
    i32 d = obj_GetDistance(a, b);
    i32 step[3] = {}, p[3] = {};
    // Equal points give d = 0; this test keeps the division away from zero, and the loop below
    // then does not run.
    if (d >= 1) {
        for (int k = 0; k < 3; k++) {
            step[k] = (i32)(((i64)a[k] - b[k]) * 1638 / d);
            p[k] = b[k];
        }
    }
    // The samples lie about 1638 units apart, beginning at b. A distance of 4000 gives three, at d
    // = 4000, 2362 and 724; a itself need not be sampled, and terrain narrower than a step can be
    // missed.
    for (; d > 0; d -= 1638) {
        i64 c = CellWordIndex(p);
        // Samples outside the grid count as open and the walk goes on, so a ray may start off the
        // map and still meet terrain.
        if (c >= 0) {
            u32 word = gTerrainGrid[c + 1];
            i32 h = (flags & 1) && (word & CELL_SPECIAL) ? col_GetSpecialHeight(0, (u32)c)
                                                         : obj_GetTerrainHeight(p[0], p[2], 1);
            i32 result = 0;
            if ((i64)h - p[1] > 0)
                result = (i32)((i64)h - p[1]);
            else if ((flags & 2) && CellHasWater(word))
                result = -1;
            if (result) {
                if (out)
                    for (int k = 0; k < 3; k++) out[k] = p[k] - step[k];
                return result;
            }
        }
        for (int k = 0; k < 3; k++) p[k] += step[k];
    }
    if (out)
        for (int k = 0; k < 3; k++) out[k] = a[k];
    return 0;
}

// --- hits -----------------------------------------------------------------------------------

static bool IsHeroPart(const GameObject* obj)
{
    return obj && (obj == gHeroObject || obj == gHeroBody || obj == gHeroHead);
}

static int SizeClass(const GameObject* obj)
{
    // The upper half of the size word is used as a height in this file, so the shift by 22 makes
    // classes of 64 height units: 100 is class 1, and 128 or more is class 2.
    u32 c = obj_GetSize(obj) >> 22;
    return c > 2 ? 2 : (int)c;
}

static u8 Protection()
{
    // The top bit is masked off and an index beyond the table becomes 0, so the result can index
    // gProtectionTable directly.
    u8 p = gHeroGear.protection & 0x7F;
    return p < PROTECTION_ITEMS ? p : 0;
}

// A kill by the hero is worth a third less per level he stands above the creature, a third more per level below.
static int Experience(const CreatureRule* rule)
{
    int e = rule->experience;
    int d = (gHeroStats ? gHeroStats->level : 0) - rule->level;
    // With 90 points, a hero one level above earns 60 and one two levels below earns 150. Four
    // levels above would give -30, which the next line turns into 0.
    e += -(d * e) / 3;
    if (d > 0 && e < 0) e = 0;
    return e;
}

// A negative sound index plays nothing, so callers can pass a lookup result or a creature's sound
// number unchecked.
static void PlayAt(const GameObject* obj, int sound, i16 pitch)
{
    if (sound >= 0 && gEffectCalls.playSound) gEffectCalls.playSound(sound, pitch, -1, -1, sndf_3D, obj->pos, nullptr);
}

static void PlayWeaponSound(const GameObject* target)
{
    // Weapon values without a case keep the arrow sound. Weapons 1 and 2 share a sample and differ
    // by pitch alone.
    const char* name = "ARROWHIT";
    i16 pitch = 4096;
    switch (gHeroGear.weapon) {
    case 1: name = "SWORDHIT", pitch = 5120; break;
    case 2: name = "SWORDHIT"; break;
    case 3:
    case 4: name = "HAMMERHIT"; break;
    case 5: name = "AXEHIT"; break;
    default: break;
    }
    PlayAt(target, snd_FindSound(name), pitch);
}

static void SetSpriteAnim(GameObject* obj, const char* setName, const char* animName)
{
    int set = anm_FindSet(setName);
    obj->visual.sprite.anim.set = (i8)set;
    // A missing set stores -1 for the animation too, so no name is looked up in a set that does
    // not exist.
    obj->visual.sprite.anim.anim = (i8)(set >= 0 ? anm_FindAnim(set, animName) : -1);
}

static const AnimSetInfo* SetInfo(const GameObject* obj)
{
    int set = obj->visual.sprite.anim.set;
    // The visual is a union, so the set number means something for sprites only; the kind test
    // rejects a value read from another kind's data. Callers must handle the null result.
    if (obj->kind != okd_SPRITE || !gAnimSetInfo || set < 0 || (u32)set >= gAnimSetCount) return nullptr;
    return &gAnimSetInfo[set];
}

static void CriticalSparks(const GameObject* target)
{
    const GameObject* hero = gHeroObject ? gHeroObject : target;
    i8 colour = target->bloodColour;
    // A negative blood colour means the target does not bleed; the sparks and the red flash still
    // follow.
    if (colour >= 0) {
        i32 at[3] = { target->pos[0], target->pos[1] + (i32)(obj_GetSize(target) >> 16), target->pos[2] };
        fx_CreateBlood(at, hero->yaw, 12000, 160, 8, gBloodColours[colour < BLOOD_COLOURS ? colour : 0]);
    }
    const SinCos& sc = ang_SinCos(hero->yaw);
    // Heading 0 points along negative z, so forward is (sin, -cos). The sparks start 1536 units in
    // front of the hero and 2048 up.
    i32 at[3] = { hero->pos[0] + sc.sin * 1536 / 4096, hero->pos[1] + 2048, hero->pos[2] - sc.cos * 1536 / 4096 };
    for (int i = 0; i < 16; i++) {
        Particle* p = prt_Create(1);
        if (!p) break;
        for (int k = 0; k < 3; k++) p->pos[k] = at[k];
        p->life = (i16)(5000 + mth_Rand() / 2);
        p->size = (i16)(256 + mth_Rand() / 128);
        i32 s = mth_Rand() >> 8;
        // A full turn is 4096, so the random 0 to 2047 minus 1023 spreads the sparks over the half
        // circle ahead of the hero.
        const SinCos& d = ang_SinCos((mth_Rand() >> 4) + hero->yaw - 1023);
        p->vx = (i16)(d.sin * s / 4096);
        p->vz = (i16)(-d.cos * s / 4096);
        p->vy = (i16)(mth_Rand() / 128 - 63);
        u8 grey = (u8)(65 + (mth_Rand() >> 9));
        p->colour[0] = p->colour[1] = p->colour[2] = grey;
        p->sprite = gDustStarSprite;
    }
    gWeather.redFlash = 4096;
}

static void DropItem(GameObject* target, const CreatureRule* rule)
{
    // The roll is 0 to 99: a dropChance of 25 passes for 0 to 24, and 0 never drops anything.
    if (((mth_Rand() * 100) >> 15) >= rule->dropChance) return;
    // A name may fill all 32 bytes without a terminator, so the buffer has one more byte for it.
    // One of three names is drawn, and an empty one drops nothing, which lowers the real chance.
    char key[33];
    std::memcpy(key, rule->dropItems[(mth_Rand() * 3) >> 15], 32);
    key[32] = 0;
    if (!key[0] || !gEffectCalls.spawn) return;
    const u16 rot[3] = { (u16)-target->yaw, (u16)(target->pitch + 1024), target->roll };
    GameObject* item = gEffectCalls.spawn(key, target->pos, rot);
    if (!item) return;
    item->fallSpeed = 0;
    item->flagsA |= ofa_GRAVITY | ofa_BLINKEND;
    item->gravity = 250;
    item->range = 0;
    item->life = 9600;
}

// Shared end of every target that reaches zero hit points, the hero included. The hero's parts
// keep their behave callback, others lose it; only creatures are stripped of contacts, type and
// sound and pay experience.
static void Kill(GameObject* target, bool creature, const CreatureRule* rule)
{
    target->life = LIFE_ENDLESS;
    target->speed = 0;
    target->freezeTimer = 0;
    if (!IsHeroPart(target)) target->behave = nullptr;
    if (creature && target->kind == okd_SPRITE) {
        const AnimSetInfo* info = SetInfo(target);
        // The value 255 means the set has no such animation. The death animation is preferred,
        // then the hit animation with a fade, and last the current one with a fade.
        if (info && info->dieAnim != 255) {
            target->visual.sprite.anim.anim = (i8)info->dieAnim;
            target->flagsB |= ofb_SLOWFADE;
        } else if (info && info->hitAnim != 255) {
            target->flagsA |= ofa_DEAD;
            target->fade = 1024;
            target->visual.sprite.anim.anim = (i8)info->hitAnim;
        } else {
            target->flagsA |= ofa_DEAD;
            target->fade = 1024;
            target->visual.sprite.anim.timer = -16383;
        }
    }
    if (creature && rule) DropItem(target, rule);
    if (creature) {
        target->flagsA = (target->flagsA & ~(ofa_CONTACTS | ofa_TERRAIN)) | ofa_DEAD | ofa_WALKING;
        // Without type bits the body fails the mask test of InArea, so later area damage passes
        // over it.
        target->typeMask = 0;
        target->flagsB = ofb_IMMOVABLE;
        if (target->sound) snd_StopChannel(target->sound);
        target->sound = nullptr;
        // The class area is still intact although typeMask is cleared, so the creature's row can
        // be read for its death sound.
        const CreatureType* row = target->area.creature.creatureType;
        if (row) PlayAt(target, row->deadSound, 4096);
        if (rule && gEffectCalls.addExperience) gEffectCalls.addExperience(Experience(rule), 0);
    }
    // The callback runs last and finds the record already stripped. Neither Kill nor obj_ApplyHit
    // reads the target afterwards; keep it so, because the callback may change the record.
    if (target->onDeath) target->onDeath(target);
}

// Returns the hit points actually taken. A scale of 4096 means full strength, and a null attacker
// counts as the hero, which is how area damage gains his bonuses. It does not test blinkTimer or
// invulnerability; obj_DamageArea does that before calling.
int obj_ApplyHit(GameObject* target, GameObject* attacker, AttackRule* attack, int scale, u32 flags)
{
    if (!target) return 0;
    // The attack is looked up in order: the one passed in, the attacker's own, then for a creature
    // the melee attack of its size. With none of these the hit does nothing.
    if (!attack && attacker) attack = attacker->attack;
    if (!attack && attacker && (attacker->typeMask & otm_CREATURE)) attack = gMeleeAttacks[SizeClass(attacker)];
    if (!attack) return 0;

    bool creature = (target->typeMask & otm_CREATURE) != 0;
    const CreatureType* row = creature ? target->area.creature.creatureType : nullptr;
    const CreatureRule* rule = row ? row->rule : nullptr;
    static const u8 kFullDamage[8] = { 100, 100, 100, 100, 100, 100, 100, 100 };
    const u8* resist = kFullDamage;
    int c = 1;
    u8 protection = Protection();
    if (creature) {
        if (rule) resist = rule->resist;
        c = SizeClass(target);
    } else if (gProtectionTable[protection].resistance) {
        resist = gProtectionTable[protection].resistance;
    }
    // Only size class 2 takes the large dice. Targets that are not creatures keep c = 1 and so
    // take the small dice.
    u32 dice = c / 2 ? attack->diceLarge : attack->diceSmall;

    // Strength, intelligence and criticals belong to the hero's own hits only.
    bool heroHit = !IsHeroPart(target) && (!attacker || IsHeroPart(attacker) || (attacker->typeMask & HERO_ATTACK));
    int strength = gHeroStats ? gHeroStats->strength : 0;
    int intelligence = gHeroStats ? gHeroStats->intelligence : 0;
    int damage;
    bool critical = false;
    if (heroHit && attack->kind == 0) {
        // Every five points of strength add a die, and the full strength is added after scaling.
        // Strength 12 gives two extra dice and 12 points that a low scale does not reduce.
        damage = (int)((i64)Roll(dice, strength / 5) * scale / 4096) + strength;
        int n = (mth_Rand() * 100) >> 15;
        // The roll is 0 to 99, so 5 in 100 hits are critical, or 15 with the dexterity protection.
        // Rolls 97 to 99 glance off for 1 point unless that protection or a piercing hit rules it
        // out.
        if (n < (protection == PROTECTION_DEXTERITY ? 15 : 5))
            critical = true;
        else if (n >= 97 && protection != PROTECTION_DEXTERITY && !(flags & HIT_PIERCING))
            damage = 1;
    } else if (heroHit && attack->kind == 1) {
        damage = (int)((i64)Roll(dice, intelligence / 5) * scale / 4096) + intelligence;
        if (protection == PROTECTION_SORCERY) damage += damage / 5;
    } else {
        damage = (int)((i64)Roll(dice, 0) * scale / 4096);
    }
    if (critical) {
        CriticalSparks(target);
        damage += damage / 2;
    }

    // A critical or piercing hit goes through armour. Otherwise armour cancels types 0, 1 and 7
    // below, and the remaining types still do damage.
    bool blocked = !critical && (target->flagsA & ofa_ARMOUR) && !(flags & HIT_PIERCING);
    const u8 shares[8] = { attack->shares[0],
                           attack->shares[1],
                           attack->shares[2],
                           attack->shares[3],
                           attack->shares[4],
                           attack->shares[5],
                           0,
                           attack->share7 };
    i64 typed = 0;
    for (int t = 0; t < 8; t++) {
        if (t == 6 || (blocked && (t == 0 || t == 1 || t == 7))) continue;
        // Shares and resistances are both percentages, hence 10000, and a resistance of 100 lets
        // everything through. For 20 points split 50/50 with resistances 100 and 40, the terms are
        // 10 and 4, so 14. Each term is rounded down on its own.
        typed += (i64)resist[t] * shares[t] * damage / 10000;
    }
    if (blocked) target->flagsA |= ofa_BLOCKEDHIT;
    damage = (int)typed;

    bool hero = target == gHeroObject;
    if (hero && attack->kind == 5 && gHeroStats) {
        int threshold = protection == PROTECTION_ANTIDOTE ? 12 : 25;
        if (((mth_Rand() * 100) >> 15) < threshold) {
            // Adds twice the damage or a fifth of the maximum hit points, whichever is more: 8
            // damage against a maximum of 100 adds 20. The sum is held at 32767 to fit the 16-bit
            // field.
            int more = 2 * damage > gHeroStats->maxHitPoints / 5 ? 2 * damage : gHeroStats->maxHitPoints / 5;
            int poison = gHeroStats->poison + more;
            gHeroStats->poison = (i16)(poison > 32767 ? 32767 : poison);
        }
    }

    // The number on screen is the full damage, the return value only what the target had left: 30
    // points against 12 show 30 and return 12.
    int shown = damage;
    int now = (int)target->hitPoints - damage;
    if (now < 0) {
        damage = target->hitPoints;
        now = 0;
    }
    target->hitPoints = (u16)now;
    // Poison may not exceed the remaining hit points, so this must follow the subtraction.
    if (hero && gHeroStats && gHeroStats->poison > now) gHeroStats->poison = (i16)now;
    target->hitFlash = 64;
    dig_AddNumber(target, shown, 0);

    if (creature && !blocked) {
        if (row && mth_Rand() < 15000) PlayAt(target, row->hitSound, 4096);
        PlayWeaponSound(target);
    }

    if (now > 0) {
        if (target->kind == okd_SPRITE) {
            target->speed = 0;
            target->freezeTimer = 0;
            target->flagsA |= ofa_WALKING;
            const AnimSetInfo* info = SetInfo(target);
            if (info && info->hitAnim != 255) target->visual.sprite.anim.anim = (i8)info->hitAnim;
            // While blinkTimer runs, InArea rejects the object, so a following blast cannot hit it
            // at once.
            target->blinkTimer = 192;
        } else if (target->kind == okd_ANIMATED) {
            target->blinkTimer = 192;
        }
        return damage;
    }
    Kill(target, creature, rule);
    return damage;
}

// Area damage reaches the hero only where his own hit rules let a hit through.
static bool HeroTakesHits(const GameObject* hero)
{
    bool insect = gRegionNumber == 4 && gMapNumber == 10;
    return !insect && !gCheatMode && !gHeroInvulnerable && hero->blinkTimer == 0;
}

// Tests an upright cylinder, not a sphere: the flat distance against both radii added, then the
// height difference against height plus radius. An object of radius 200 is reached by a blast of
// 500 up to 700 units away. Objects without radius or height are left out.
static bool InArea(const GameObject* o, const i32 centre[3], int radius, u32 mask, u32 immunity)
{
    if (o->blinkTimer != 0 || o->radius == 0 || o->height == 0) return false;
    if ((o->typeMask & NOT_TARGETABLE) || !(o->typeMask & mask)) return false;
    if (!(o->flagsA & ofa_ACTIVE) || (o->flagsA & (ofa_HIDDEN | ofa_REMOVED))) return false;
    if (o->flagsC & immunity) return false;
    if (obj_FlatDistance(o->pos, centre) > (i32)o->radius + radius) return false;
    return mth_Abs64((i64)centre[1] - o->pos[1]) <= (i64)o->height + radius;
}

// Returns the sum of the damage taken by the hero and creatures. The branches exclude each other,
// so an object with several type bits is handled by the first that fits.
int obj_DamageArea(const i32 centre[3], int radius, AttackRule* attack, u32 mask, int scale, u32 flags)
{
    u32 immunity = flags & IMMUNITY_BITS;
    u32 partsHit = 0;
    int total = 0;
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (!o->kind || !InArea(o, centre, radius, mask, immunity)) continue;
        if (o->typeMask & otm_HERO) {
            if (!HeroTakesHits(o)) continue;
            total += obj_ApplyHit(o, nullptr, attack, scale, flags);
            if (gEffectCalls.takeHit) gEffectCalls.takeHit(nullptr);
        } else if (o->typeMask & otm_ITEM) {
            // The area is a union, so the draggable bit must be tested before the crate fields are
            // read.
            if ((o->typeMask & otm_DRAGGABLE) && o->area.crate.pushVector[0] == 0 && o->objectType &&
                o->objectType->event)
                o->objectType->event(o);
        } else if (o->typeMask & otm_CREATURE) {
            u32 part = o->typeMask & MANY_PARTS;
            // All parts share a single bit, so one call hits at most one such object, whichever
            // comes first in the live list.
            if (part & partsHit) continue;
            partsHit |= part;
            if (flags & HIT_KNOCKBACK) obj_KnockBack(o, nullptr, centre, 1024);
            if ((flags & HIT_PIERCING) || !(o->flagsA & ofa_ARMOUR))
                total += obj_ApplyHit(o, nullptr, attack, scale, flags);
        } else if (o->typeMask & DESTRUCTIBLE) {
            o->flagsA |= ofa_REMOVED;
        }
    }
    return total;
}

// --- knock-back and effect objects ----------------------------------------------------------

static void SetLightMode(GameObject* o, u32 mode) { o->flagsA = (o->flagsA & ~ofa_LIGHTMODE) | mode; }

// Turns the object towards the source of the hit and gives it a negative speed, which drives it
// backwards, away from the source. hitPos comes before the attacker's position; without a point,
// the attacker's heading turned by half a circle is used. Blood and smoke follow even for an
// object that cannot be moved.
void obj_KnockBack(GameObject* obj, GameObject* attacker, const i32 hitPos[3], int force)
{
    if (!obj) return;
    if (!(obj->flagsB & ofb_IMMOVABLE) || (attacker && (attacker->typeMask & MANY_PARTS))) {
        const i32* from = hitPos;
        if (!from && attacker && (attacker->flagsB & ofb_PUSHPOINT)) from = attacker->pos;
        if (from)
            obj->yaw =
                (u16)((mth_Atan2((i32)((i64)obj->pos[2] - from[2]), (i32)((i64)obj->pos[0] - from[0])) - 1024) & 4095);
        else if (attacker)
            obj->yaw = (u16)((attacker->yaw + 2048) & 4095);
        if (force) {
            // A force of 1024 adds 128 to the freeze time and sets the speed to -1024. Freeze time
            // from earlier pushes is kept; force 0 only turns the object.
            obj->freezeTimer = (u16)(obj->freezeTimer + force / 8);
            obj->speed = (i16)-force;
        }
    }
    i8 row = obj->bloodColour;
    if (row < 0) return;
    // A row packs red, green, blue and a blend value from the lowest byte up. Too high a number
    // uses row 0, whose zero selects the dark red set below.
    u32 colour = gBloodColours[row < BLOOD_COLOURS ? row : 0];
    i32 p[3] = { obj->pos[0], obj->pos[1] + (i32)(obj_GetSize(obj) >> 16), obj->pos[2] };
    // Gore 1 shows blood in about 31 of 100 hits (10240 of 32768), gore 2 in about 69 and with a
    // larger count; other settings show none.
    if (gGore == 1 && mth_Rand() < 10240)
        fx_CreateBlood(p, (u16)(obj->yaw + 2048), 12000, 160, 3, colour);
    else if (gGore == 2 && mth_Rand() < 22528)
        fx_CreateBlood(p, (u16)(obj->yaw + 2048), 12000, 160, 8, colour);
    for (int i = 0; i < 3; i++) {
        GameObject* s = obj_Create(okd_SPRITE | obj_SPARE);
        if (!s) break;
        s->flagsA = (s->flagsA & ~(ofa_GROUND | ofa_TERRAIN)) | ofa_ROLL | ofa_SEMI;
        SetLightMode(s, LIGHT_TIMES_COLOUR);
        if (colour) {
            s->colour[0] = (u8)colour, s->colour[1] = (u8)(colour >> 8), s->colour[2] = (u8)(colour >> 16);
            // Only the low two bits are kept as the sprite's blend: 5 becomes 1, and 2 stays 2.
            s->blend = (u8)((colour >> 24) & 3);
        } else {
            s->colour[0] = 128, s->colour[1] = s->colour[2] = 0;
            s->blend = 1;
        }
        s->scale[0] = s->scale[1] = (u16)(64 + (mth_Rand() >> 9));
        for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = p[k];
        s->roll = (u16)(mth_Rand() & 4095);
        SetSpriteAnim(s, "SMOKE", "SMOKE");
        s->range = 0;
        s->visual.sprite.anim.speed = (i16)(32 + (mth_Rand() >> 11));
        s->yaw = (u16)((obj->yaw + 1920 + (mth_Rand() >> 8)) & 4095);
        s->pitch = (u16)((obj->pitch + 1024 + (mth_Rand() >> 4)) & 4095);
        s->speed = (i16)(32 + ((mth_Rand() * 96) >> 15));
        s->fallSpeed = (i16)(32 + ((mth_Rand() * 96) >> 15));
    }
}

// Puffs start dark and brighten while they rise.
static void SmokeBehave(GameObject* o)
{
    // A frame step of 4096 adds 8, so nine such updates take black to 72, where the callback
    // removes itself. Green and blue are copied from red, so any starting tint turns grey.
    int red = o->colour[0] + ((gFrameStep * 8) >> 12);
    if (red >= 72) {
        red = 72;
        o->behave = nullptr;
    }
    o->colour[0] = o->colour[1] = o->colour[2] = (u8)red;
}

// Sets both positions alike, so a new object does not seem to have travelled from wherever its
// record stood before.
static void PlaceAt(GameObject* o, const i32 pos[3], i32 dy)
{
    o->pos[0] = o->prevPos[0] = pos[0];
    o->pos[1] = o->prevPos[1] = pos[1] + dy;
    o->pos[2] = o->prevPos[2] = pos[2];
}

// Serves both a sprite's own flags and the flags an emitter gives its children. It removes
// gravity, so a caller that wants falling smoke must add it afterwards, as obj_SpawnDustPuffs
// does.
static u32 SmokeFlags(u32 flagsA)
{
    return (flagsA & ~(ofa_GRAVITY | ofa_GROUND | ofa_TERRAIN | ofa_LIGHTMODE)) | ofa_CUTSCENE | ofa_ROLL | ofa_SEMI |
           LIGHT_TIMES_COLOUR;
}

GameObject* obj_CreateSmokePuff(const i32 pos[3], u16 scaleX, u16 scaleY)
{
    GameObject* o = obj_Create(okd_SPRITE | obj_SPARE);
    if (!o) return nullptr;
    o->colour[0] = o->colour[1] = o->colour[2] = 0;
    o->blend = 2;
    o->behave = SmokeBehave;
    o->range = 0;
    PlaceAt(o, pos, 0);
    o->flagsA = SmokeFlags(o->flagsA);
    SetSpriteAnim(o, "SMOKE", "SMOKE");
    o->visual.sprite.anim.speed = 24;
    // Positive fallSpeed falls, so a negative one makes the puff rise.
    o->fallSpeed = -160;
    o->roll = (u16)(mth_Rand() & 4095);
    o->scale[0] = scaleX;
    o->scale[1] = scaleY;
    return o;
}

GameObject* obj_CreateSmokeEmitter(const i32 pos[3], u16 frames, u16 size, u16 sizeRange)
{
    GameObject* o = obj_Create(okd_EMITTER | obj_SPARE);
    if (!o) return nullptr;
    o->colour[0] = o->colour[1] = o->colour[2] = 0;
    o->blend = 2;
    o->flagsA = (o->flagsA & ~(ofa_GRAVITY | ofa_GROUND | ofa_TERRAIN)) | ofa_CUTSCENE;
    o->typeMask |= otm_NOCONTACT;
    o->behave = SmokeBehave;
    o->range = 19968;
    PlaceAt(o, pos, 0);
    SpriteEmitter* e = o->visual.emitter;
    e->childFlagsA = SmokeFlags(e->childFlagsA);
    e->childFlagsB |= ofb_SLOWFADE;
    // These two bits are otm_NOCONTACT and otm_SPARE.
    e->childType |= 0xC0000000;
    int set = anm_FindSet("SMOKE");
    e->spriteSet = (u8)set;
    e->anim = (u8)(set >= 0 ? anm_FindAnim(set, "SMOKE") : -1);
    // Counts updates in view, not ticks; LIFE_ENDLESS keeps the emitter going.
    e->framesLeft = frames;
    e->interval = 64;
    e->headingBase = 0, e->headingRange = 4095;
    e->speedBase = 0, e->speedRange = 32;
    e->pitchBase = 1024, e->pitchRange = 0;
    e->fallBase = 128, e->fallRange = 128;
    e->scaleBase = size, e->scaleRange = (i16)sizeRange;
    e->rollBase = 0, e->rollRange = 4095;
    e->childLife = LIFE_ENDLESS;
    return o;
}

static void WaterSpray(const i32 pos[3], i32 water, int size)
{
    // Spray needs a water preset with this bit set. The preset's first four bytes supply the
    // colour and blend of the ripple and the drops.
    if (!gWaterPreset || !(gWaterPreset->params[6] & 0x2)) return;
    const u8* c = gWaterPreset->params;
    const i32 at[3] = { pos[0], water, pos[2] };
    u16 heading = (u16)mth_Rand();
    u16 half = (u16)(307 + mth_Rand() / 64);
    Decal* d = dcl_Create(at, ren_FindTextureRect("FX_WATER_RIPPLE"), heading, half, half, DECAL_FLAT_GROWING);
    if (d) {
        d->life = 1280;
        for (int k = 0; k < 3; k++) d->colour[k] = c[k];
        d->blend = c[3];
    }
    // One drop for every 16 units of size: 256 gives 16, and less than 16 gives the ripple alone.
    // A failed drop is skipped and the rest are still tried.
    for (int i = 0; i < size / 16; i++) {
        i32 g[3] = { pos[0] + (mth_Rand() - 16384) / 32, water, 0 };
        g[2] = pos[2] + (mth_Rand() - 16384) / 32;
        u16 gsize = (u16)(100 + (mth_Rand() & 15));
        u16 gravity = (u16)(20 + (mth_Rand() & 7));
        Glow* glow = glw_Create(g, gsize, gravity, 1);
        if (!glow) continue;
        glow->velocity[0] = (i16)((mth_Rand() & 127) - 64);
        glow->velocity[1] = (i16)((mth_Rand() & 255) + 128);
        glow->velocity[2] = (i16)((mth_Rand() & 127) - 64);
        glow->life = (i16)(256 + (mth_Rand() & 1023));
        glow->lifeRate = (i16)(32 + (mth_Rand() & 127));
        for (int k = 0; k < 3; k++) glow->colour[k] = c[k];
        glow->blend = c[3];
    }
}

// Returns the last puff made. Null is also the normal answer over water, where spray replaces the
// dust, and at 1024 units or more from the ground, where nothing appears.
GameObject* obj_SpawnDustPuffs(const i32 pos[3], int count, int size, int speed, int animSpeed)
{
    i32 ground;
    i32 water = obj_GetGroundAndWater(pos, &ground);
    if (ground < water) {
        WaterSpray(pos, water, size);
        return nullptr;
    }
    if (mth_Abs64((i64)pos[1] - ground) >= 1024) return nullptr;
    GameObject* last = nullptr;
    for (int i = 0; i < count; i++) {
        GameObject* o = obj_Create(okd_SPRITE | obj_SPARE);
        if (!o) break;
        o->flagsA = SmokeFlags(o->flagsA) | ofa_GRAVITY;
        o->typeMask |= otm_NOCONTACT;
        o->colour[0] = 64, o->colour[1] = 56, o->colour[2] = 48;
        const i32 at[3] = { pos[0], ground + 102, pos[2] };
        PlaceAt(o, at, 0);
        SetSpriteAnim(o, "SMOKE", "SMOKE");
        int a = animSpeed + animSpeed / 2;
        // The speed is raised by half and kept at 8 or more: 20 becomes 30, while 4 becomes 6 and
        // then 8.
        o->visual.sprite.anim.speed = (i16)(a > 8 ? a : 8);
        o->scale[0] = o->scale[1] = (u16)size;
        o->roll = (u16)(mth_Rand() & 4095);
        o->life = 1440;
        o->yaw = (u16)(mth_Rand() & 4095);
        o->gravity = 128;
        // Adds up to speed - 1 at random; the test for a positive speed prevents a remainder by
        // zero.
        o->speed = (i16)(speed + (speed > 0 ? mth_Rand() % speed : 0));
        last = o;
    }
    return last;
}

static void ExplosionSprite(GameObject* o, u32 cutScene, const i32 pos[3], i32 dy)
{
    o->flagsA = (o->flagsA & ~(ofa_GROUND | ofa_TERRAIN | ofa_LIGHTMODE)) | cutScene | ofa_ROLL | ofa_SEMI | OWN_COLOUR;
    o->colour[0] = o->colour[1] = o->colour[2] = 32;
    o->blend = 1;
    PlaceAt(o, pos, dy);
    SetSpriteAnim(o, "EXPLOSIONS", "EXPLO");
    o->range = 0;
}

// Hurls an emitter upwards to leave a trail of explosion sprites. The strongly negative fallSpeed
// lifts it and gravity pulls it back; as framesLeft is endless, its own life of 256 to 383 limits
// the trail.
static void ThrowEmitter(const i32 pos[3], u32 cutScene)
{
    GameObject* o = obj_Create(okd_EMITTER | obj_SPARE);
    if (!o) return;
    o->flagsA =
        (o->flagsA & ~(ofa_CONTACTS | ofa_TERRAIN | ofa_LIGHTMODE)) | cutScene | ofa_GROUND | ofa_GRAVITY | OWN_COLOUR;
    o->flagsB |= ofb_SLOWFADE;
    o->colour[0] = o->colour[1] = o->colour[2] = 32;
    o->blend = 1;
    PlaceAt(o, pos, 0);
    o->fade = 0;
    o->range = 0;
    o->life = (u16)(256 + (mth_Rand() & 127));
    o->yaw = (u16)(mth_Rand() & 4095);
    o->speed = (i16)(160 + (mth_Rand() & 127));
    o->fallSpeed = (i16)(-11200 - (mth_Rand() & 4095));
    o->gravity = (i16)(512 + (mth_Rand() & 511));
    SpriteEmitter* e = o->visual.emitter;
    int set = anm_FindSet("EXPLOSIONS");
    e->spriteSet = (u8)set;
    e->anim = (u8)(set >= 0 ? anm_FindAnim(set, "EXPLO") : -1);
    e->childFlagsA = (e->childFlagsA & ~(ofa_TERRAIN | ofa_LIGHTMODE)) | ofa_ROLL | ofa_SEMI | OWN_COLOUR;
    e->childFlagsB |= ofb_SLOWFADE;
    e->framesLeft = LIFE_ENDLESS;
    e->interval = 0;
    e->scaleBase = 107, e->scaleRange = 0;
    e->rollBase = 0, e->rollRange = 4096;
    e->animSpeedBase = 32, e->animSpeedRange = 16;
    e->childLife = LIFE_ENDLESS;
}

GameObject* obj_SpawnExplosion(const i32 pos[3], int fireballs, int emitters)
{
    u32 c = (gGameMode & (mode_SEQUENCE | mode_CONVERSATION)) ? ofa_CUTSCENE : 0;
    fx_CreatePulseGlow(pos, 1024, 0x808080, 144);
    // Requested without obj_SPARE, so it may draw on the reserve that the smaller pieces must
    // leave alone. If it fails, fireballs and thrown emitters are skipped, but glows and flash
    // still appear, and the caller gets null.
    GameObject* main = obj_Create(okd_SPRITE);
    if (main) {
        ExplosionSprite(main, c, pos, 2048);
        main->pitch = (u16)(mth_Rand() & 2047);
        main->roll = (u16)(mth_Rand() & 4095);
        main->scale[0] = main->scale[1] = 391;
        main->speed = 64;
        main->fallSpeed = 128;
        for (int i = 0; i < fireballs; i++) {
            GameObject* f = obj_Create(okd_SPRITE | obj_SPARE);
            if (!f) break;
            ExplosionSprite(f, c, pos, 1024);
            f->flagsB |= ofb_SLOWFADE;
            f->visual.sprite.anim.speed = 20;
            f->scale[0] = f->scale[1] = 153;
            f->yaw = (u16)(mth_Rand() & 4095);
            f->pitch = (u16)(mth_Rand() & 2047);
            f->roll = (u16)(mth_Rand() & 4095);
            f->speed = 128;
            f->fallSpeed = 128;
        }
        for (int i = 0; i < emitters; i++) ThrowEmitter(pos, c);
    }
    // Eight sparks per emitter: four emitters give 32, none gives none.
    for (int i = 0; i < emitters * 8; i++) {
        u16 size = (u16)(64 + (mth_Rand() & 63));
        u16 gravity = (u16)(16 + (mth_Rand() & 15));
        Glow* g = glw_Create(pos, size, gravity, 0);
        if (!g) break;
        g->velocity[0] = (i16)((mth_Rand() & 511) - 256);
        g->velocity[1] = (i16)((mth_Rand() & 511) + 400);
        g->velocity[2] = (i16)((mth_Rand() & 511) - 256);
        g->life = (i16)(512 + (mth_Rand() & 1023));
        g->colour[0] = 255, g->colour[1] = 128, g->colour[2] = 0;
        g->blend = 1;
        g->lifeRate = (i16)(32 + (mth_Rand() & 63));
    }
    if (fireballs > 2) wth_SetFlash(3072);
    return main;
}

// The ring grows fast and slows and dims as its life runs out.
static void ShockWaveBehave(GameObject* o)
{
    // Growth follows the remaining life: at 150 the scale gains 112 per frame step of 4096, at 40
    // only 30. The brightness stays at 191 until life falls below 85, then drops with it, to 90 at
    // life 40.
    i32 g = o->life * 75 / 100;
    i32 c = 3 * o->life < 255 ? 3 * o->life : 255;
    o->colour[0] = o->colour[1] = o->colour[2] = (u8)(3 * c / 4);
    o->scale[0] = (u16)(o->scale[0] + ((gFrameStep * g) >> 12));
    o->scale[1] = o->scale[2] = o->scale[0];
    o->yaw = (u16)(o->yaw + ((gFrameStep * 3 * g) >> 12));
}

GameObject* obj_CreateShockWave(const i32 pos[3])
{
    GameObject* o = obj_Create(okd_RIGID);
    if (!o) return nullptr;
    o->flagsA = (o->flagsA & ~(ofa_GROUND | ofa_TERRAIN | ofa_LIGHTMODE)) | SHOCKWAVE_COLOUR;
    if (gGameMode & mode_SEQUENCE) o->flagsA |= ofa_CUTSCENE;
    o->flagsB |= ofb_ENVMAP;
    o->colour[0] = o->colour[1] = o->colour[2] = 128;
    o->blend = 1;
    PlaceAt(o, pos, 512);
    o->pitch = (u16)-1024;
    o->roll = 0;
    o->visual.rigid.model = (i16)ren_FindModel("EXPLOWAVE");
    o->visual.rigid.envMap = anm_FindSprite("EXPLOWAVE");
    o->scale[0] = o->scale[1] = o->scale[2] = 32;
    o->life = 150;
    o->range = 0;
    o->behave = ShockWaveBehave;
    // creatureId shares its bytes with parent and objectType, so neither pointer may be read from
    // a shock wave.
    o->creatureId = 100;
    return o;
}

// A kind-9 ring keeps its sprite in its class area.
static Sprite* RingSprite(const GameObject* o)
{
    Sprite* s;
    // The class area has no sprite field, so the pointer is copied bytewise into raw and out
    // again; obj_CreateRingGlow must write it at the same place before the first draw.
    std::memcpy(&s, o->area.raw, sizeof s);
    return s;
}

static void RingGlowBehave(GameObject* o)
{
    i32 g = o->life * 75 / 100;
    i32 c = 3 * o->life < 255 ? 3 * o->life : 255;
    // Full, half and quarter brightness make an orange that dims once life is below 85.
    o->colour[0] = (u8)c, o->colour[1] = (u8)(c / 2), o->colour[2] = (u8)(c / 4);
    o->scale[0] = (u16)(o->scale[0] + ((gFrameStep * g) >> 12));
    o->yaw = (u16)(o->yaw + ((gFrameStep * 2 * g) >> 12));
    o->flagsB |= ofb_VISIBLE;
}

static void RingGlowDraw(GameObject* o)
{
    u32 word = o->colour[0] | o->colour[1] << 8 | o->colour[2] << 16 | (u32)o->blend << 24;
    // Halves all four bytes in one step; the mask clears the bit that slides into each byte from
    // the one above, so 255 becomes 127 whatever its neighbour holds.
    u32 half = (word >> 1) & 0x7F7F7F7F;
    const u16 angles[3] = { o->yaw, o->pitch, o->roll };
    // Both sizes follow the scale, 64 and 128 at the starting scale of 16, so the ring widens as
    // it grows.
    scrfx_DrawRing(o->pos, angles, RingSprite(o), 0, o->scale[0] * 4, o->scale[0] * 8, 0, half, half, 8, 0);
}

GameObject* obj_CreateRingGlow(const i32 pos[3], const u16 angles[4])
{
    GameObject* o = obj_Create(okd_EFFECT);
    if (!o) return nullptr;
    o->flagsA &= ~(ofa_GROUND | ofa_TERRAIN);
    PlaceAt(o, pos, 0);
    o->yaw = angles[0], o->pitch = angles[1], o->roll = angles[2], o->spareAngle = angles[3];
    o->scale[0] = 16;
    o->life = 130;
    o->behave = RingGlowBehave;
    o->draw = RingGlowDraw;
    o->range = 0;
    Sprite* s = anm_FindSprite("FX_SHOCKWAVE_01");
    std::memcpy(o->area.raw, &s, sizeof s);
    return o;
}
