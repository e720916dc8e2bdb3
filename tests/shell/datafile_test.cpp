// Data files: local and CD copies, CMP archives, the map tables and the per-map load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "foundation/memory.h"
#include "render/anim.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/rules.h"
#include "shell/settings.h"
#include "tests/support/temp_folder.h"
#include "tools/archive_writer.h"
#include "tools/level_writer.h"
#include "tools/rules_writer.h"
#include "tools/sprite_writer.h"
#include "tools/tpl_writer.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own home, data and CD folders under one temporary root and points the
// program at them by environment variables. The game path "D:\\" then stands for the CD folder,
// and the loader's globals start from a known state.
class DataFileTest : public ::testing::Test {
protected:
    static constexpr const char* kVars[3] = { "QUILLHAVEN_HOME", "QUILLHAVEN_DATA", "QUILLHAVEN_CD" };
    std::string root, home, data, cd;
    std::string saved[3];
    // Tells a variable that was unset from one that was empty, so that TearDown can remove the
    // first kind and restore the second.
    bool hadVar[3] = {};

    void SetUp() override
    {
        root = tst_TempFolder("datafile");
        ASSERT_FALSE(root.empty());
        home = root + "/home", data = root + "/data", cd = root + "/cd";
        for (const std::string& d : { home, data, cd }) ASSERT_TRUE(bw_MakeHostFolders(d));
        for (int i = 0; i < 3; i++) {
            // The value is copied into a string straight away, as the pointer from getenv need not
            // stay valid once setenv changes the same variable.
            const char* old = getenv(kVars[i]);
            saved[i] = old ? old : "";
            hadVar[i] = old != nullptr;
        }
        setenv("QUILLHAVEN_HOME", home.c_str(), 1);
        setenv("QUILLHAVEN_DATA", data.c_str(), 1);
        setenv("QUILLHAVEN_CD", cd.c_str(), 1);
        snprintf(gCdPath, sizeof gCdPath, "D:\\");
        gCopyToDisk = 0;
        gLoRes = 0;
        gTextureMemory = 0;   // with the device caps, decides the depth the texture sets are read at
        gDeviceCaps = 0;
        gLanguage = 1;
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        lev_FreeBlob();
        // With no current entry, the next map load counts as the first and reads the rules again;
        // otherwise a map loaded by an earlier test could suppress that.
        gCurrentMapEntry = nullptr;
        gRegionNames[0] = nullptr;
        gMapScreen = nullptr;
    }

    void TearDown() override
    {
        lev_FreeBlob();
        gCdPath[0] = 0;
        gCopyToDisk = 0;
        for (int i = 0; i < 3; i++) {
            if (hadVar[i])
                setenv(kVars[i], saved[i].c_str(), 1);
            else
                unsetenv(kVars[i]);
        }
        std::string cmd = "rm -rf '" + root + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }

    void Write(const std::string& folder, const std::string& relative, const std::string& text)
    {
        Write(folder, relative, Bytes(text.begin(), text.end()));
    }
    void Write(const std::string& folder, const std::string& relative, const Bytes& bytes)
    {
        std::string path = folder + "/" + relative;
        // Makes the parent folders first, so a test can name a nested file directly. A failing
        // ASSERT here ends just this helper and not the calling test, though it still marks the
        // test as failed.
        ASSERT_TRUE(bw_MakeHostFolders(path.substr(0, path.rfind('/'))));
        ASSERT_TRUE(bw_WriteHostFile(path, bytes));
    }
    // Reads from the current position to the end of the file, then closes it, so the caller must
    // not use the handle afterwards. For an archive member that can mean reading on into the
    // members behind it.
    static std::string ReadAll(FILE* f)
    {
        std::string s;
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        fclose(f);
        return s;
    }
    static std::string HostText(const std::string& path)
    {
        FILE* f = fopen(path.c_str(), "rb");
        // A text in place of an empty string, so that a file that is absent cannot be mistaken for
        // one that is there but empty.
        return f ? ReadAll(f) : std::string("<missing>");
    }
    static void SetTime(const std::string& path, time_t t)
    {
        struct utimbuf times = { t, t };
        ASSERT_EQ(utime(path.c_str(), &times), 0);
    }
};

