// shell/save.h — the ten save slots: the whole game-state block in one file per slot.
#pragma once

#include "foundation/types.h"
#include "shell/gamestate.h"

constexpr int SAVE_SLOTS = 10;
constexpr int QUICK_SAVE_SLOT = 9;   // file 10

// SaveSlotInfo.valid
constexpr u8 SAVE_FREE = 0;
constexpr u8 SAVE_USED = 1;
constexpr u8 SAVE_BLOCKED = 2;   // the menu lists a blocked slot free

struct SaveSlotInfo {
    u8 valid;
    SaveHeader header;
};

int sav_WriteSlot(int slot);
int sav_ReadSlot(int slot);
int sav_ReadSlotHeaders(SaveSlotInfo* entries, int count);
int sav_ReadThumbnail(u8* buffer, int slot);
int sav_DeleteSlot(int slot);
int sav_GetSlotCount();
int sav_GetCardStatus();
int sav_IsAvailable();

// The slot's file name, "Saves\QHN_01.QHS" for slot 0; false for a slot outside 0..9.
bool sav_SlotFileName(int slot, char* out, int size);
// 1 when the bytes of a whole save file can be loaded: exact size, region, map and entry in range.
int sav_CheckBlock(const u8* bytes, int size);
// Fills the SaveHeader from live state (quick save and the load/save menu, before sav_WriteSlot).
void sav_FillHeader();
// The quick save: header, thumbnail, slot 10; "GT_GAME_SAVED" only when the write succeeded.
int sav_QuickSave(const u8* thumbnail);
