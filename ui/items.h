// ui/items.h — item counts: everything the hero carries is a count in one table.
#pragma once

#include "foundation/types.h"

struct Sprite;

constexpr int ITEM_SAVE_ROWS = 256;       // rows of gItemCounts a save keeps
constexpr int INVENTORY_GRID_SIZE = 27;   // 3 columns by 9 rows

struct ItemCount {
    const char* key;   // null ends the table
    Sprite* icon;      // set by the per-map set-up
    i32 count;
};

extern ItemCount gItemCounts[];
extern ItemCount* gInventoryGrid[INVENTORY_GRID_SIZE];
extern u16 gInventoryGridIndex[INVENTORY_GRID_SIZE];   // row of gItemCounts, 0xFFFF = empty

ItemCount* inv_FindItem(const char* itemKey);
int inv_GetCount(const char* itemKey);
int inv_AddItem(const char* itemKey, int n);
int inv_RemoveItem(const char* itemKey, int n);
void inv_Reset();
void inv_SetPickupNotices(int on);
