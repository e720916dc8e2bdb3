// ui/quickslot.h — quick-slot rings, the status bar and the boss energy bar.
#pragma once

#include "foundation/types.h"

struct ItemCount;
struct ItemKind;
struct Sprite;
struct Font;

constexpr int QUICK_SLOT_RINGS = 4;   // weapon, spell, protection, tool
constexpr int QUICK_SLOT_ENTRIES = 8;
constexpr int RING_FLASHES = 4;
constexpr int SPARKLES = 32;
constexpr int BOSS_SPARKS = 32;

// gQuickSlotRings order.
constexpr int qsr_WEAPON = 0;
constexpr int qsr_TOOL = 1;
constexpr int qsr_SPELL = 2;
constexpr int qsr_DEFENSE = 3;

struct QuickSlotRing {
    const char* name;
    u32 openingAngle;   // where the menu's selection circle opens
    const char* category[QUICK_SLOT_ENTRIES];
    Sprite* icons[QUICK_SLOT_ENTRIES] = {};
    ItemKind* kinds[QUICK_SLOT_ENTRIES] = {};
    i16 x = 0, y = 0;   // the icon's place in the status bar, written every frame
    i16 angle = 0;
    i16 owned = 0;
    i16 current = 0;
};

struct RingFlash {
    i16 x, y, timer, phase;
};

struct Sparkle {
    i16 x, y, timer;
    Sprite* sprite;
};

struct BossBar {
    int shown;
    i32 value, max;
    i32 slide;   // 0..1024
    i16 sparkX[BOSS_SPARKS], sparkY[BOSS_SPARKS];
    u8 sparkColour[BOSS_SPARKS];
};

// The menu's selection circle: what a rebuild resets.
struct RingSelection {
    QuickSlotRing* ring;   // being chosen from; null when none
    int selecting;
    int chosen;
    i32 pending[2];   // turns still to make, per direction
    i32 expansion;
    i16 brightness[QUICK_SLOT_ENTRIES];
    i16 bob[QUICK_SLOT_ENTRIES];
};

extern QuickSlotRing gQuickSlotRings[QUICK_SLOT_RINGS];
extern ItemCount* gSelectedRows[QUICK_SLOT_RINGS];   // weapon, spell, tool, protection, as HeroGear
extern RingFlash gRingFlashes[RING_FLASHES];
extern Sparkle gSparkles[SPARKLES];
extern BossBar gBossBar;
extern RingSelection gRingSelection;
extern i32 gStatusSlide;   // 0 in place .. -125 slid out

void inv_Init();
QuickSlotRing* inv_RebuildRing(const char* ringName);
void inv_RestoreQuickSlots();
int inv_GetQuickSlot(int ring, ItemCount** out);
ItemCount* inv_SelectRingEntry(int ring, u8 selection);
// 0..999999 as UTF-16 digits and a zero; returns the position of the zero.
char16_t* inv_FormatNumber(int value, char16_t* out);
void inv_ShowEnemyBar(int value, int max);
void inv_HideEnemyBar();
// Per frame: the boss bar's slide and drawing.
void inv_UpdateEnemyBar();
void inv_DrawStatusBar();
void inv_UpdateSparkles();
void inv_SyncSelections();
void inv_DrawStatBar(int x, int y, const char16_t* label, u32 colour, int value, int raised, int max, int extra);
void inv_DrawIconScaled(Sprite* sprite, int x, int y, int bucket, int scale, u32 colour, u32 flags);
void inv_DrawIcon(Sprite* sprite, int x, int y, int bucket, int scale, u32 colour, u32 flags);
void inv_DrawEmptySlot(int x, int y, int bucket);
