// Placeholders of the item counts (not built yet): an empty table.
#include "ui/items.h"

#include <cstring>

// Presents an inventory without items: the single row has a null key, searches give null and
// counts are 0.
ItemCount gItemCounts[1] = { { .key = nullptr, .icon = nullptr, .count = 0 } };
ItemCount* gInventoryGrid[INVENTORY_GRID_SIZE];
// Cells left out of this list would start as 0, not 0xFFFF, so a larger INVENTORY_GRID_SIZE needs
// more entries here.
u16 gInventoryGridIndex[INVENTORY_GRID_SIZE] = {
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
};

ItemCount* inv_FindItem(const char*) { return nullptr; }
int inv_GetCount(const char*) { return 0; }

// Returns -1, not a count of 0 as inv_GetCount does.
int inv_AddItem(const char*, int) { return -1; }
int inv_RemoveItem(const char*, int) { return -1; }
void inv_Reset() {}
void inv_SetPickupNotices(int) {}
