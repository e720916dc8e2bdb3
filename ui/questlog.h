// ui/questlog.h — the quest log: the tasks of the current region, kept in GameState.
#pragma once

#include "foundation/types.h"

constexpr int QUEST_ENTRIES = 16;
constexpr int QUEST_NAME_SIZE = 15;

// One task (20 bytes, part of the save file).
struct QuestEntry {
    char name[QUEST_NAME_SIZE];   // text key without "QUESTLOG_"; no terminator at 15 characters
    u8 flags;                     // bit 0 = done
    u32 text;                     // was the text's address; quest_Init looks the text up again
                                  // after every map change, so a loaded value means nothing
};

static_assert(sizeof(QuestEntry) == 20);
static_assert(offsetof(QuestEntry, flags) == 15);
static_assert(offsetof(QuestEntry, text) == 16);

void quest_Init();
void quest_Clear();
void quest_Add(const char* key);
void quest_AddDone(const char* key);
void quest_Remove(const char* key);
void quest_Draw();
struct Sprite;
struct Prim;
Prim* quest_AddSprite(Sprite* s, int x, int y, int bucket, int centred);
