// Placeholders of the pickups module (not built yet): each does the least a caller needs.
#include "world/pickups.h"

const ItemUseEntry gItemUseTable[] = { { .key = nullptr, .handler = nullptr } };
ItemUseEntry* gRegionItemUses;

void obj_InitPickupItem(GameObject*) {}
void obj_InitCompass(GameObject*) {}
void obj_InitGoldCoin(GameObject*) {}
void obj_DrawGoldCoin(GameObject*) {}
void obj_InitShieldBook(GameObject*) {}
void obj_OnMacePickup(GameObject*) {}
void obj_OnHammerPickup(GameObject*) {}
void obj_OnQuakeBookPickup(GameObject*) {}
void obj_OnStormBookPickup(GameObject*) {}
void obj_RemoveOnPickup(GameObject*) {}
void obj_PlayPickupSound(const char*) {}
void obj_AddHeroHealthMana(int, int) {}
void obj_SetRegionItemUses(ItemUseEntry*) {}
u32 obj_UseItem(const char*) { return 0; }
