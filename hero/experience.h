// hero/experience.h — experience, levels and attributes.
#pragma once

#include "foundation/types.h"

constexpr int HERO_LEVELS = 21;
constexpr int HERO_TOP_LEVEL = HERO_LEVELS - 1;
constexpr int HERO_ATTRIBUTE_CAP = 40;
constexpr int HERO_POINTS_PER_LEVEL = 2;

extern const i32 gExperienceTable[HERO_LEVELS];

// Negative points are a bonus shown with sparkles.
void hero_AddExperience(int points, int minimum);
void hero_UpdateExperience();

// The level-up screen's rules. The threshold of a level, also for a damaged level byte.
i32 hero_LevelThreshold(int level);
// Gains every level the total has reached, caps the attributes, refills; the levels gained
// (each gives HERO_POINTS_PER_LEVEL free points).
int hero_GainLevels();
// The maxima from the attributes and level, with hit points and mana refilled.
void hero_RefreshMaxima();
// Spends a free point on attribute 0 strength, 1 intelligence, 2 constitution, 3 mystic when it may
// still take one (mayTake > 0) and is below the cap; refills and clears the poison. 1 when raised.
int hero_RaiseAttribute(int attribute, int mayTake);