TEST_F(DataFileTest, CdCopyIsOpenedWhenThereIsNoLocalFile)
{
    Write(cd, "LEV/DREAMER.CMP", "from the cd");
    FILE* f = dat_OpenFile("LEV\\DREAMER.CMP", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "from the cd");
    char path[DAT_PATH_SIZE];
    // With a path buffer, dat_OpenFile opens nothing: it writes the name it would use and returns
    // null. Null is therefore the expected answer here and not a failure.
    EXPECT_EQ(dat_OpenFile("LEV\\DREAMER.CMP", path), nullptr);
    EXPECT_STREQ(path, "D:\\LEV\\DREAMER.CMP");
}

TEST_F(DataFileTest, LocalFileIsPreferredToTheCd)
{
    Write(cd, "LEV/DREAMER.CMP", "from the cd");
    Write(data, "LEV/DREAMER.CMP", "installed");
    FILE* f = dat_OpenFile("LEV\\DREAMER.CMP", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "installed");
    char path[DAT_PATH_SIZE];
    EXPECT_EQ(dat_OpenFile("LEV\\DREAMER.CMP", path), nullptr);
    // The name comes back without the "D:\\" in front, which shows that the local copy was chosen.
    EXPECT_STREQ(path, "LEV\\DREAMER.CMP");
}

TEST_F(DataFileTest, WithoutACdCopyTheNameIsUsedAsItIs)
{
    Write(data, "RUL/DREAMER.RUL", "rules");
    char path[DAT_PATH_SIZE];
    EXPECT_EQ(dat_OpenFile("RUL\\DREAMER.RUL", path), nullptr);
    EXPECT_STREQ(path, "RUL\\DREAMER.RUL");
    EXPECT_EQ(dat_OpenFile("RUL\\MISSING.RUL", nullptr), nullptr);
    // An empty CD path stands for no CD at all; local files must still open.
    gCdPath[0] = 0;
    FILE* f = dat_OpenFile("RUL\\DREAMER.RUL", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "rules");
}

TEST_F(DataFileTest, CopyToDiskCopiesMissingChangedAndNewerFiles)
{
    gCopyToDisk = 1;
    Write(cd, "GFX/HI/DREAMER.TPL", "version one");
    // The open itself makes the local copy, so its contents can be checked in the home folder
    // directly afterwards.
    FILE* f = dat_OpenFile("GFX\\HI\\DREAMER.TPL", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "version one");
    const std::string local = home + "/GFX/HI/DREAMER.TPL";
    EXPECT_EQ(HostText(local), "version one");

    // Same size, local copy newer: kept.
    Write(home, "GFX/HI/DREAMER.TPL", "version 1!!");
    // Both texts are 11 bytes long, so the size gives no reason to copy and the file times alone
    // decide. The local text differs, which makes an unwanted copy visible.
    SetTime(cd + "/GFX/HI/DREAMER.TPL", 1000000);
    SetTime(local, 2000000);
    fclose(dat_OpenFile("GFX\\HI\\DREAMER.TPL", nullptr));
    EXPECT_EQ(HostText(local), "version 1!!");

    // Same size, CD copy newer: copied.
    SetTime(cd + "/GFX/HI/DREAMER.TPL", 3000000);
    fclose(dat_OpenFile("GFX\\HI\\DREAMER.TPL", nullptr));
    EXPECT_EQ(HostText(local), "version one");

    // Different size, local newer: copied.
    Write(cd, "GFX/HI/DREAMER.TPL", "version two, longer");
    // The CD file is made the older one again, so its time speaks against copying. Only the size,
    // 19 bytes against 11, can cause the copy.
    SetTime(cd + "/GFX/HI/DREAMER.TPL", 1000000);
    fclose(dat_OpenFile("GFX\\HI\\DREAMER.TPL", nullptr));
    EXPECT_EQ(HostText(local), "version two, longer");
}

