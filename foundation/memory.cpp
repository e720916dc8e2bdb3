// foundation/memory.cpp — the first-fit memory pool and its log.
#include "foundation/memory.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

MemoryPool gMainPool;
alignas(16) u8 gMainPoolMemory[LMEM_MAIN_POOL_SIZE];

namespace {

constexpr const char* kLogName = "c:\\error.log";
constexpr const char* kSeparator = "---------------------------------\n";

// A free block left in front of a split must still hold a header and 16 bytes.
constexpr u32 kSplitSlack = LMEM_HEADER + LMEM_HEADER + 16;

// Bytes from a block's end to the 16 guard bytes the dump shows.
constexpr u32 kGuardShown = 4084;

u32 gLogOn = 0;
LmemLogOpener gLogOpener = nullptr;
u32 gAllocCount = 0;

// The pools made by lmem_InitPool: a freed block's owner must be one of them before it is used.
constexpr int POOL_SLOTS = 16;
MemoryPool* gPools[POOL_SLOTS];
int gPoolNext = 0;

bool IsKnownPool(const MemoryPool* pool)
{
    if (!pool) return false;
    for (MemoryPool* p : gPools)
        if (p == pool) return true;
    return false;
}

// The log file is opened for every single write.
__attribute__((format(printf, 1, 2))) void LogText(const char* format, ...)
{
    if (!gLogOn || !gLogOpener) return;
    FILE* f = gLogOpener(kLogName, "a+");
    if (!f) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fclose(f);
}

const char* TagText(const char* tag) { return tag ? tag : ""; }

u8* Payload(MemBlock* block) { return reinterpret_cast<u8*>(block) + LMEM_HEADER; }

u8* EndOf(const MemBlock* block) { return const_cast<u8*>(reinterpret_cast<const u8*>(block)) + block->size; }

void LogBlock(const MemBlock* block)
{
    LogText(" E %08" PRIxPTR " - %08" PRIxPTR "  %d (%dk)\n", reinterpret_cast<uintptr_t>(block),
            reinterpret_cast<uintptr_t>(EndOf(block)), static_cast<int>(block->size),
            static_cast<int>(block->size >> 10));
}

}   // namespace

int lmem_InitPool(MemoryPool* pool, void* memory, u32 size)
{
    u8* base = static_cast<u8*>(memory);
    pool->used = nullptr;
    pool->free = nullptr;
    pool->base = base;
    pool->end = base + size;
    pool->freeBytes = 0;
    // Headers need 16-byte alignment; an aligned buffer of a multiple of 16 loses nothing.
    u32 skip = static_cast<u32>((16 - reinterpret_cast<uintptr_t>(base) % 16) % 16);
    u32 usable = size > skip ? (size - skip) & ~15u : 0;
    if (usable >= LMEM_HEADER + 16) {
        MemBlock* block = reinterpret_cast<MemBlock*>(base + skip);
        *block = MemBlock{ nullptr, nullptr, usable };
        pool->free = block;
        pool->freeBytes = usable;
    }
    if (!IsKnownPool(pool)) {
        gPools[gPoolNext] = pool;
        gPoolNext = (gPoolNext + 1) % POOL_SLOTS;
    }
    return 0;
}

void lmem_SetLog(int on) { gLogOn = static_cast<u32>(on); }

void lmem_SetLogOpener(LmemLogOpener open) { gLogOpener = open; }

