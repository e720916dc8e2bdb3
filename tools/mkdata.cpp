// tools/mkdata.cpp — `mkdata OUTDIR` writes the sample data set in the game's file formats.
// One function per kind of data; each writes its files below OUTDIR.
#include <cstdio>
#include <string>

#include "tools/archive_writer.h"
#include "tools/canyon_writer.h"
#include "tools/font_writer.h"
#include "tools/forest_writer.h"
#include "tools/hive_writer.h"
#include "tools/keyconfig_writer.h"
#include "tools/level_writer.h"
#include "tools/model_writer.h"
#include "tools/canyon_scenes.h"
#include "tools/movie_writer.h"
#include "tools/rules_writer.h"
#include "tools/ruins_writer.h"
#include "tools/screen_writer.h"
#include "tools/shell_writers.h"
#include "tools/skin_writer.h"
#include "tools/steamtown_writer.h"
#include "tools/sound_writer.h"
#include "tools/sprite_writer.h"
#include "tools/text_writer.h"
#include "tools/title_writer.h"
#include "tools/tower_writer.h"
#include "tools/town_writer.h"
#include "tools/tpl_writer.h"
#include "tools/volcano_writer.h"

static int sFailures;

static void WriteFile(const std::string& outDir, const std::string& folder, const std::string& name, const Bytes& bytes)
{
    std::string dir = folder.empty() ? outDir : outDir + "/" + folder;
    if (!bw_MakeHostFolders(dir) || !bw_WriteHostFile(dir + "/" + name, bytes)) {
        printf("mkdata: cannot write %s/%s\n", dir.c_str(), name.c_str());
        sFailures++;
    }
}

// Region 1: the level archive of the starting town's set: the square (the town by day and by night
// share DREAMER.LEV), its houses, the mother's house where a new game begins and the uncle's cellar.
static void mkd_WriteLevels(const std::string& out)
{
    WriteFile(out, "LEV", "DREAMER.CMP", rgnw_LevelArchive(townw_Levels()));
}

static void mkd_WriteRules(const std::string& out)
{
    WriteFile(out, "RUL", "DREAMER.RUL", rulw_RegionRules(rulw_SampleTown()));
}

// The demo's recording (the hero walks, turns and jumps); the run command puts it in the user folder.
static void mkd_WriteRecording(const std::string& out)
{
    WriteFile(out, "", "QUILHAVN.REC", shw_Recording(shw_SampleWalk()));
}

static void mkd_WriteTextures(const std::string& out)
{
    // The starting town's set: pages drawn by code and the tail with the named sprites, the
    // terrain textures and the hero's animation sets.
    WriteFile(out, "GFX", "DREAMER.TPL", tplw_Build(spw_SampleLevelSet(false)));
    WriteFile(out, "GFX/HI", "DREAMER.TPL", tplw_Build(spw_SampleLevelSet(true)));
    // The key-configuration screen's icons and check boxes, in German and in every other language.
    WriteFile(out, "GFX/HI", "KEY_ENGLISH.TPL", tplw_Build(kfgw_SampleKeySet(false)));
    WriteFile(out, "GFX/HI", "KEY_GERMAN.TPL", tplw_Build(kfgw_SampleKeySet(true)));
}

// The title screen: its texture set (the words "QUILL" and "HAVEN", the logo, the fonts of the
// start menu and the credits) and its level blob.
static void mkd_WriteTitle(const std::string& out)
{
    WriteFile(out, "GFX", "QH_SM.TPL", tplw_Build(ttlw_SampleTitleSet(false)));
    WriteFile(out, "GFX/HI", "QH_SM.TPL", tplw_Build(ttlw_SampleTitleSet(true)));
    WriteFile(out, "LEV", "GLOBAL.LEV", ttlw_SampleGlobalLevel());
}

// The quest log's and the load/save menu's sets and the town's map screen in both resolutions.
static void mkd_WriteScreens(const std::string& out)
{
    WriteFile(out, "GFX", "QUEST.TPL", tplw_Build(scw_SampleQuestSet(false)));
    WriteFile(out, "GFX/HI", "QUEST.TPL", tplw_Build(scw_SampleQuestSet(true)));
    WriteFile(out, "GFX", "LSM.TPL", tplw_Build(scw_SampleLsmSet(false)));
    WriteFile(out, "GFX/HI", "LSM.TPL", tplw_Build(scw_SampleLsmSet(true)));
    // The town's map screen, the member its map-screen row names.
    WriteFile(out, "LEV/MAP", "DREAMER.CMP", arcw_Build({ { "DREAMER.TPL", tplw_Build(scw_SampleTownMap(false)) } }));
    WriteFile(out, "LEV/MAP_HI", "DREAMER.CMP", arcw_Build({ { "DREAMER.TPL", tplw_Build(scw_SampleTownMap(true)) } }));
}

