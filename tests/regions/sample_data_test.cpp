// The whole written sample data set, as the game reads it: every map of every region entered with
// each sprite in its world having the animation it asks for, every set holding every item's icon,
// every track a region's scripts play named in the music list with its file, and every map given
// its music and bank there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "audio/music.h"
#include "foundation/units.h"
#include "shell/datafile.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/support/sample_data.h"
#include "ui/items.h"
#include "world/object.h"

namespace {

class SampleDataTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        gFrameStep = 4096;
        ASSERT_EQ(tst_MakeSampleData(folder_, folder_ + "/mkdata.log"), 0) << "mkdata failed or is not built";
    }
    // Map `map` of `region` entered through the map change; false when the sample has no such map.
    static bool Enter(int region, int map)
    {
        app_RequestMapChange(region, map, 0, 0);
        for (int frame = 0; frame < 3 && !app_ChangeMap(); frame++) {}
        return gLevelHeader && gRegionNumber == region && gMapNumber == map;
    }
    // The music list read by the game names the track.
    static bool Listed(const std::string& name)
    {
        for (const MusicTrack& t : gMusicTracks)
            if (t.name && name == t.name) return true;
        return false;
    }
};

TEST_F(SampleDataTest, EverySpriteOfEveryMapHasItsAnimation)
{
    // The town's quest items name no picture in the town's object table: they lie unseen.
    const std::set<std::string> unseen = { "Q_ROSE" };
    int maps = 0;
    for (int region = 1; region <= REGION_COUNT; region++)
        for (int map = 1; map <= gMapCounts[region]; map++) {
            if (!Enter(region, map)) continue;
            maps++;
            std::vector<std::string> missing;
            for (int i = 0; i < gLiveCount; i++) {
                const GameObject* o = gCurrentLive[i];
                if (o->kind != okd_SPRITE || (o->flagsA & ofa_REMOVED)) continue;
                const std::string name = o->name ? o->name : "";
                if (o->visual.sprite.anim.anim == -1 && !unseen.count(name)) missing.push_back(name);
            }
            EXPECT_TRUE(missing.empty()) << "region " << region << " map " << map << ": "
                                         << ::testing::PrintToString(missing);
        }
    EXPECT_GT(maps, 100);
}

// The hero carries his items from region to region (the hive takes the steam town's corks on its
// first map), so every set holds the icon of every item the grid, the rings and the pickup
// messages can show, each a picture of its own; none falls back to the checkerboard.
TEST_F(SampleDataTest, EverySetHoldsTheIconOfEveryItem)
{
    std::set<std::string> sets;
    for (int region = 1; region <= REGION_COUNT; region++)
        for (int map = 1; map <= gMapCounts[region]; map++) {
            if (sets.count(gMapTables[region][map - 1].setName)) continue;
            if (!Enter(region, map)) continue;
            sets.insert(gCurrentMapEntry->setName);
            const Sprite* placeholder = anm_FindSprite("CHECKBOARD");
            std::vector<std::string> missing, shared;
            std::set<std::tuple<int, int, int, int>> pictures;
            for (const ItemCount* row = gItemCounts; row->key; row++) {
                const std::string key = row->key;
                if (!row->icon || row->icon == placeholder) {
                    missing.push_back(key);
                    continue;
                }
                // The four point cubes share one icon; the second row of a key is never looked up.
                if (key.rfind("POINTCUBE_", 0) == 0 && key != "POINTCUBE_STR") continue;
                if (inv_FindItem(row->key) != row) continue;
                const Sprite* s = row->icon;
                if (!pictures.insert({ anm_SpriteTexture(s), s->u, s->v, s->width }).second) shared.push_back(key);
            }
            EXPECT_TRUE(missing.empty()) << gCurrentMapEntry->setName << ": " << ::testing::PrintToString(missing);
            EXPECT_TRUE(shared.empty()) << gCurrentMapEntry->setName << ": " << ::testing::PrintToString(shared);
        }
    EXPECT_GT(sets.size(), 25u);
}

TEST_F(SampleDataTest, EveryTrackTheRegionsPlayIsInTheMusicList)
{
    std::set<std::string> played;
    const std::string call = "mus_Play(\"";
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(QH_SOURCE_DIR) + "/regions")) {
        if (e.path().extension() != ".cpp") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (size_t at = s.find(call); at != std::string::npos; at = s.find(call, at + 1)) {
            const size_t from = at + call.size(), to = s.find('"', from);
            if (to != std::string::npos) played.insert(s.substr(from, to - from));
        }
    }
    ASSERT_GT(played.size(), 10u);
    mus_Play(nullptr);
    for (const std::string& name : played) {
        EXPECT_TRUE(Listed(name)) << name;
        EXPECT_TRUE(std::filesystem::exists(folder_ + "/MUS/" + name + ".WAV")) << name;
    }
}

// Every map of every region gets its music, its sound bank and its reverb from the music list: the
// track is listed with its file, and a map of the sample loads a bank that is there.
TEST_F(SampleDataTest, EveryMapHasItsMusicAndBankInTheMusicList)
{
    EXPECT_LT(std::filesystem::file_size(folder_ + "/MUSIC.CFG"), u64(MUSIC_CFG_SIZE)) << "read whole";
    mus_Play(nullptr);
    for (int region = 1; region <= REGION_COUNT; region++)
        for (int map = 1; map <= gMapCounts[region]; map++) {
            const MapEntry& e = gMapTables[region][map - 1];
            const std::string where = std::to_string(region) + "/" + std::to_string(map);
            if (!e.music || !e.soundBank) {
                ADD_FAILURE() << where << " has no line";
                continue;
            }
            EXPECT_TRUE(Listed(e.music)) << where << " " << e.music;
            EXPECT_TRUE(std::filesystem::exists(folder_ + "/MUS/" + e.music + ".WAV")) << where << " " << e.music;
            const bool sampled = std::filesystem::exists(folder_ + "/LEV/" + e.setName + ".CMP");
            EXPECT_TRUE(!sampled || std::filesystem::exists(folder_ + "/SFX/" + e.soundBank + ".SBK"))
                << where << " " << e.soundBank;
        }
}

}   // namespace
