// hero/experience.cpp — experience points shown and counted after a delay, the level-up trigger and
// what a level gives.
#include "hero/experience.h"

#include <climits>

#include "foundation/random.h"
#include "hero/hero.h"
#include "render/particle.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "ui/menu.h"
#include "world/object.h"

// Points wait before they count: hero_AddExperience parks them in the pending or bonus field of
// gHeroStats and starts a timer, and hero_UpdateExperience runs that timer down during play. A
// bonus first becomes pending with sparkles and waits a second time; pending points then join the
// total. Reaching the threshold just switches the game to the level-up mode, so the level itself
// changes in hero_GainLevels, which ends by deriving the maxima through hero_RefreshMaxima.
const i32 gExperienceTable[HERO_LEVELS] = {
    0,      10000,  22000,  35000,  51000,  69000,  90000,  115000, 143000,  175000,     215000,
    258000, 310000, 370000, 440000, 520000, 610000, 720000, 850000, 1000000, 1000000000,
};

constexpr u16 DISPLAY_TICKS = 480;
constexpr u32 PAUSE_SCREEN = 0x2;

static i32 SaturatingAdd(i32 a, i32 b)
{
    i64 s = (i64)a + b;
    return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : (i32)s;
}

// INT_MIN has no positive counterpart in 32 bits, so it maps to INT_MAX instead of overflowing.
static i32 Magnitude(int points) { return points == INT_MIN ? INT_MAX : points < 0 ? -points : points; }

// Entry n is the total at which level n is left: level 1 ends at 10000, and a level of 25 is read
// as 20 and gives 1000000000.
i32 hero_LevelThreshold(int level)
{
    // A level byte from a damaged save never reads past the table.
    if (level < 0) level = 0;
    if (level > HERO_TOP_LEVEL) level = HERO_TOP_LEVEL;
    return gExperienceTable[level];
}

void hero_AddExperience(int points, int minimum)
{
    HeroStats& s = *gHeroStats;
    i32 a = Magnitude(points);
    if (SaturatingAdd(a, s.experience) < minimum) a = minimum;
    if (points >= 0)
        s.pendingExperience = SaturatingAdd(s.pendingExperience, a);
    else
        s.bonusExperience = SaturatingAdd(s.bonusExperience, a);
    // A new award restarts the wait for points already parked as well.
    s.experienceTimer = DISPLAY_TICKS;
}

static void ShowBonus(const GameObject* hero, i32 bonus)
{
    // A bonus of 200 gives 21 sparkles; small ones are raised to 5 and large ones stop at 100.
    i32 count = bonus / 10 + 1;
    count = count < 5 ? 5 : count > 100 ? 100 : count;
    for (i32 i = 0; i < count && hero; i++) {
        Particle* p = prt_Create(1);
        if (!p) break;
        p->pos[0] = hero->pos[0] + mth_Rand() / 16 - 1024;
        p->pos[1] = hero->pos[1] + 4096;
        p->pos[2] = hero->pos[2] + mth_Rand() / 16 - 1024;
        p->life = 500;
        p->vx = p->vz = 0;
        p->vy = (i16)(-(mth_Rand() / 128));
        p->size = (i16)(6144 + (mth_Rand() & 16383));
        p->colour[0] = p->colour[1] = p->colour[2] = 128;
        p->sprite = gHeroSparkleSprite;
    }
}

void hero_UpdateExperience()
{
    HeroStats& s = *gHeroStats;
    if (gPauseWord || gGameMode != mode_PLAY || s.experienceTimer == 0 || gMenuSlide != 0) return;
    // A frame step of 4096 takes 16 ticks, so the 480 ticks last 30 such frames.
    i32 ticks = gFrameStep / 256;
    // The comparison comes first because the 16-bit unsigned timer would wrap below zero.
    s.experienceTimer = (u16)(s.experienceTimer > ticks ? s.experienceTimer - ticks : 0);
    if (s.experienceTimer > 0) return;
    if (s.bonusExperience > 0) {
        ShowBonus(gHeroObject, s.bonusExperience);
        s.experienceTimer = DISPLAY_TICKS;
        s.pendingExperience = SaturatingAdd(s.pendingExperience, s.bonusExperience);
        s.bonusExperience = 0;
        return;
    }
    s.experience = SaturatingAdd(s.experience, s.pendingExperience);
    s.pendingExperience = 0;
    if (s.level < HERO_TOP_LEVEL && s.experience >= hero_LevelThreshold(s.level)) {
        gGameMode = (gGameMode & ~mode_PLAY) | mode_LEVELUP | mode_MENU;
        // The pause word was tested as zero on entry, so the toggle sets the bit here.
        gPauseWord ^= PAUSE_SCREEN;
    }
}

static i8 Capped(int v) { return (i8)(v < 0 ? 0 : v > HERO_ATTRIBUTE_CAP ? HERO_ATTRIBUTE_CAP : v); }

void hero_RefreshMaxima()
{
    HeroStats& s = *gHeroStats;
    int level = s.level < 0 ? 0 : s.level > HERO_TOP_LEVEL ? HERO_TOP_LEVEL : s.level;
    // Level 1 with constitution 0 gives 0 + 6 + 4 = 10 hit points; level 20 with the capped 40
    // gives 324.
    s.maxHitPoints = (i16)(Capped(s.constitution) * 5 + level * 6 + 4);
    s.maxMana = (i16)(Capped(s.intelligence) * 10 + 5);
    s.hitPoints = s.maxHitPoints;
    s.mana = s.maxMana;
    if (gHeroObject) gHeroObject->hitPoints = (u16)s.maxHitPoints;
}

int hero_GainLevels()
{
    HeroStats& s = *gHeroStats;
    int gained = 0;
    // The top level's threshold is out of reach; a saturated total must not pass it either.
    while (s.level < HERO_TOP_LEVEL && s.experience >= hero_LevelThreshold(s.level)) {
        // A total of 36000 at level 1 passes 10000, 22000 and 35000 and ends at level 4. A
        // negative level goes straight to 1.
        s.level = (i8)(s.level < 0 ? 1 : s.level + 1);
        s.strength = (i8)(s.strength + 1);
        s.intelligence = (i8)(s.intelligence + 1);
        s.constitution = (i8)(s.constitution + 1);
        s.mystic = (i8)(s.mystic + 1);
        gained++;
    }
    s.strength = Capped(s.strength);
    s.intelligence = Capped(s.intelligence);
    s.constitution = Capped(s.constitution);
    s.mystic = Capped(s.mystic);
    hero_RefreshMaxima();
    return gained;
}

int hero_RaiseAttribute(int attribute, int mayTake)
{
    HeroStats& s = *gHeroStats;
    i8* slots[4] = { &s.strength, &s.intelligence, &s.constitution, &s.mystic };
    // The index is tested before the slot is read. The free points are counted by the caller;
    // nothing is subtracted here.
    if (attribute < 0 || attribute > 3 || mayTake <= 0 || *slots[attribute] >= HERO_ATTRIBUTE_CAP) return 0;
    *slots[attribute] = (i8)(*slots[attribute] + 1);
    hero_RefreshMaxima();
    s.poison = 0;
    s.poisonTimer = 0;
    return 1;
}