// The texts of the default language folder and of English, and the glyph font files: the default
// language's and the one the European languages share.
static void mkd_WriteTexts(const std::string& out)
{
    for (const char* language : { "TAI", "ENG" }) {
        std::string folder = std::string("TXT/") + language;
        WriteFile(out, folder, "GLOBALS.DLG", dlgw_Build(dlgw_SampleGlobals(language)));
        WriteFile(out, folder, "DREAMER.DLG", dlgw_Build(dlgw_SampleTown(language)));
    }
    Bytes font = fntw_SampleFontFile();
    WriteFile(out, "GFX/HI", "TAI.FNT", font);
    WriteFile(out, "GFX/HI", "LATIN.FNT", font);
}

// The town's bank (menu sounds, footsteps, the ambience of its emitters) and the title's bank.
static void mkd_WriteSounds(const std::string& out)
{
    WriteFile(out, "SFX", "DREAMER.SBK", sndw_BuildBank(sndw_SampleTownSounds()));
    WriteFile(out, "SFX", "QH_SM.SBK", sndw_BuildBank(sndw_SampleMenuSounds()));
}

// The music list, its tracks and the town's speech pack.
static void mkd_WriteMusicAndSpeech(const std::string& out)
{
    std::string list = sndw_SampleMusicList() + cnyw_SceneMusicList();
    list += hivw_MusicList();
    list += ruiw_MusicList();
    list += frsw_MusicList();
    list += stmw_MusicList();
    list += vlcw_FinaleMusicList();
    list += twrw_MusicList();
    list += sndw_RegionMapMusicList();
    WriteFile(out, "", "MUSIC.CFG", Bytes(list.begin(), list.end()));
    for (const DataFile& f : sndw_SampleTracks()) WriteFile(out, "MUS", f.name.substr(4), f.bytes);
    for (const DataFile& f : cnyw_SceneTracks()) WriteFile(out, "MUS", f.name.substr(4), f.bytes);
    for (const DataFile& f : hivw_Tracks()) WriteFile(out, "MUS", f.name.substr(4), f.bytes);
    for (const DataFile& f : ruiw_Tracks()) WriteFile(out, "MUS", f.name.substr(4), f.bytes);
    for (const DataFile& f : frsw_Tracks()) WriteFile(out, "MUS", f.name.substr(4), f.bytes);
    for (const DataFile& f : stmw_Tracks()) WriteFile(out, "MUS", f.name.substr(4), f.bytes);
    for (const DataFile& f : vlcw_FinaleTracks()) WriteFile(out, "MUS", f.name.substr(4), f.bytes);
    for (const DataFile& f : twrw_Tracks()) WriteFile(out, "MUS", f.name.substr(4), f.bytes);
    for (const DataFile& f : sndw_RegionMapTracks()) WriteFile(out, "MUS", f.name.substr(4), f.bytes);
    WriteFile(out, "SPC", "DREAMER.PCK", sndw_SampleSpeechPack());
}

// The set-up program's skin: its bitmaps, icon and window region, found by resource ID.
static void mkd_WriteSetupSkin(const std::string& out)
{
    for (const SkinFile& f : skw_SampleSkin()) WriteFile(out, f.folder, f.name, f.bytes);
}

// A region's files, each in the folder its name gives.
static void mkd_WriteRegion(const std::string& out, std::vector<RegionArchive> archives, const RegionFiles& r)
{
    for (DataFile& f : rgnw_RegionFiles(std::move(archives), r)) {
        std::string path = f.name;
        for (char& c : path)
            if (c == '\\') c = '/';
        const size_t slash = path.rfind('/');
        WriteFile(out, path.substr(0, slash), path.substr(slash + 1), f.bytes);
    }
}

// Region 5, the canyon and its mine.
static void mkd_WriteCanyon(const std::string& out)
{
    mkd_WriteRegion(
        out, cnyw_Archives(),
        { "CANYON", cnyw_AddPictures, cnyw_AddTextures, cnyw_AddSounds, cnyw_Texts, cnyw_Rules, cnyw_SpeechPack });
}

