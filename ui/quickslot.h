// ui/quickslot.h — quick-slot rings, the status bar and the boss energy bar.
#pragma once

#include "foundation/types.h"

struct ItemCount;
struct QuickSlotRing;
struct Sprite;

constexpr int QUICK_SLOT_RINGS = 4;   // weapon, spell, protection, tool

void inv_Init();
QuickSlotRing* inv_RebuildRing(const char* ringName);
void inv_RestoreQuickSlots();
int inv_GetQuickSlot(int ring, ItemCount** out);
ItemCount* inv_SelectRingEntry(int ring, u8 selection);
// 0..999999 as UTF-16 digits and a zero; returns the position of the zero.
char16_t* inv_FormatNumber(int value, char16_t* out);
void inv_ShowEnemyBar(int value, int max);
void inv_HideEnemyBar();
void inv_DrawStatusBar();
void inv_UpdateSparkles();
void inv_SyncSelections();
void inv_DrawIconScaled(Sprite* sprite, int x, int y, int bucket, int scale, u32 colour, u32 flags);
void inv_DrawIcon(Sprite* sprite, int x, int y, int bucket, int scale, u32 colour, u32 flags);
void inv_DrawEmptySlot(int x, int y, int bucket);