TEST_F(DataFileTest, CopyToDiskOffNeverWrites)
{
    Write(cd, "SFX/DREAMER.SBK", "bank");
    fclose(dat_OpenFile("SFX\\DREAMER.SBK", nullptr));
    EXPECT_EQ(HostText(home + "/SFX/DREAMER.SBK"), "<missing>");
}

Bytes Member(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST_F(DataFileTest, ArchiveMembersAreFoundByExactName)
{
    Write(data, "LEV/TEST.CMP",
          arcw_Build({ { "A.LEV", Member("first") }, { "DREAMER.LEV", Member("second member") } }));
    // Starts at a value that no case expects, so the test sees whether the call really writes the
    // size, including the 0 it must write on failure.
    u32 size = 99;
    FILE* f = dat_OpenCmpMember("LEV\\TEST.CMP", "DREAMER.LEV", &size);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(size, 13u);
    // One byte longer than the 13 bytes read and zeroed, which gives the string comparison its
    // closing NUL.
    char buf[14] = {};
    EXPECT_EQ(fread(buf, 1, 13, f), 13u);
    EXPECT_STREQ(buf, "second member");
    fclose(f);
    // The names are near misses: wrong case, a name cut short and one with a space added. A search
    // that ignores case or compares a prefix would accept one of them.
    const char* missing[] = { "dreamer.lev", "DREAMER", "DREAMER.LEV ", "B.LEV", "" };
    for (const char* name : missing) {
        size = 99;
        EXPECT_EQ(dat_OpenCmpMember("LEV\\TEST.CMP", name, &size), nullptr) << name;
        EXPECT_EQ(size, 0u) << name;
    }
    EXPECT_EQ(dat_OpenCmpMember("LEV\\NONE.CMP", "A.LEV", &size), nullptr);
}

TEST_F(DataFileTest, FullDirectoryIsSearchedToItsEndAndNoFurther)
{
    std::vector<ArchiveMember> members;
    for (int i = 0; i < 64; i++) {
        char name[8], text[8];
        std::snprintf(name, sizeof name, "M%d", i);
        std::snprintf(text, sizeof text, "#%d", i);
        members.push_back({ name, Member(text) });
    }
    // The first member's data looks like a directory entry right after the directory.
    Bytes ghost;
    // The bytes have the form of a directory entry: a 24-byte name, a size and an offset. With 64
    // entries of 32 bytes the directory ends at 2048, and a search that went one entry too far
    // would find GHOST there.
    bw_Name(ghost, "GHOST", 24);
    bw_U32(ghost, 4);
    bw_U32(ghost, 0);
    members[0].data = ghost;
    members[63].name = "MEMBER_NAME_OF_24_CHARSX";   // fills its field, no NUL
    Write(data, "LEV/FULL.CMP", arcw_Build(members));
    u32 size;
    FILE* f = dat_OpenCmpMember("LEV\\FULL.CMP", "MEMBER_NAME_OF_24_CHARSX", &size);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(ReadAll(f), "#63");   // the last member runs to the end of the file
    f = dat_OpenCmpMember("LEV\\FULL.CMP", "M62", &size);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(size, 3u);
    // The stream does not stop at the member's end, so the text is cut to the reported size; what
    // follows in the file is member 63.
    EXPECT_EQ(ReadAll(f).substr(0, size), "#62");
    EXPECT_EQ(dat_OpenCmpMember("LEV\\FULL.CMP", "GHOST", &size), nullptr);
    // This is the full name without its last letter. It must not match, so the comparison has to
    // cover all 24 bytes even where no NUL ends the name.
    EXPECT_EQ(dat_OpenCmpMember("LEV\\FULL.CMP", "MEMBER_NAME_OF_24_CHARS", &size), nullptr);
}

struct BadArchive {
    const char* what;
    u32 size, offset;
    size_t keep;   // bytes of the file kept; 0 = all
};

TEST_F(DataFileTest, BadArchivesFailCleanly)
{
    // The member "hello" has 5 bytes, so size 6 or offset 1 reaches just one byte too far. In the
    // wrapping case 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would look like a valid end if the
    // sum were not made wider.
    const BadArchive cases[] = {
        { "truncated directory", 5, 0, 1000 }, { "empty file", 5, 0, 1 },
        { "member past the end", 6, 0, 0 },    { "offset past the end", 5, 1, 0 },
        { "huge offset", 5, 0xFFFFFFF0, 0 },   { "offset and size wrap", 0x20, 0xFFFFFFF0, 0 },
        { "huge size", 0xFFFFFFFF, 0, 0 },
    };
    for (const BadArchive& c : cases) {
        Bytes file = arcw_Build({ { "X.LEV", Member("hello") } });
        // Overwrites the first directory entry after the archive is built: the size lies at byte
        // 24, behind the name, and the offset at byte 28.
        bw_PutU32(file, 24, c.size);
        bw_PutU32(file, 28, c.offset);
        // keep is one more than the number of bytes left: 1000 leaves 999, and 1 leaves an empty
        // file. That frees 0 to mean that the file is not cut.
        if (c.keep) file.resize(c.keep - 1);
        Write(data, "LEV/BAD.CMP", file);
        u32 size = 99;
        testing::internal::CaptureStdout();
        EXPECT_EQ(dat_OpenCmpMember("LEV\\BAD.CMP", "X.LEV", &size), nullptr) << c.what;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(size, 0u) << c.what;
        // Counting line ends checks that each bad archive is reported, and with one line only.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what;
    }
}

TEST_F(DataFileTest, MapTablesHoldTheRowsOfEveryRegion)
{
    // Regions count from 1, so entry 0 is a filler. The others add up to 13 + 23 + 10 + 29 + 20 +
    // 20 + 8 + 11 = 134, the total checked below.
    const int counts[] = { 0, 13, 23, 10, 29, 20, 20, 8, 11 };
    int total = 0;
    for (int r = 1; r <= REGION_COUNT; r++) {
        EXPECT_EQ(gMapCounts[r], counts[r]);
        for (int m = 0; m < gMapCounts[r]; m++) {
            const MapEntry& e = gMapTables[r][m];
            EXPECT_EQ(std::stoi(e.mapNumber), m + 1);
            EXPECT_NE(e.setName, nullptr);
            EXPECT_TRUE(e.keptSlot <= 21 || e.keptSlot == MAP_NO_KEPT_STATE);
            // A map without a level member must not claim a slot for kept state.
            if (!e.levelMember) {
                EXPECT_EQ(e.keptSlot, MAP_NO_KEPT_STATE);
            }
            total++;
        }
    }
    EXPECT_EQ(total, 134);
    const MapEntry& town = gMapTables[1][0];
    EXPECT_STREQ(town.levelMember, "DREAMER");
    EXPECT_STREQ(town.music, "DREAMERTOWN");
    EXPECT_STREQ(town.lightPreset1, "SUNNY");
    EXPECT_STREQ(town.sky, "GREEN");
    const MapEntry& storm = gMapTables[1][11];
    EXPECT_EQ(storm.group, 2);
    EXPECT_EQ(storm.keptSlot, 11);
    EXPECT_STREQ(storm.weather, "RAINSTORM");
    EXPECT_STREQ(gMapTables[3][2].mapScreenKey, "HIVE_3");
    // Maps 12 to 15 of region 2 share the slots of maps 8 to 11: for m = 12, row 11 is compared
    // with row 7.
    for (int m = 12; m <= 15; m++) EXPECT_EQ(gMapTables[2][m - 1].keptSlot, gMapTables[2][m - 5].keptSlot);
    EXPECT_EQ(gMapTables[4][28].keptSlot, 21);
    EXPECT_EQ(gMapTables[7][6].keptSlot, MAP_NO_KEPT_STATE);
}

TEST(MapScreenTableTest, EveryRowBelongsToAMapAndTheLastEndsTheTable)
{
    EXPECT_EQ(gMapScreens[MAP_SCREEN_ROWS - 1].key, nullptr);
    int regionsWithRows[REGION_COUNT + 1] = {};
    for (int i = 0; i < MAP_SCREEN_ROWS - 1; i++) {
        const MapScreenEntry& row = gMapScreens[i];
        ASSERT_NE(row.key, nullptr) << i;
        ASSERT_NE(row.textureMember, nullptr) << row.key;
        EXPECT_EQ(row.placement, 0x6464u) << row.key;
        // Comparing with the rows before it is enough to prove that no key occurs twice.
        for (int k = 0; k < i; k++) EXPECT_STRNE(gMapScreens[k].key, row.key);
        int owner = 0;
        for (int r = 1; r <= REGION_COUNT && !owner; r++)
            for (int m = 0; m < gMapCounts[r]; m++) {
                const MapEntry& e = gMapTables[r][m];
                // A map without its own map-screen key goes by its level member. The search ends
                // with the first region that uses the key, and the row is counted for that region.
                const char* key = e.mapScreenKey ? e.mapScreenKey : e.levelMember;
                if (key && std::strcmp(key, row.key) == 0) owner = r;
            }
        EXPECT_NE(owner, 0) << row.key << " is no map's map-screen key";
        regionsWithRows[owner]++;
    }
    for (int r = 1; r <= REGION_COUNT; r++) EXPECT_GT(regionsWithRows[r], 0) << r;
    EXPECT_STREQ(gMapScreens[0].key, "DREAMER");
}

// Adds a small set of levels and rules to the folders. The two levels differ in width, 16 and 8
// columns, and the rules of the two regions in their attacks, so a test can tell what was loaded.
class MapLoadTest : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        Write(data, "LEV/DREAMER.CMP",
              arcw_Build({ { "DREAMER.LEV", levw_Build(levw_SampleTown(16, 16)) },
                           { "DREAMER_HAUS1.LEV", levw_Build(levw_SampleTown(8, 8)) } }));
        Write(data, "RUL/DREAMER.RUL", rulw_SampleTown());
        Write(data, "RUL/STEAMER.RUL", rulw_Build({}, { rulw_Attack("W_STEAM", 1, 1, 0) }));
    }
    // lev_LoadMap takes its region and map from the globals. Its output is captured and dropped,
    // as many of these loads lack files on purpose.
    void Load(int region, int map)
    {
        gRegionNumber = region;
        gMapNumber = map;
        testing::internal::CaptureStdout();
        lev_LoadMap();
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(MapLoadTest, FirstMapLoadsRulesAndBlob)
{
    Load(1, 1);
    EXPECT_EQ(gCurrentMapEntry, &gMapTables[1][0]);
    EXPECT_STREQ(gRegionNames[0], "DREAMER");
    ASSERT_NE(gLevelBlob, nullptr);
    EXPECT_EQ(gLevelMapColumns, 16);
    EXPECT_NE(rul_FindAttack("W_SWORD"), nullptr);
    EXPECT_EQ(gMapScreen, nullptr);   // no map-screen archive
}

TEST_F(MapLoadTest, SameRegionKeepsRulesAndReloadsTheBlob)
{
    Load(1, 1);
    Write(data, "RUL/DREAMER.RUL", rulw_Build({}, {}));   // would empty the tables if read again
    Load(1, 2);
    EXPECT_NE(rul_FindAttack("W_SWORD"), nullptr);
    ASSERT_NE(gLevelBlob, nullptr);
    EXPECT_EQ(gLevelMapColumns, 8);
    EXPECT_EQ(gCurrentMapEntry, &gMapTables[1][1]);
}

TEST_F(MapLoadTest, RegionChangeAndLostEntryReloadRules)
{
    Load(1, 1);
    Load(2, 1);
    EXPECT_STREQ(gRegionNames[0], "STEAMER");
    // The old region's attack must be gone as well as the new one present, so the tables are
    // replaced and not added to.
    EXPECT_EQ(rul_FindAttack("W_SWORD"), nullptr);
    EXPECT_NE(rul_FindAttack("W_STEAM"), nullptr);
    EXPECT_EQ(gLevelBlob, nullptr);   // no CRYPT archive
    Load(1, 1);
    // The rules file is changed on disk while its region stays loaded. W_NEW can appear only if
    // clearing the entry below makes the same region's rules be read again.
    Write(data, "RUL/DREAMER.RUL", rulw_Build({}, { rulw_Attack("W_NEW", 1, 1, 0) }));
    gCurrentMapEntry = nullptr;   // as after a quick load
    Load(1, 1);
    EXPECT_NE(rul_FindAttack("W_NEW"), nullptr);
}

TEST_F(MapLoadTest, DefaultsAreFilledInTheRow)
{
    Load(1, 12);
    // The load writes its defaults into the table row itself, so they can be read from gMapTables
    // afterwards.
    EXPECT_STREQ(gMapTables[1][11].lightPreset2, "DREAMERNIGHT");
    EXPECT_STREQ(gMapTables[1][11].mapScreenKey, "DREAMER");
    ASSERT_NE(gLevelBlob, nullptr);
}

// A map-screen member: `pages` pages of both depths (`declared` in its count), a frame sprite, a
// place and one area.
Bytes MapMember(u32 pages, u32 declared)
{
    TplDesc d;
    d.pages8.assign(pages, Bytes(TPLW_PAGE8, 1));
    d.pages16.assign(pages, std::vector<u16>(TPLW_TEXELS, 0x8000));
    Sprite place = spw_Sprite(0, 0, 0, 8, 8);
    place.x = 10, place.y = 20;
    d.tail = spw_MenuTail({ { "MAPFRAME", spw_Sprite(0, 0, 0, 8, 8) } }, { { "TOWN", place } },
                          spw_MapAreas({ "TOWN" }, { { 0, 0, 0, 1, 2, 3, 4 } }));
    Bytes b = tplw_Build(d);
    // Overwrites the page count in the first four bytes after building, so that a member can
    // declare more pages than it holds.
    bw_PutU32(b, 0, declared);
    return b;
}

TEST_F(MapLoadTest, MapScreenIsLoadedWhenItsKeyChanges)
{
    Write(data, "LEV/MAP_HI/DREAMER.CMP", arcw_Build({ { "DREAMER.TPL", MapMember(1, 1) } }));
    Load(1, 1);
    ASSERT_NE(gMapScreen, nullptr);
    EXPECT_STREQ(gMapScreen->key, "DREAMER");
    Load(1, 12);   // the same key: kept
    ASSERT_NE(gMapScreen, nullptr);
    EXPECT_STREQ(gMapScreen->key, "DREAMER");
    Load(1, 2);   // a row whose member is not in the archive
    EXPECT_EQ(gMapScreen, nullptr);
    Load(1, 1);
    ASSERT_NE(gMapScreen, nullptr);
    Load(4, 13);   // no row for a map without a level member
    EXPECT_EQ(gMapScreen, nullptr);
}

TEST_F(MapLoadTest, RefusedOrMissingMapScreenLeavesNoSpritesOrAreas)
{
    // DREAMER_HAUS1 counts two pages but holds one; the next member would supply the rest.
    Write(data, "LEV/MAP_HI/DREAMER.CMP",
          arcw_Build({ { "DREAMER.TPL", MapMember(1, 1) },
                       { "DREAMER_HAUS1.TPL", MapMember(1, 2) },
                       { "FILLER.TPL", MapMember(2, 2) } }));
    struct Case {
        // A good load of map 1 stands before each failing one, so the sprite, place and area
        // tables are full at that moment and anything not cleared would show.
        int map;
        bool loaded;
    } cases[] = { { 1, true }, { 2, false }, { 1, true }, { 3, false }, { 1, true }, { 11, false } };
    for (const Case& c : cases) {
        Load(1, c.map);
        EXPECT_EQ(gMapScreen != nullptr, c.loaded) << c.map;
        EXPECT_EQ(gMapSprites[0].count, c.loaded ? 1u : 0u) << c.map;
        EXPECT_EQ(anm_GetMapPlaces(nullptr, nullptr), c.loaded ? 1 : 0) << c.map;
        EXPECT_EQ(gMapAreaCount, c.loaded ? 1u : 0u) << c.map;
        EXPECT_EQ(gMapRectCount, c.loaded ? 1u : 0u) << c.map;
    }
}

// Counts the process's open descriptors through Linux's /proc. Listing the folder opens one as
// well, but it does so in both counts and cancels out in the comparison.
int OpenFileCount() { return int(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator())); }