void* lmem_Alloc(MemoryPool* pool, u32 size, const char* tag)
{
    if (size == 0) {
        LogText("WARNING: lmem_Alloc(); call with ZERO size! (%s)\n", TagText(tag));
        return nullptr;
    }
    // The size plus the guard, rounded up to 16 (in 64 bits: a size near 4 GiB must not wrap).
    u64 need = (static_cast<u64>(size) + LMEM_GUARD + 15) & ~u64{ 15 };
    MemBlock* prev = nullptr;
    MemBlock* found = pool ? pool->free : nullptr;
    while (found && found->size - LMEM_HEADER < need) {
        prev = found;
        found = found->next;
    }
    if (!found) {
        LogText("ERROR: lmem_Alloc(); no memory! (%s)\n", TagText(tag));
        return nullptr;
    }
    u32 blockSize = static_cast<u32>(need) + LMEM_HEADER;
    MemBlock* block;
    if (found->size >= need + kSplitSlack) {
        // Cut from the end, so the free block stays where it is in the list.
        found->size -= blockSize;
        block = reinterpret_cast<MemBlock*>(EndOf(found));
        block->size = blockSize;
        LogText("ALLOC:%02x:%s\n", gAllocCount & 0xFF, TagText(tag));
    } else {
        if (prev)
            prev->next = found->next;
        else
            pool->free = found->next;
        block = found;
        LogText("%ld:%s\n", static_cast<long>(gAllocCount), TagText(tag));
    }
    block->owner = pool;
    block->next = pool->used;
    pool->used = block;
    pool->freeBytes -= block->size;
    std::memset(Payload(block), gAllocCount & 0xFF, static_cast<size_t>(need));
    gAllocCount++;
    lmem_DumpPool(pool);
    return Payload(block);
}

int lmem_Free(void* payload, const char* tag)
{
    if (!payload) return -1;
    MemBlock* block = reinterpret_cast<MemBlock*>(static_cast<u8*>(payload) - LMEM_HEADER);
    MemoryPool* pool = block->owner;
    if (!IsKnownPool(pool)) return -1;
    LogText("%s", kSeparator);
    LogText("FREE:%s\n", TagText(tag));
    LogText("%s", kSeparator);
    lmem_DumpPool(pool);
    LogText("\n%s", kSeparator);

    MemBlock** link = &pool->used;
    while (*link && *link != block) link = &(*link)->next;
    if (!*link) return -1;
    *link = block->next;
    pool->freeBytes += block->size;

    // One pass over the free list: every neighbour that touches the block joins it; the merged
    // block goes to the head.
    MemBlock* merged = block;
    MemBlock* rest = nullptr;
    MemBlock** tail = &rest;
    for (MemBlock* p = pool->free; p;) {
        MemBlock* next = p->next;
        if (EndOf(p) == reinterpret_cast<u8*>(merged)) {
            p->size += merged->size;
            merged = p;
        } else if (EndOf(merged) == reinterpret_cast<u8*>(p)) {
            merged->size += p->size;
        } else {
            *tail = p;
            tail = &p->next;
        }
        p = next;
    }
    *tail = nullptr;
    merged->next = rest;
    pool->free = merged;

    LogText("\n%s", kSeparator);
    LogText("----FREEE (after)----------------\n");
    LogText("%s", kSeparator);
    lmem_DumpPool(pool);
    LogText("\n%s", kSeparator);
    LogText("----EOF--------------------------\n");
    LogText("%s", kSeparator);
    return 0;
}

void lmem_DumpPool(const MemoryPool* pool)
{
    if (!gLogOn || !pool) return;
    LogText(" DUMP MemoryPool %08" PRIxPTR "\n", reinterpret_cast<uintptr_t>(pool));
    LogText(" Mem : %08" PRIxPTR " - %08" PRIxPTR "\n", reinterpret_cast<uintptr_t>(pool->base),
            reinterpret_cast<uintptr_t>(pool->end));
    int space = static_cast<int>(pool->end - pool->base);
    LogText(" Spce: %d (%dk)\n", space, space >> 10);
    LogText(" Free: %d (%dk)\n", static_cast<int>(pool->freeBytes), static_cast<int>(pool->freeBytes >> 10));
    LogText("FREE---\n");
    for (const MemBlock* b = pool->free; b; b = b->next) LogBlock(b);
    LogText("-------\n");
    LogText("USED---\n");
    for (const MemBlock* b = pool->used; b; b = b->next) {
        LogBlock(b);
        const u8* guard = EndOf(b) - kGuardShown;
        char hex[16 * 3 + 2] = {};
        char text[16 * 2 + 2] = {};
        for (int i = 0; i < 16; i++) {
            std::snprintf(hex + 3 * i, 4, " %02x", guard[i]);
            std::snprintf(text + 2 * i, 3, "%c ", guard[i] >= 32 && guard[i] <= 127 ? guard[i] : '.');
        }
        LogText("%s\n", hex);
        LogText("%s\n", text);
    }
    LogText("-------\n");
}