// Region 7, the volcano: the Shach village, its dungeons, the outer volcano and the shooter map.
static void mkd_WriteVolcano(const std::string& out)
{
    mkd_WriteRegion(out, vlcw_Archives(),
                    { "VULCANO", vlcw_AddPictures, nullptr, vlcw_AddSounds, vlcw_Texts, vlcw_Rules, vlcw_SpeechPack });
}

// Region 2, the steam town: the crypt, the mine, the town by day and night and its houses.
static void mkd_WriteSteamTown(const std::string& out)
{
    mkd_WriteRegion(out, stmw_Archives(),
                    { "STEAMER", stmw_AddPictures, stmw_AddTextures, stmw_AddSounds, stmw_Texts, stmw_Rules, stmw_SpeechPack });
}

// Region 8, the ruins: the level archive, texture set and sound bank of each of its sets, and the
// region's texts, rules and speech.
static void mkd_WriteRuins(const std::string& out)
{
    mkd_WriteRegion(out, ruiw_Archives(),
                    { "RUINS", ruiw_AddPictures, ruiw_AddTextures, ruiw_AddSounds, ruiw_Texts, ruiw_Rules, ruiw_SpeechPack });
}

// Region 6, the tower: its rooms, the mountain path and the summit.
static void mkd_WriteTower(const std::string& out)
{
    mkd_WriteRegion(out, twrw_Archives(),
                    { "TOWER", twrw_AddPictures, twrw_AddTextures, twrw_AddSounds, twrw_Texts, twrw_Rules, twrw_SpeechPack });
}

// Region 4, the fairy forest: every set of its map table, the sample maps in four of them.
static void mkd_WriteForest(const std::string& out)
{
    mkd_WriteRegion(out, frsw_Archives(),
                    { "FOREST", frsw_AddPictures, nullptr, frsw_AddSounds, frsw_Texts, frsw_Rules, frsw_SpeechPack });
    // The map screens of the princess's hall and the inn.
    WriteFile(out, "LEV/MAP", "FTOWNS.CMP", frsw_MapScreens()[0].bytes);
    WriteFile(out, "LEV/MAP_HI", "FTOWNS.CMP", frsw_MapScreens()[1].bytes);
}

// Region 3, the hive: the sets of its map table, the sample maps 1 to 9.
static void mkd_WriteHive(const std::string& out)
{
    mkd_WriteRegion(out, hivw_Archives(),
                    { "THEHIVE", hivw_AddPictures, hivw_AddTextures, hivw_AddSounds, hivw_Texts, hivw_Rules, hivw_SpeechPack });
}

// The movies the start-up and the first scripts play.
static void mkd_WriteMovies(const std::string& out)
{
    for (const MovieDesc& m : movw_SampleMovies()) WriteFile(out, "MOV", m.name + ".BIK", movw_Build(m));
    for (const MovieDesc& m : cnyw_SceneMovies()) WriteFile(out, "MOV", m.name + ".BIK", movw_Build(m));
    for (const MovieDesc& m : frsw_Movies()) WriteFile(out, "MOV", m.name + ".BIK", movw_Build(m));
    for (const MovieDesc& m : vlcw_FinaleMovies()) WriteFile(out, "MOV", m.name + ".BIK", movw_Build(m));
    for (const MovieDesc& m : twrw_Movies()) WriteFile(out, "MOV", m.name + ".BIK", movw_Build(m));
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        printf("usage: mkdata OUTDIR\n");
        return 2;
    }
    std::string out = argv[1];
    mkd_WriteLevels(out);
    mkd_WriteRules(out);
    mkd_WriteRecording(out);
    mkd_WriteTextures(out);
    mkd_WriteTitle(out);
    mkd_WriteScreens(out);
    mkd_WriteTexts(out);
    mkd_WriteSounds(out);
    mkd_WriteMusicAndSpeech(out);
    mkd_WriteSetupSkin(out);
    mkd_WriteCanyon(out);
    mkd_WriteTower(out);
    mkd_WriteVolcano(out);
    mkd_WriteSteamTown(out);
    mkd_WriteRuins(out);
    mkd_WriteForest(out);
    mkd_WriteHive(out);
    mkd_WriteMovies(out);
    return sFailures ? 1 : 0;
}