TEST_F(MapLoadTest, GlobalsComeFromTheSetsOfTheResolution)
{
    // The key and quest sets are missing; the menu set is read from the folder of the resolution.
    TplDesc hi = tplw_Sample(1, true);
    hi.tail = spw_MenuTail({ { "HI_MARK", spw_Sprite(0, 0, 0, 8, 8) } }, {}, {});
    Write(data, "GFX/HI/LSM.TPL", tplw_Build(hi));
    TplDesc lo = tplw_Sample(1, false);
    lo.tail = spw_MenuTail({ { "LO_MARK", spw_Sprite(0, 0, 0, 8, 8) } }, {}, {});
    Write(data, "GFX/LSM.TPL", tplw_Build(lo));
    // Taken after the test files are written, so that a difference at the end comes from
    // lev_LoadGlobals alone.
    int open = OpenFileCount();
    testing::internal::CaptureStdout();
    lev_LoadGlobals();
    EXPECT_NE(anm_FindLsmSprite("HI_MARK"), nullptr);
    // Switches the read from GFX/HI to GFX. The sprite of the first set must then be gone, so a
    // second load replaces the groups.
    gLoRes = 1;
    lev_LoadGlobals();
    EXPECT_NE(anm_FindLsmSprite("LO_MARK"), nullptr);
    EXPECT_EQ(anm_FindLsmSprite("HI_MARK"), nullptr);
    gLoRes = 0;
    // A damaged set leaves the menu groups empty.
    Write(data, "GFX/HI/LSM.TPL", "lsm");
    lev_LoadGlobals();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gLsmSprites[0].count, 0u);
    EXPECT_EQ(gLsmSprites[1].count, 0u);
    EXPECT_EQ(OpenFileCount(), open);   // every set read is closed again
}

TEST_F(MapLoadTest, MapWithoutALevelMemberHasNoBlob)
{
    Load(4, 13);
    EXPECT_EQ(gLevelBlob, nullptr);
    EXPECT_EQ(gMapScreen, nullptr);
    // The map still becomes the current one: having no level member is a valid state of a row,
    // unlike a map number outside the tables.
    EXPECT_EQ(gCurrentMapEntry, &gMapTables[4][12]);
}

TEST_F(MapLoadTest, MapOutsideTheTablesLoadsNothing)
{
    // Region 1 has 13 maps, so 14 is one past its last, and region 9 is one past the last region.
    // Both numbers must be checked before the tables are indexed.
    Load(1, 14);
    EXPECT_EQ(gCurrentMapEntry, nullptr);
    Load(9, 1);
    EXPECT_EQ(gCurrentMapEntry, nullptr);
    EXPECT_EQ(gLevelBlob, nullptr);
}

}   // namespace
