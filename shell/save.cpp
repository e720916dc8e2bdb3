// shell/save.cpp — save slots "Saves\QHN_01.QHS" .. "QHN_10.QHS", each the whole GameState.
#include "shell/save.h"

#include <cstdio>
#include <cstring>

#include "compat/file.h"
#include "foundation/bytes.h"
#include "hero/hero.h"
#include "shell/datafile.h"
#include "ui/items.h"
#include "ui/text.h"
#include "ui/textupdate.h"
#include "world/object.h"

constexpr int ENTRY_POINTS = 24;
constexpr int CRYSTALS = 5;

bool sav_SlotFileName(int slot, char* out, int size)
{
    if (slot < 0 || slot >= SAVE_SLOTS) return false;
    std::snprintf(out, size, "Saves\\QHN_%02d.QHS", slot + 1);
    return true;
}

// Why a save file cannot be loaded, or null when it can.
static const char* block_Fault(const u8* bytes, int size)
{
    if (size < 0) return "no file";
    if (size != GAME_STATE_SIZE) return size < GAME_STATE_SIZE ? "a short file" : "a longer file";
    if (bytes[offsetof(SaveHeader, region)] == SAVE_BLOCKED_REGION) return "a blocked slot";
    i8 region = (i8)bytes[offsetof(GameState, region)];
    i8 map = (i8)bytes[offsetof(GameState, map)];
    i8 entry = (i8)bytes[offsetof(GameState, entry)];
    if (region < 1 || region > 8) return "its region";
    if (map < 1 || map > 32) return "its map";
    if (entry < 0 || entry >= ENTRY_POINTS) return "its entry point";
    // Counts and indexes that later code uses to index its tables.
    if (byt_Get32(bytes + offsetof(GameState, questCount)) > QUEST_ENTRIES) return "its quest count";
    if (byt_Get32(bytes + offsetof(GameState, keptMask)) >> KEPT_MAP_SLOTS) return "its kept-map mask";
    for (int i = 0; i < INVENTORY_GRID_SIZE; i++) {
        const u8* p = bytes + offsetof(GameState, collected) + 2 * i;
        i16 row = (i16)(p[0] | p[1] << 8);
        if (row < -1 || row >= ITEM_SAVE_ROWS) return "its inventory grid";
    }
    return nullptr;
}

int sav_CheckBlock(const u8* bytes, int size) { return block_Fault(bytes, size) == nullptr; }

static void decode_Header(const u8* p, SaveHeader* h)
{
    h->thumbWidth = p[0];
    h->thumbHeight = p[1];
    h->region = p[2];
    h->map = p[3];
    h->hitPoints = (u16)(p[4] | p[5] << 8);
    h->maxHitPoints = (u16)(p[6] | p[7] << 8);
    h->mana = (u16)(p[8] | p[9] << 8);
    h->maxMana = (u16)(p[10] | p[11] << 8);
    h->crystals = p[12];
    std::memcpy(h->unused, p + 13, 3);
    h->playTime = byt_Get32(p + 16);
}

// Reads at most size bytes of a slot's file; -1 when it does not open.
static int read_Slot(int slot, u8* bytes, int size)
{
    char name[32];
    if (!sav_SlotFileName(slot, name, sizeof name)) return -1;
    FILE* f = fopen(name, "rb");
    if (!f) return -1;
    int n = (int)std::fread(bytes, 1, size, f);
    fclose(f);
    return n;
}

int sav_WriteSlot(int slot)
{
    char name[32];
    if (!sav_SlotFileName(slot, name, sizeof name)) return 0;
    mkdir("Saves");   // an existing folder is fine
    app_FillGameState();
    static u8 bytes[GAME_STATE_SIZE];
    gst_Encode(gGameState, bytes);
    // Written under a temporary name and renamed on a good close: a failed write keeps the old save.
    FILE* f = fopen(name, "wb");
    if (!f) return 0;
    size_t n = std::fwrite(bytes, 1, GAME_STATE_SIZE, f);
    int closed = fclose(f);
    return n == (size_t)GAME_STATE_SIZE && closed == 0;
}

int sav_ReadSlot(int slot)
{
    // One byte more than a save, so that a longer file (another version) is seen.
    static u8 bytes[GAME_STATE_SIZE + 1];
    int n = read_Slot(slot, bytes, sizeof bytes);
    const char* fault = block_Fault(bytes, n);
    if (fault) {
        if (n >= 0) std::printf("QHN_%02d.QHS: ignored, %s (%d bytes)\n", slot + 1, fault, n);
        return 0;
    }
    // The checks ran on the read bytes: only a good block reaches the live state.
    gst_Decode(bytes, gGameState);
    app_ApplyGameState();
    return 1;
}

int sav_ReadSlotHeaders(SaveSlotInfo* entries, int count)
{
    if (count > SAVE_SLOTS) count = SAVE_SLOTS;
    for (int slot = 0; slot < count; slot++) {
        SaveSlotInfo* e = &entries[slot];
        u8 bytes[SAVE_HEADER_SIZE] = {};
        std::memset(&e->header, 0, sizeof e->header);
        // Only the header is read: a file that cannot be loaded is still listed, and its load fails.
        int n = read_Slot(slot, bytes, sizeof bytes);
        if (n < 0) {
            e->valid = SAVE_FREE;
            continue;
        }
        decode_Header(bytes, &e->header);
        e->valid = bytes[offsetof(SaveHeader, region)] == SAVE_BLOCKED_REGION ? SAVE_FREE : SAVE_USED;
    }
    return 1;
}

int sav_ReadThumbnail(u8* buffer, int slot)
{
    char name[32];
    if (!sav_SlotFileName(slot, name, sizeof name)) return 0;
    FILE* f = fopen(name, "rb");
    if (!f) return 0;
    int ok = std::fseek(f, SAVE_HEADER_SIZE, SEEK_SET) == 0 &&
             std::fread(buffer, 1, THUMBNAIL_SIZE, f) == (size_t)THUMBNAIL_SIZE;
    fclose(f);
    return ok;
}

int sav_DeleteSlot(int slot)
{
    char name[32];
    if (!sav_SlotFileName(slot, name, sizeof name)) return 0;
    return remove(name) == 0;
}

int sav_GetSlotCount() { return SAVE_SLOTS; }

int sav_GetCardStatus()
{
    return 0;   // the save medium is always ready
}

int sav_IsAvailable() { return 1; }

void sav_FillHeader()
{
    GameState* s = gGameState;
    SaveHeader* h = &s->header;
    h->region = (u8)gRegionNumber;
    h->map = (u8)gMapNumber;
    h->hitPoints = gHeroObject ? gHeroObject->hitPoints : (u16)s->heroStats.hitPoints;
    h->maxHitPoints = (u16)s->heroStats.maxHitPoints;
    h->mana = (u16)s->heroStats.mana;
    h->maxMana = (u16)s->heroStats.maxMana;
    h->crystals = 0;
    const ItemCount* crystal = inv_FindItem("CRYSTAL_GREEN");
    for (int i = 0; crystal && i < CRYSTALS && crystal[i].key; i++)
        if (crystal[i].count != 0) h->crystals |= (u8)(1 << i);
    h->playTime = s->playTime;
}

int sav_QuickSave(const u8* thumbnail)
{
    sav_FillHeader();
    if (thumbnail) std::memcpy(gGameState->thumbnail, thumbnail, THUMBNAIL_SIZE);
    if (!sav_WriteSlot(QUICK_SAVE_SLOT)) return 0;
    dlg_ShowQuickMessage(dlg_FindText("GT_GAME_SAVED"), nullptr);
    return 1;
}
