// Placeholders of the quickslot module (not built yet): each does the least a caller needs.
#include "ui/quickslot.h"

void inv_Init() {}
QuickSlotRing* inv_RebuildRing(const char*) { return nullptr; }
void inv_RestoreQuickSlots() {}
int inv_GetQuickSlot(int, ItemCount**) { return 0; }
ItemCount* inv_SelectRingEntry(int, u8) { return nullptr; }
char16_t* inv_FormatNumber(int, char16_t* out)
{
    out[0] = 0;
    return out;
}
void inv_ShowEnemyBar(int, int) {}
void inv_HideEnemyBar() {}
void inv_DrawStatusBar() {}
void inv_UpdateSparkles() {}
void inv_SyncSelections() {}
void inv_DrawIconScaled(Sprite*, int, int, int, int, u32, u32) {}
void inv_DrawIcon(Sprite*, int, int, int, int, u32, u32) {}
void inv_DrawEmptySlot(int, int, int) {}
