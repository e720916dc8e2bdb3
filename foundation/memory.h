// foundation/memory.h — the game's memory pool: first fit over one static buffer, every block
// tagged, filled and followed by a 4096-byte guard; optionally logged to "c:\error.log".
#pragma once

#include <cstdio>

#include "foundation/types.h"

struct MemoryPool;

// Header in front of every block, used or free. Padded to 16 bytes so payloads stay aligned.
struct alignas(16) MemBlock {
    MemoryPool* owner;   // set for used blocks
    MemBlock* next;
    u32 size;   // of the block, header included
};

struct MemoryPool {
    MemBlock* used;   // list head
    MemBlock* free;   // list head
    u8* base;
    u8* end;   // base + size
    u32 freeBytes;
};

constexpr u32 LMEM_HEADER = sizeof(MemBlock);   // payload = block + LMEM_HEADER
constexpr u32 LMEM_GUARD = 4096;                // spare bytes behind every payload
constexpr u32 LMEM_MAIN_POOL_SIZE = 1075200;

static_assert(LMEM_HEADER % 16 == 0);

extern MemoryPool gMainPool;
extern u8 gMainPoolMemory[LMEM_MAIN_POOL_SIZE];   // 16-byte aligned

int lmem_InitPool(MemoryPool* pool, void* memory, u32 size);   // 0
void lmem_SetLog(int on);
// Opens the log for one write (the game passes its file layer's fopen, which places "c:\error.log");
// without an opener nothing is logged.
using LmemLogOpener = FILE* (*)(const char* name, const char* mode);
void lmem_SetLogOpener(LmemLogOpener open);
void* lmem_Alloc(MemoryPool* pool, u32 size, const char* tag);   // payload or null
int lmem_Free(void* payload, const char* tag);                   // 0, or -1 when not a used block
void lmem_DumpPool(const MemoryPool* pool);
