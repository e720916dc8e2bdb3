// world/pickups.h — pickup items and item use.
#pragma once

#include "foundation/types.h"

struct GameObject;

// Row of an item-use table; a null key ends it.
struct ItemUseEntry {
    const char* key;
    u32 (*handler)(const char* item);   // non-zero when the item was used
};

extern const ItemUseEntry gItemUseTable[];
extern ItemUseEntry* gRegionItemUses;   // the region's own table; null after every map change

// Per-map index counter (zeroed at each map start): the next item index. Untracked items (drops,
// chest contents) take 0xFFFF and give their number back.
extern u16 gItemCounter;

void obj_InitPickupItem(GameObject* obj);
void obj_InitCompass(GameObject* obj);
void obj_InitGoldCoin(GameObject* obj);
void obj_DrawGoldCoin(GameObject* obj);
void obj_InitShieldBook(GameObject* obj);
void obj_OnMacePickup(GameObject* obj);
void obj_OnHammerPickup(GameObject* obj);
void obj_OnQuakeBookPickup(GameObject* obj);
void obj_OnStormBookPickup(GameObject* obj);
void obj_RemoveOnPickup(GameObject* obj);
void obj_PlayPickupSound(const char* typeKey);
void obj_AddHeroHealthMana(int hp, int mana);
void obj_SetRegionItemUses(ItemUseEntry* table);
u32 obj_UseItem(const char* item);
