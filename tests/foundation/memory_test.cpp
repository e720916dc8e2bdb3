/*
 * Checks a pool allocator that carves blocks with a header and a 4096-byte guard out of one fixed
 * buffer, and the text log it can write. The fixture rebuilds the shared pool over the same memory
 * before each test, so block positions can be computed exactly. Requests split the end off a free
 * block, and frees join neighbours again; the tests follow this through the free list, the block
 * headers and the free byte count. For the log tests a replacement opener sends the file to a
 * temporary folder, which is read back line by line and removed afterwards.
 */
#include "foundation/memory.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Also the expected size of the single free block after set-up, because headers are counted as
// part of their blocks.
constexpr u32 kPoolSize = 65536;

// Bytes a request takes from its block: the size and the guard, rounded up to 16.
constexpr u32 Need(u32 size) { return (size + 4111) & ~15u; }

// What a request consumes from the pool when it splits a block.
constexpr u32 Consumed(u32 size) { return Need(size) + LMEM_HEADER; }

// The 16-byte alignment of the buffer is what lets the tests expect payload addresses that are
// multiples of 16.
alignas(16) u8 gMemory[kPoolSize];
// Shared by the tests in this fixture; Init resets it, so no block may be kept from one test to
// the next.
MemoryPool gPool;

// The game's file layer places "c:\error.log" in the user folder; the tests place it in their folder.
fs::path gLogFolder;
FILE* OpenLog(const char* name, const char* mode)
{
    EXPECT_STREQ(name, "c:\\error.log");
    return std::fopen((gLogFolder / "error.log").c_str(), mode);
}

class MemoryTest : public ::testing::Test {
protected:
    // A test that needs another pool size simply calls Init again, which discards the earlier
    // layout.
    void SetUp() override { Init(kPoolSize); }

    void TearDown() override
    {
        // Logging goes off before the folder is removed, as the switch and the opener outlive the
        // fixture and the next test would otherwise log too.
        lmem_SetLog(0);
        // Empty for tests that never called LogToTemp, which have no folder to remove.
        if (!root_.empty()) fs::remove_all(root_);
    }

    static void Init(u32 size) { ASSERT_EQ(lmem_InitPool(&gPool, gMemory, size), 0); }

    // Returns the blocks in list order, which is not address order: a freed block can stand at the
    // head.
    static std::vector<const MemBlock*> FreeList()
    {
        std::vector<const MemBlock*> list;
        for (const MemBlock* b = gPool.free; b; b = b->next) list.push_back(b);
        return list;
    }

    // A payload starts LMEM_HEADER bytes after its block, so stepping back reaches the header.
    // Only valid for pointers that lmem_Alloc returned.
    static const MemBlock* Header(const void* payload)
    {
        return reinterpret_cast<const MemBlock*>(static_cast<const u8*>(payload) - LMEM_HEADER);
    }

    // Logging on, into a fresh folder.
    void LogToTemp()
    {
        root_ = tst_TempFolder("memory");
        // A failed ASSERT leaves this helper before logging is switched on, but does not end the
        // calling test.
        ASSERT_FALSE(root_.empty());
        gLogFolder = root_;
        lmem_SetLogOpener(OpenLog);
        lmem_SetLog(1);
    }

