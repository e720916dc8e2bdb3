// Placeholders of the hero's state (not built yet).
#include "hero/hero.h"

#include "shell/gamestate.h"

// Holds the hero's shared state: its objects, stats, gear, camera heading and protection items.
// Only hero_ResetCamera changes any of it here; hero_Update later hands that heading to the camera
// when no cut-scene runs.
GameObject* gHeroObject;
// Points into the game state instead of holding a copy, so a write through it changes the game
// state itself.
HeroStats* gHeroStats = &gGameState->heroStats;
HeroGear gHeroGear;
// Hit points start full at 10 of 10, but mana starts at 0 of 10. Designators must follow the field
// order of HeroStats.
HeroStats gDefaultHeroStats = {
    .experience = 0,
    .pendingExperience = 0,
    .bonusExperience = 0,
    .experienceTimer = 0,
    .hitPoints = 10,
    .maxHitPoints = 10,
    .poison = 0,
    .mana = 0,
    .maxMana = 10,
    .poisonTimer = 0,
    .poisonTint = 0,
    .healthRegenTimer = 0,
    .manaRegenTimer = 0,
    .level = 1,
    .strength = 0,
    .intelligence = 0,
    .constitution = 0,
    .mystic = 0,
    .reserved = {},
};
u32 gHeroItemEffect;
u32 gHeroShield;

i32 gHeroCameraHeading;
i32 gHeroCameraTurn;

// Stores the heading as given, without wrapping it, and leaves gHeroCameraTurn alone.
void hero_ResetCamera(int heading) { gHeroCameraHeading = heading; }

GameObject* gHeroBody;
GameObject* gHeroHead;
ProtectionEntry gProtectionTable[PROTECTION_ITEMS] = {
    { "W_PROT_NONE", nullptr },    { "W_PROT_ANKH", nullptr },    { "W_PROT_RLIFE", nullptr },
    { "W_PROT_SORCERY", nullptr }, { "W_PROT_CMAIL", nullptr },   { "W_PROT_BSTONE", nullptr },
    { "W_PROT_MCAPE", nullptr },   { "W_PROT_AMU_EXP", nullptr }, { "W_PROT_GLOVDEX", nullptr },
};
const i8 gMysticThresholds[4] = { 7, 14, 21, 28 };
i16 gHeroAttachOffsets[2][2] = {};

void hero_Create() {}
void hero_ResetActionState() {}
void hero_SnapCamera() {}
void hero_RecentreCamera() {}
void hero_SyncParts() {}
