// hero/experience.h — experience, levels and attributes.
#pragma once

#include "foundation/types.h"

constexpr int HERO_LEVELS = 21;

extern const i32 gExperienceTable[HERO_LEVELS];

// Negative points are a bonus shown with sparkles.
void hero_AddExperience(int points, int minimum);
void hero_UpdateExperience();