    // Gives an empty list when the file does not exist. The line ends are stripped, so blank log
    // lines come back as empty strings.
    std::vector<std::string> LogLines() const
    {
        std::ifstream in(root_ / "error.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path root_;
};

// Pads to at least eight lower-case digits; longer addresses are printed in full, for which the
// buffer has room.
std::string Hex(const void* p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%08" PRIxPTR, reinterpret_cast<uintptr_t>(p));
    return text;
}

// Builds the line a dump prints for a block. The end address is one past the last byte, and the
// size includes the header; the k figure is rounded down.
std::string BlockLine(const MemBlock* b)
{
    const u8* start = reinterpret_cast<const u8*>(b);
    return " E " + Hex(start) + " - " + Hex(start + b->size) + "  " + std::to_string(b->size) + " (" +
           std::to_string(b->size >> 10) + "k)";
}

// The free byte count equals the whole pool, so the header of the free block is counted as free
// space.
TEST_F(MemoryTest, InitMakesOneFreeBlock)
{
    EXPECT_EQ(gPool.base, gMemory);
    EXPECT_EQ(gPool.end, gMemory + kPoolSize);
    EXPECT_EQ(gPool.freeBytes, kPoolSize);
    EXPECT_EQ(gPool.used, nullptr);
    ASSERT_EQ(FreeList().size(), 1u);
    EXPECT_EQ(gPool.free->size, kPoolSize);
    EXPECT_EQ(gPool.free->next, nullptr);
}

// One byte costs 4112 bytes plus the header. The block is taken from the pool's end, so the
// payload and its guard run exactly up to gPool.end.
TEST_F(MemoryTest, OneByteConsumesTheGuardRoundingAndHeader)
{
    u8* p = static_cast<u8*>(lmem_Alloc(&gPool, 1, "tag"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Consumed(1), 4096u + 16 + LMEM_HEADER);
    EXPECT_EQ(gPool.freeBytes, kPoolSize - Consumed(1));
    // Cut from the end of the free block.
    EXPECT_EQ(p + Need(1), gPool.end);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(Header(p)->owner, &gPool);
    EXPECT_EQ(Header(p)->size, Consumed(1));
    EXPECT_EQ(gPool.used, Header(p));
    // The whole payload area, guard included, carries one fill byte; the next block the next.
    for (u32 i = 0; i < Need(1); i++) ASSERT_EQ(p[i], p[0]) << i;
    u8* q = static_cast<u8*>(lmem_Alloc(&gPool, 100, "tag"));
    ASSERT_NE(q, nullptr);
    // The fill byte goes up by one per block; the cast lets it wrap from 255 to 0.
    EXPECT_EQ(q[0], static_cast<u8>(p[0] + 1));
    // The last byte of the rounded area, at index 4207 for a request of 100, is filled too.
    EXPECT_EQ(q[Need(100) - 1], q[0]);
}

// A block is split only if more than a header's worth would remain. With exactly LMEM_HEADER left
// over, the request gets the whole block and the surplus is charged to it; 16 bytes more and the
// remainder stays free at the front. Need(1000) is 5104.
TEST_F(MemoryTest, SplitsOnlyWhenAUsableFreeBlockRemains)
{
    const u32 n = Need(1000);
    struct Case {
        u32 poolSize;
        bool got;
        u32 blockSize;   // of the new block
        u32 leftFree;    // size of the free block left in front, 0: none
    };
    const Case cases[] = {
        { n + LMEM_HEADER - 16, false, 0, n + LMEM_HEADER - 16 },                // too small
        { n + LMEM_HEADER, true, n + LMEM_HEADER, 0 },                           // exactly: taken whole
        { n + 2 * LMEM_HEADER, true, n + 2 * LMEM_HEADER, 0 },                   // below the split size
        { n + 2 * LMEM_HEADER + 16, true, n + LMEM_HEADER, LMEM_HEADER + 16 },   // split
        { n + 4 * LMEM_HEADER, true, n + LMEM_HEADER, 3 * LMEM_HEADER },
    };
    for (const Case& c : cases) {
        Init(c.poolSize);
        void* p = lmem_Alloc(&gPool, 1000, "split");
        EXPECT_EQ(p != nullptr, c.got) << c.poolSize;
        if (!p) {
            // A refused request must leave the count and the list as they were.
            EXPECT_EQ(gPool.freeBytes, c.poolSize);
            EXPECT_EQ(FreeList().size(), 1u);
            continue;
        }
        EXPECT_EQ(Header(p)->size, c.blockSize) << c.poolSize;
        EXPECT_EQ(static_cast<u8*>(p) - LMEM_HEADER + c.blockSize, gPool.end) << c.poolSize;
        EXPECT_EQ(gPool.freeBytes, c.leftFree) << c.poolSize;
        if (c.leftFree) {
            ASSERT_EQ(FreeList().size(), 1u);
            EXPECT_EQ(gPool.free->size, c.leftFree);
            EXPECT_EQ(reinterpret_cast<const u8*>(gPool.free), gMemory);
        } else {
            EXPECT_TRUE(FreeList().empty());
        }
    }
}

TEST_F(MemoryTest, FreeingBothHalvesInEitherOrderRestoresTheBlock)
{
    // Exactly two one-byte blocks: the first request splits the pool, and the second uses up the
    // remainder with nothing left over.
    const u32 size = 2 * Consumed(1);
    // The two orders test both directions of joining: the block freed last finds its free
    // neighbour behind it in one pass and in front of it in the other.
    for (bool frontFirst : { false, true }) {
        Init(size);
        void* back = lmem_Alloc(&gPool, 1, "back");     // split from the end
        void* front = lmem_Alloc(&gPool, 1, "front");   // the rest, taken whole
        ASSERT_NE(back, nullptr);
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(gPool.freeBytes, 0u);
        EXPECT_EQ(lmem_Free(frontFirst ? front : back, "x"), 0);
        EXPECT_EQ(lmem_Free(frontFirst ? back : front, "x"), 0);
        ASSERT_EQ(FreeList().size(), 1u) << frontFirst;
        EXPECT_EQ(reinterpret_cast<const u8*>(gPool.free), gMemory);
        EXPECT_EQ(gPool.free->size, size);
        EXPECT_EQ(gPool.freeBytes, size);
        EXPECT_EQ(gPool.used, nullptr);
    }
}

TEST_F(MemoryTest, AMiddleBlockJoinsBothNeighboursInOnePass)
{
    void* a = lmem_Alloc(&gPool, 5000, "a");
    void* b = lmem_Alloc(&gPool, 5000, "b");
    void* c = lmem_Alloc(&gPool, 5000, "c");
    ASSERT_TRUE(a && b && c);
    // Cut from the end: a lies at the pool's end, c right after the free front block.
    EXPECT_EQ(lmem_Free(a, "a"), 0);   // touches no free block
    EXPECT_EQ(lmem_Free(c, "c"), 0);   // joins the front block
    // The enlarged front block and a stay separate because b, still in use, lies between them.
    EXPECT_EQ(FreeList().size(), 2u);
    EXPECT_EQ(lmem_Free(b, "b"), 0);
    ASSERT_EQ(FreeList().size(), 1u);
    EXPECT_EQ(gPool.free->size, kPoolSize);
    EXPECT_EQ(gPool.freeBytes, kPoolSize);
}

// b lies between two used blocks, so freeing it joins nothing and its size stays Consumed(3000).
// An equal request fits it exactly and gets the same address back.
TEST_F(MemoryTest, AFreedBlockIsFoundFirst)
{
    void* a = lmem_Alloc(&gPool, 3000, "a");
    void* b = lmem_Alloc(&gPool, 3000, "b");
    void* c = lmem_Alloc(&gPool, 3000, "c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(lmem_Free(b, "b"), 0);
    EXPECT_EQ(gPool.free, Header(b));   // at the head of the free list
    EXPECT_EQ(lmem_Alloc(&gPool, 3000, "again"), b);
}

TEST_F(MemoryTest, ExhaustionReturnsNullAndChangesNothing)
{
    std::vector<void*> blocks;
    while (void* p = lmem_Alloc(&gPool, 10000, "fill")) blocks.push_back(p);
    // Need(10000) is 14096, so at most four blocks fit in 65536 bytes.
    EXPECT_EQ(blocks.size(), kPoolSize / Consumed(10000));
    const u32 before = gPool.freeBytes;
    EXPECT_EQ(lmem_Alloc(&gPool, 10000, "more"), nullptr);
    // In 32 bits, adding 4111 to this size wraps to 4110, which rounds to 4096 and looks like a
    // small request. It must be refused all the same.
    EXPECT_EQ(lmem_Alloc(&gPool, 0xFFFFFFFFu, "huge"), nullptr);
    EXPECT_EQ(gPool.freeBytes, before);
    // Freeing everything has to leave one block again, which shows that no space was lost on the
    // way.
    for (void* p : blocks) EXPECT_EQ(lmem_Free(p, "fill"), 0);
    ASSERT_EQ(FreeList().size(), 1u);
    EXPECT_EQ(gPool.free->size, kPoolSize);
}

TEST_F(MemoryTest, ZeroSizeNullAndDoubleFreeAreRefused)
{
    EXPECT_EQ(lmem_Alloc(&gPool, 0, "zero"), nullptr);
    EXPECT_EQ(gPool.freeBytes, kPoolSize);
    EXPECT_EQ(lmem_Free(nullptr, "null"), -1);
    void* p = lmem_Alloc(&gPool, 64, "twice");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(lmem_Free(p, "twice"), 0);
    const u32 before = gPool.freeBytes;
    // By now the block has been joined to the free space in front of it, and a second free must
    // neither count its bytes again nor add a list entry.
    EXPECT_EQ(lmem_Free(p, "twice"), -1);
    EXPECT_EQ(gPool.freeBytes, before);
    EXPECT_EQ(FreeList().size(), 1u);
    // A payload whose header names no pool.
    alignas(16) u8 stray[LMEM_HEADER + 16] = {};
    EXPECT_EQ(lmem_Free(stray + LMEM_HEADER, "stray"), -1);
}

TEST_F(MemoryTest, MainPoolHoldsThePrimitiveSpace)
{
    // The fixture prepares only gPool, so the main pool is set up here before use.
    lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
    EXPECT_EQ(gMainPool.freeBytes, 1075200u);
    void* prim = lmem_Alloc(&gMainPool, 153600, "PRIMSPACE");
    ASSERT_NE(prim, nullptr);
    EXPECT_EQ(gMainPool.freeBytes, 1075200u - Consumed(153600));
    EXPECT_EQ(lmem_Free(prim, "PRIMSPACE"), 0);
}

// Each pass takes away one of the two conditions for logging: first the opener with logging on,
// then the switch with an opener present.
TEST_F(MemoryTest, NothingIsLoggedWhileLoggingIsOffOrWithoutAnOpener)
{
    for (int withOpener = 0; withOpener < 2; withOpener++) {
        LogToTemp();
        if (withOpener)
            lmem_SetLog(0);
        else
            lmem_SetLogOpener(nullptr);
        // A refused request, an allocation with its free, and a dump are the calls that write
        // lines in the other tests.
        lmem_Alloc(&gPool, 0, "zero");
        lmem_Free(lmem_Alloc(&gPool, 10, "x"), "x");
        lmem_DumpPool(&gPool);
        EXPECT_FALSE(fs::exists(root_ / "error.log")) << withOpener;
        // Each pass makes its own folder, and TearDown knows only the last one.
        fs::remove_all(root_);
    }
}

TEST_F(MemoryTest, LogsFailuresWithTheirTags)
{
    LogToTemp();
    EXPECT_EQ(lmem_Alloc(&gPool, 0, "textRAM"), nullptr);
    // The pool size itself can never be served, since header and guard come on top.
    EXPECT_EQ(lmem_Alloc(&gPool, kPoolSize, "levelMem"), nullptr);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{ "WARNING: lmem_Alloc(); call with ZERO size! (textRAM)",
                                                     "ERROR: lmem_Alloc(); no memory! (levelMem)" }));
}

TEST_F(MemoryTest, LogsAllocationsAndTheDump)
{
    LogToTemp();
    u8* split = static_cast<u8*>(lmem_Alloc(&gPool, 16, "tplRAM"));
    ASSERT_NE(split, nullptr);
    const std::vector<std::string> lines = LogLines();
    // One line for the allocation and twelve for the dump that follows it.
    ASSERT_EQ(lines.size(), 13u);
    ASSERT_EQ(lines[0].size(), 15u);
    ASSERT_EQ(lines[0].substr(0, 6), "ALLOC:");
    ASSERT_EQ(lines[0].substr(8), ":tplRAM");
    // The fill byte depends on how many blocks were handed out earlier, so it is read from the log
    // and then compared with the memory.
    const int fill = std::stoi(lines[0].substr(6, 2), nullptr, 16);
    char lowByte[8];
    std::snprintf(lowByte, sizeof lowByte, "%02x", fill);
    EXPECT_EQ(lines[0].substr(6, 2), lowByte);
    EXPECT_EQ(fill, split[0]);
    std::string guardHex, guardText;
    for (int i = 0; i < 16; i++) {
        char cell[8];
        std::snprintf(cell, sizeof cell, " %02x", fill);
        guardHex += cell;
        // Bytes from 32 to 127 print as characters and others as a dot, each followed by a space.
        guardText += (fill >= 32 && fill <= 127 ? std::string(1, static_cast<char>(fill)) : ".") + " ";
    }
    const std::vector<std::string> dump = {
        " DUMP MemoryPool " + Hex(&gPool),
        " Mem : " + Hex(gMemory) + " - " + Hex(gMemory + kPoolSize),
        " Spce: 65536 (64k)",
        " Free: " + std::to_string(kPoolSize - Consumed(16)) + " (" + std::to_string((kPoolSize - Consumed(16)) >> 10) +
            "k)",
        "FREE---",
        BlockLine(gPool.free),
        "-------",
        "USED---",
        BlockLine(Header(split)),
        guardHex,
        guardText,
        "-------",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), dump);

    // A write past the requested size shows in the guard bytes of the next dump: they start
    // 4084 bytes before the block's end.
    u8* guard = reinterpret_cast<u8*>(const_cast<MemBlock*>(Header(split))) + Header(split)->size - 4084;
    for (int i = 0; i < 16; i++) guard[i] = static_cast<u8>('A' + i);
    // Removed first so that the lines read back belong to the second dump alone.
    fs::remove(root_ / "error.log");
    lmem_DumpPool(&gPool);
    const std::vector<std::string> again = LogLines();
    ASSERT_EQ(again.size(), 12u);
    EXPECT_EQ(again[9], " 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50");
    EXPECT_EQ(again[10], "A B C D E F G H I J K L M N O P ");
}

// The 16 spare bytes are too few to split off, so the block is taken whole. That path logs a
// decimal counter before the tag instead of the ALLOC line, and the counter's low byte is the fill
// byte.
TEST_F(MemoryTest, LogsAWholeBlockWithTheCounter)
{
    Init(Consumed(1) + 16);
    LogToTemp();
    u8* a = static_cast<u8*>(lmem_Alloc(&gPool, 1, "sounds"));
    ASSERT_NE(a, nullptr);
    const std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    const size_t colon = lines[0].find(':');
    ASSERT_NE(colon, std::string::npos);
    EXPECT_EQ(lines[0].substr(colon), ":sounds");
    const std::string count = lines[0].substr(0, colon);
    ASSERT_FALSE(count.empty());
    EXPECT_EQ(count.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(std::stol(count) & 0xFF, a[0]);
}

TEST_F(MemoryTest, LogsAFreeAroundTwoDumps)
{
    // Allocated before logging starts, so the file holds only what the free writes.
    void* p = lmem_Alloc(&gPool, 1, "objectData");
    LogToTemp();
    ASSERT_EQ(lmem_Free(p, "objectData"), 0);
    std::vector<std::string> lines = LogLines();
    // The dump before has 12 lines (one free and one used block), the one after 9 (one free block).
    const std::string sep = "---------------------------------";
    // In order: the heading, the dump before, a blank line and a separator, the same again, two
    // more heading lines, the dump after, and the closing lines, 34 in all.
    ASSERT_EQ(lines.size(), 3u + 12 + 2 + 2 + 1 + 1 + 9 + 2 + 2);
    EXPECT_EQ(lines[0], sep);
    EXPECT_EQ(lines[1], "FREE:objectData");
    EXPECT_EQ(lines[2], sep);
    EXPECT_EQ(lines[3].rfind(" DUMP MemoryPool ", 0), 0u);
    EXPECT_EQ(lines[14], "-------");
    EXPECT_EQ(lines[15], "");
    EXPECT_EQ(lines[16], sep);
    EXPECT_EQ(lines[17], "");
    EXPECT_EQ(lines[18], sep);
    EXPECT_EQ(lines[19], "----FREEE (after)----------------");
    EXPECT_EQ(lines[20], sep);
    EXPECT_EQ(lines[21].rfind(" DUMP MemoryPool ", 0), 0u);
    EXPECT_EQ(lines[26], BlockLine(gPool.free));
    EXPECT_EQ(lines[28], "USED---");
    EXPECT_EQ(lines[29], "-------");
    EXPECT_EQ(lines[30], "");
    EXPECT_EQ(lines[31], sep);
    EXPECT_EQ(lines[32], "----EOF--------------------------");
    EXPECT_EQ(lines[33], sep);
}

}   // namespace
