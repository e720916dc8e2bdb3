// ui/items.h — item counts: everything the hero carries is a count in one table.
#pragma once

#include "foundation/types.h"

struct Sprite;

constexpr int ITEM_SAVE_ROWS = 256;       // rows of gItemCounts a save keeps
constexpr int ITEM_COUNT_ROWS = 163;      // rows of gItemCounts, the null end not counted
constexpr int ITEM_KIND_ROWS = 105;       // rows of gItemKinds, the null end not counted
constexpr int INVENTORY_GRID_SIZE = 27;   // 3 columns by 9 rows
constexpr int PICKUP_SOUND_SLOTS = 4;

constexpr i32 ITEM_UNLIMITED = 255;           // never changed by adding or removing
constexpr i32 ITEM_MAX = 99;                  // every other count but gold stays within 0..99
constexpr i32 TORCH_BURN_TIME = 432000;       // burning time of one torch
constexpr i32 TORCH_BURN_MAX = 99 * 432000;   // of 99 torches
constexpr u32 TORCH_LIT = 0x80000000;         // the torch word's top bit

struct ItemCount {
    const char* key;          // null ends the table
    Sprite* icon = nullptr;   // set by the per-map set-up
    i32 count = 0;
};

// ItemKind flags.
constexpr u32 ikf_GRID = 0x1;       // listed in the inventory grid while owned
constexpr u32 ikf_WORLDUSE = 0x2;   // using it from the menu closes the menu
constexpr u32 ikf_USABLE = 0x4;     // can be used from the menu
constexpr u32 ikf_KEEP = 0x8;       // a successful use does not consume it
constexpr u32 ikf_TIMED = 0x10;     // its count follows the torch's burning time

struct ItemKind {
    const char* key;   // null ends the table
    u32 flags = 0;
    const char16_t* pickupText = nullptr;   // "QUICK_<key>", looked up by the per-map set-up; null when none
};

// The keys of item changes waiting for their pickup sound.
struct PickupSoundQueue {
    const char* keys[PICKUP_SOUND_SLOTS];
    int read, write, count;
    i32 delay;   // until the next sound may play
};

extern ItemCount gItemCounts[];
extern ItemKind gItemKinds[];
extern ItemCount* gInventoryGrid[INVENTORY_GRID_SIZE];
extern u16 gInventoryGridIndex[INVENTORY_GRID_SIZE];   // row of gItemCounts, 0xFFFF = empty
extern PickupSoundQueue gPickupSounds;
extern int gPickupNotices;

ItemCount* inv_FindItem(const char* itemKey);
ItemKind* inv_FindKind(const char* itemKey);
int inv_GetCount(const char* itemKey);
int inv_AddItem(const char* itemKey, int n);
int inv_RemoveItem(const char* itemKey, int n);
void inv_Reset();
void inv_SetPickupNotices(int on);
// Per frame from the menu update: plays the oldest waiting pickup sound, about eight frames apart.
void inv_UpdatePickupSounds();
