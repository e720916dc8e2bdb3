// shell/gamestate.cpp — the game-state block: its byte layout and the fill and apply around a save.
#include "shell/gamestate.h"

#include <cstddef>
#include <cstring>

#include "audio/movie.h"
#include "foundation/bytes.h"
#include "shell/datafile.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "world/camera.h"
#include "world/keptmap.h"
#include "world/object.h"
#include "world/respawn.h"
#include "world/script.h"
#include "world/trigger.h"
#include "ui/menu.h"

static GameState sGameState;
GameState* const gGameState = &sGameState;

// --- the block as bytes: one walk over every field serves both directions -----------------

struct ByteCursor {
    u8* bytes;
    int at;
    bool decode;
};

// A run of adjacent fields is addressed from its record, so the walk stays inside that record.
static u8* field(void* record, size_t offset) { return static_cast<u8*>(record) + offset; }

static void walk_8(ByteCursor* c, void* v, int count)
{
    if (c->decode)
        std::memcpy(v, c->bytes + c->at, count);
    else
        std::memcpy(c->bytes + c->at, v, count);
    c->at += count;
}

static void walk_16(ByteCursor* c, void* v)
{
    u16 x;
    std::memcpy(&x, v, 2);
    if (c->decode)
        x = byt_Get16(c->bytes + c->at);
    else
        byt_Put16(c->bytes + c->at, x);
    std::memcpy(v, &x, 2);
    c->at += 2;
}

static void walk_32(ByteCursor* c, void* v)
{
    u32 x;
    std::memcpy(&x, v, 4);
    if (c->decode)
        x = byt_Get32(c->bytes + c->at);
    else
        byt_Put32(c->bytes + c->at, x);
    std::memcpy(v, &x, 4);
    c->at += 4;
}

static void walk_16s(ByteCursor* c, void* v, int count)
{
    for (int i = 0; i < count; i++) walk_16(c, (u8*)v + 2 * i);
}

static void walk_32s(ByteCursor* c, void* v, int count)
{
    for (int i = 0; i < count; i++) walk_32(c, (u8*)v + 4 * i);
}

static void walk_State(GameState* s, ByteCursor* c)
{
    SaveHeader* h = &s->header;
    walk_8(c, field(h, offsetof(SaveHeader, thumbWidth)), 4);
    walk_16s(c, field(h, offsetof(SaveHeader, hitPoints)), 4);
    walk_8(c, field(h, offsetof(SaveHeader, crystals)), 4);
    walk_32(c, &h->playTime);
    walk_8(c, s->thumbnail, THUMBNAIL_SIZE);
    walk_32s(c, s->itemCounts, ITEM_SAVE_ROWS);
    walk_16s(c, s->collected, INVENTORY_GRID_SIZE);
    walk_16s(c, field(s, offsetof(GameState, heroHeading)), 3);
    walk_32s(c, s->heroPos, 3);
    walk_32s(c, s->respawnPos, 3);
    walk_32(c, &s->itemEffect);
    walk_32(c, &s->shield);
    walk_32(c, &s->keptMask);
    for (KeptMapState& k : s->kept) {
        walk_8(c, k.lifts, sizeof k.lifts);
        walk_32s(c, k.mapMarks, 3);
        walk_8(c, field(&k, offsetof(KeptMapState, zoneCount)), 1 + 8 + 32 + 128 + 3);
        walk_32(c, &k.respawn);
        walk_8(c, k.chalk, sizeof k.chalk);
    }
    for (KeptWound& w : s->wounded) {
        walk_32(c, &w.pos);
        walk_16(c, &w.hitPoints);
        walk_16(c, &w.id);
    }
    walk_8(c, s->npcStates, sizeof s->npcStates);
    HeroStats* st = &s->heroStats;
    walk_32s(c, field(st, offsetof(HeroStats, experience)), 3);
    walk_16s(c, field(st, offsetof(HeroStats, experienceTimer)), 10);
    walk_8(c, field(st, offsetof(HeroStats, level)), 8);
    walk_8(c, field(s, offsetof(GameState, heroGear)), 4);
    walk_8(c, field(s, offsetof(GameState, menuCursor)),
           8);   // cursors, region, map, entry, terrain variant, movie, unused
    walk_32(c, &s->playTime);
    walk_8(c, s->regionState.bytes, REGION_STATE_SIZE);
    for (QuestEntry& q : s->quests) {
        walk_8(c, q.name, QUEST_NAME_SIZE + 1);
        walk_32(c, &q.text);
    }
    walk_32(c, &s->questCount);
    walk_32s(c, s->markers, 4);
}

void gst_Encode(const GameState* state, u8 out[GAME_STATE_SIZE])
{
    ByteCursor c = { .bytes = out, .at = 0, .decode = false };
    walk_State(const_cast<GameState*>(state), &c);
}

void gst_Decode(const u8 in[GAME_STATE_SIZE], GameState* state)
{
    ByteCursor c = { .bytes = const_cast<u8*>(in), .at = 0, .decode = true };
    walk_State(state, &c);
}

// --- fill before a save, apply after a load ----------------------------------------------

int app_FillGameState()
{
    GameState* s = gGameState;
    s->region = (i8)gRegionNumber;
    s->map = (i8)gMapNumber;
    s->entry = (i8)gEntryNumber;
    s->terrainVariant = (i8)gTerrainVariant;
    if (gHeroObject) {
        for (int i = 0; i < 3; i++) s->heroPos[i] = gHeroObject->pos[i];
        s->heroHeading = gHeroObject->yaw;
    }
    s->cameraHeading = (u16)gCameraHeading;
    if (gHeroObject) s->heroStats.hitPoints = (i16)gHeroObject->hitPoints;
    s->heroGear = gHeroGear;
    s->menuCursor[0] = gMenuCursor[0];
    s->menuCursor[1] = gMenuCursor[1];
    s->latestMovie = (u8)mov_GetHighestSeen();

    std::memset(s->itemCounts, 0, sizeof s->itemCounts);
    for (int i = 0; i < ITEM_SAVE_ROWS && gItemCounts[i].key; i++) s->itemCounts[i] = gItemCounts[i].count;
    for (int i = 0; i < INVENTORY_GRID_SIZE; i++)
        s->collected[i] = (i16)gInventoryGridIndex[i];   // 0xFFFF, the empty place, is -1

    s->itemEffect = gHeroItemEffect;
    s->shield = gHeroShield;
    const i32* respawn = spn_GetRespawnPos();
    for (int i = 0; i < 3; i++) s->respawnPos[i] = respawn ? respawn[i] : -1;
    trg_StoreKeptMap();

    std::memset(s->regionState.bytes, 0, REGION_STATE_SIZE);
    void* block = nullptr;
    u32 length = 0;
    scr_GetRegionState(&block, &length);
    if (block && length) {
        if (length > REGION_STATE_SIZE) length = REGION_STATE_SIZE;   // a larger block would overrun the quest log
        std::memcpy(s->regionState.bytes, block, length);
    }
    return 1;
}

int app_ApplyGameState()
{
    GameState* s = gGameState;
    mov_SetHighestSeen(s->latestMovie);
    // As a request keeps the last entry and extra; a negative region or map keeps the last one.
    // The request clears the forced-change flag and starts the fade when the map differs.
    app_RequestMapChange(s->region, s->map, -1, -1);
    gMapNumber = -1;   // the next change always sees a change
    gGameMode |= mode_RESTORE;
    return 1;
}
