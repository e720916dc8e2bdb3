// tests/fuzz/seeds.cpp — `fuzz_seeds OUTDIR` writes one seed corpus per fuzz target, OUTDIR/<target>/,
// from the writers of the sample data: each seed as written, cut in half, and with its first
// count word set to 0xFFFFFFFF.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "foundation/bytes.h"
#include "tools/archive_writer.h"
#include "tools/font_writer.h"
#include "tools/level_writer.h"
#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "tools/screen_writer.h"
#include "tools/shell_writers.h"
#include "tools/sprite_writer.h"
#include "tools/text_writer.h"
#include "tools/tga_writer.h"
#include "tools/tpl_writer.h"
#include "tools/wav_writer.h"

// A failed folder or file is only counted, so the remaining seeds are still written; main turns a
// non-zero count into exit code 1.
static int sFailures;

// Writes up to three files into out/target: name, name-half and name-count.
static void Seed(const std::string& out, const char* target, const char* name, const Bytes& bytes)
{
    const std::string dir = out + "/" + target;
    if (!bw_MakeHostFolders(dir)) sFailures++;
    // The division rounds down, so 9 bytes leave 4; an empty seed gives an empty half.
    Bytes half(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    Bytes count = bytes;
    // A seed shorter than 4 bytes has no such word, and its -count file equals the plain one.
    if (count.size() >= 4) bw_PutU32(count, 0, 0xFFFFFFFFu);
    const std::pair<const char*, const Bytes*> files[] = { { "", &bytes }, { "-half", &half }, { "-count", &count } };
    for (const auto& [suffix, b] : files)
        if (!bw_WriteHostFile(dir + "/" + name + suffix, *b)) sFailures++;
}

// Builds a small menu texture set: one 8-bit page and one 16-bit page, each filled with a single
// value, then a tail with one named sprite, one place and the closing bytes. mapAreas decides
// whether those closing bytes describe the area TOWN or are eight zeros.
static Bytes MenuSet(bool mapAreas)
{
    TplDesc d;
    d.pages8.assign(1, Bytes(TPLW_PAGE8, 1));
    d.pages16.assign(1, std::vector<u16>(TPLW_TEXELS, 0x8000));
    Sprite place = spw_Sprite(0, 0, 0, 8, 8);
    place.x = 10, place.y = 20;
    Bytes rest = mapAreas ? spw_MapAreas({ "TOWN" }, { { 0, 0, 0, 1, 2, 3, 4 } }) : Bytes(8, 0);
    d.tail = spw_MenuTail({ { "MAPFRAME", spw_Sprite(0, 0, 0, 8, 8) } }, { { "TOWN", place } }, rest);
    return tplw_Build(d);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::printf("usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    const std::string out = argv[1];
    LevelDesc town = levw_SampleTown(8, 8);
    // The models have to be in the description before it is built, since the blob is made from it.
    mdw_AddSampleModels(town);
    const Bytes townBlob = levw_Build(town), houseBlob = levw_Build(levw_SampleHouse());
    Seed(out, "levelblob", "town", townBlob);
    Seed(out, "levelblob", "house", houseBlob);
    // The member names are those the archive target opens, so its reads get past the directory
    // search.
    Seed(out, "archive", "town", arcw_Build({ { "DREAMER.LEV", townBlob }, { "DREAMER_HAUS1.LEV", houseBlob } }));
    Seed(out, "textureset", "sample", tplw_Build(tplw_Sample(1, false)));
    Seed(out, "textureset", "town", tplw_Build(spw_SampleLevelSet(false)));
    Seed(out, "menubank", "map", MenuSet(true));
    Seed(out, "menubank", "menu", MenuSet(false));
    Seed(out, "menubank", "town_map", tplw_Build(scw_SampleTownMap(false)));
    Seed(out, "menubank", "quest", tplw_Build(scw_SampleQuestSet(false)));
    Seed(out, "menubank", "lsm", tplw_Build(scw_SampleLsmSet(false)));
    Seed(out, "rules", "town", rulw_SampleTown());
    Seed(out, "settings", "current", shw_SettingsFile(SettingsRecord{}, nullptr));
    Seed(out, "settings", "old", shw_OldSettingsFile(OldSettings{}));
    Seed(out, "config", "keys",
         shw_ConfigFile({ { "WINDOWED", "1" },
                          { "LEVEL", "1" },
                          { "STAGE", "1" },
                          { "GSM-SCALE", "0.5" },
                          { "SCREENSHOTS", "YES" },
                          { "MOVIE-PATH", "MOV\\" } }));
    GameState state{};
    // The same state serves both save seeds; the second changes only the map and the position.
    state.region = 1, state.map = 1;
    Seed(out, "save", "town", shw_SaveGame(state));
    state.map = 2;   // the house, with the hero saved far off it
    // The position takes both ends of the 32-bit range. The minimum is written as -0x7FFFFFFF - 1
    // because the literal 0x80000000 would be unsigned.
    state.heroPos[0] = state.heroPos[2] = 0x7FFFFFFF, state.heroPos[1] = -0x7FFFFFFF - 1;
    Seed(out, "save", "house_off_map", shw_SaveGame(state));
    Seed(out, "recording", "walk", shw_Recording({ 0xFFFF, 0x1000, 0x1000, 0x80, 0xFFFF }));
    Seed(out, "text", "town", dlgw_Build(dlgw_SampleTown("ENG")));
    Seed(out, "font", "latin", fntw_SampleFontFile());
    Seed(out, "tga", "matrix", tgaw_SampleMatrix());
    Seed(out, "wav", "pcm", wavw_BuildPcm(1, 22050, 16, Bytes(64, 0x40)));
    Seed(out, "wav", "adpcm", wavw_BuildAdpcm(2, 22050, std::vector<i16>(64, 1000)));
    Bytes past = wavw_BuildImaAdpcm(1, 22050, std::vector<i16>(64, 1000), 64);   // sizes past its end
    // Bytes 4 to 7 of a WAV file hold the RIFF size. Here they claim 256 MiB for a file of a few
    // hundred bytes at most, so a decoder that trusts the field would run off the end.
    byt_Put32(past.data() + 4, 256u << 20);
    Seed(out, "wav", "past", past);
    return sFailures ? 1 : 0;
}
