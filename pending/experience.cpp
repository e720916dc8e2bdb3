// Placeholders of the experience module (not built yet): each does the least a caller needs.
#include "hero/experience.h"

const i32 gExperienceTable[HERO_LEVELS] = {
    0,      10000,  22000,  35000,  51000,  69000,  90000,  115000, 143000,  175000,     215000,
    258000, 310000, 370000, 440000, 520000, 610000, 720000, 850000, 1000000, 1000000000,
};

void hero_AddExperience(int, int) {}
void hero_UpdateExperience() {}
