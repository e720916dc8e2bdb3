// shell/datafile.cpp — data files from the installation folder or the CD, CMP archives and the
// load of a map's files (the map tables are in shell/maptables.cpp).
#include "shell/datafile.h"

#include <cstring>

#include "audio/sound.h"
#include "compat/file.h"
#include "foundation/bytes.h"
#include "regions/common/region.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/texture.h"
#include "shell/app.h"
#include "shell/levelblob.h"
#include "shell/mapchange.h"
#include "shell/rules.h"
#include "shell/settings.h"
#include "ui/font.h"
#include "ui/text.h"
#include "world/respawn.h"

// Opens data files from the installation folder or the CD path, finds members inside CMP archives
// and brings in what a map needs. lev_LoadMap drives it: it compares the wanted entry with
// gCurrentMapEntry and reloads the region texts, texture set, sound bank and map screen only where
// their names differ, while the level blob is renewed on every load. Reloading the region or the
// texture set clears the previous entry, which makes the later stages load again too. The static
// path, member, directory and copy buffers are shared, so one load must not run inside another.
i32 gRegionNumber = 1;
i32 gMapNumber = 5;
const char* gRegionNames[REGION_COUNT + 1] = {
    nullptr, "DREAMER", "STEAMER", "THEHIVE", "FOREST", "CANYON", "TOWER", "VULCANO", "RUINS",
};
const char* const gTextFolders[LANGUAGE_COUNT] = {
    "GER", "ENG", "FRA", "ITA", "SPA", "NL", "JAP", "KOR", "TAI", "CHI"
};
const char* const gKeyTextureNames[LANGUAGE_COUNT] = {
    "GERMAN", "ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH",
};
// Null makes lev_LoadMap treat every stage as changed, so clearing it is the way to force a full
// load.
MapEntry* gCurrentMapEntry;
MapScreenEntry* gMapScreen;

// Shared buffers of every load.
static char sPath[DAT_PATH_SIZE];
// Kept apart from sPath because dat_OpenCmpMember goes through dat_OpenFile, which can overwrite
// sPath while the member name is still needed.
static char sMemberName[DAT_PATH_SIZE];
static u8 sDirectory[CMP_DIRECTORY_SIZE];
static u8 sCopyBuffer[DAT_COPY_BLOCK];

// Null counts as a name of its own: two nulls are the same, null and a text are not.
static int SameName(const char* a, const char* b)
{
    if (!a || !b) return a == b;
    return strcmp(a, b) == 0;
}

// A local file is one found outside the CD folder (the file layer's reads fall through to the CD).
static int LocalStat(const char* name, struct cf_stat* st)
{
    char host[CF_PATH_MAX];
    if (cf_ResolveRead(name, host, sizeof host) != 1) return 0;
    const char* cd = cf_CdFolder();
    if (cd) {
        size_t n = strlen(cd);
        // The character after the prefix must end a path element, so with the CD folder "/cd" the
        // file "/cdrom/x" still counts as local.
        if (strncmp(host, cd, n) == 0 && (host[n] == '/' || host[n] == 0)) return 0;
    }
    return cf_stat(name, st) == 0;
}

// Every folder along the name, the last element (the file) excluded.
static void MakeFolders(const char* name)
{
    char folder[DAT_PATH_SIZE];
    // Parents come first, as mkdir makes one level at a time: "GFX\HI\LSM.TPL" gives "GFX", then
    // "GFX\HI". A leading separator has no folder name before it and is skipped.
    for (int i = 0; name[i] && i < DAT_PATH_SIZE - 1; i++) {
        if (name[i] == '\\' || name[i] == '/') {
            memcpy(folder, name, size_t(i));
            folder[i] = 0;
            if (i > 0) mkdir(folder);
        }
    }
}

static void CopyFile(const char* from, const char* to)
{
    // The source is opened first, because opening the target for writing empties it; an unreadable
    // source leaves an existing target untouched.
    FILE* in = fopen(from, "rb");
    if (!in) return;
    FILE* out = fopen(to, "wb");
    if (out) {
        size_t n;
        while ((n = fread(sCopyBuffer, 1, DAT_COPY_BLOCK, in)) > 0)
            if (fwrite(sCopyBuffer, 1, n, out) != n) break;
        fclose(out);
    }
    fclose(in);
}

// The CD copy is looked up first. Without one, the plain name is used as it stands; with one, the
// local file is preferred, after being fetched or refreshed if gCopyToDisk is set. A null result
// is normal when pathOut is given, so such callers must look at the path instead.
FILE* dat_OpenFile(const char* name, char* pathOut)
{
    if (pathOut) pathOut[0] = 0;
    if (!name) return nullptr;
    struct cf_stat cdStat;
    int cdExists = 0;
    if (gCdPath[0]) {
        int n = snprintf(sPath, DAT_PATH_SIZE, "%s%s", gCdPath, name);
        // A path cut off by the buffer counts as missing, since the shortened name could belong to
        // another file.
        cdExists = n > 0 && n < DAT_PATH_SIZE && cf_stat(sPath, &cdStat) == 0;
    }
    if (!cdExists) {
        if (pathOut) {
            snprintf(pathOut, DAT_PATH_SIZE, "%s", name);
            return nullptr;
        }
        return fopen(name, "rb");
    }
    struct cf_stat localStat;
    int local = LocalStat(name, &localStat);
    if (gCopyToDisk) {
        if (!local) MakeFolders(name);
        // A local file with the same size and an equal or newer time is kept; a different size
        // replaces it even when the local one is newer.
        if (!local || cdStat.st_mtime > localStat.st_mtime || cdStat.st_size != localStat.st_size) {
            CopyFile(sPath, name);
            local = LocalStat(name, &localStat);
        }
    }
    if (pathOut) {
        if (local)
            snprintf(pathOut, DAT_PATH_SIZE, "%s", name);
        else if (cf_stat(sPath, &cdStat) == 0)
            snprintf(pathOut, DAT_PATH_SIZE, "%s", sPath);
        return nullptr;
    }
    FILE* f = local ? fopen(name, "rb") : nullptr;
    return f ? f : fopen(sPath, "rb");
}

FILE* dat_OpenCmpMember(const char* archive, const char* member, u32* sizeOut)
{
    *sizeOut = 0;
    FILE* f = dat_OpenFile(archive, nullptr);
    if (!f) return nullptr;
    if (fread(sDirectory, 1, CMP_DIRECTORY_SIZE, f) != CMP_DIRECTORY_SIZE) {
        printf("dat_OpenCmpMember: %s is shorter than its directory\n", archive);
        fclose(f);
        return nullptr;
    }
    long end = -1;
    if (fseek(f, 0, SEEK_END) == 0) end = ftell(f);
    // Bytes behind the directory: a file of 10240 bytes has 8192. A member at offset 8000 with
    // size 200 would end at 8200 and is refused. The sum is made in 64 bits so that it cannot wrap
    // round and pass the test.
    u64 dataSize = end >= CMP_DIRECTORY_SIZE ? u64(end) - CMP_DIRECTORY_SIZE : 0;
    for (int i = 0; i < CMP_ENTRY_COUNT; i++) {
        const u8* e = sDirectory + 32 * i;
        if (e[0] == 0) break;
        // The name field need not hold a NUL when the name fills it.
        size_t n = strlen(member);
        // Comparing n bytes alone would let "A.LEV" match an entry "A.LEV2", so a shorter name
        // must also be followed by NUL. A name of exactly 24 characters has no room for one and is
        // compared on its bytes only.
        if (n > CMP_NAME_SIZE || memcmp(e, member, n) != 0 || (n < CMP_NAME_SIZE && e[n] != 0)) continue;
        u32 size = byt_Get32(e + 24), offset = byt_Get32(e + 28);
        if (u64(offset) + size > dataSize) {
            printf("dat_OpenCmpMember: member %s lies outside %s\n", member, archive);
            break;
        }
        if (fseek(f, long(CMP_DIRECTORY_SIZE) + long(offset), SEEK_SET) != 0) break;
        *sizeOut = size;
        return f;
    }
    fclose(f);
    return nullptr;
}

// The old position is restored, so the caller goes on reading where it was. Failure to find the
// position or the end gives 0.
static long BytesLeft(FILE* f)
{
    long at = ftell(f);
    if (at < 0 || fseek(f, 0, SEEK_END) != 0) return 0;
    long end = ftell(f);
    fseek(f, at, SEEK_SET);
    return end > at ? end - at : 0;
}

// An out-of-range language falls back to 1, the "ENG" folder.
static int LanguageIndex() { return gLanguage >= 0 && gLanguage < LANGUAGE_COUNT ? gLanguage : 1; }

// A menu texture set: its textures, then the sprite reader with the rest of the file (it closes it).
static void LoadMenuSet(const char* name, void (*loadTextures)(FILE*), void (*loadSprites)(FILE*, u32))
{
    FILE* f = dat_OpenFile(name, nullptr);
    if (!f) return;
    // The position this leaves behind is taken as the start of the sprites; the remaining size is
    // measured from it.
    loadTextures(f);
    loadSprites(f, u32(BytesLeft(f)));   // closes the file
}

void lev_LoadGlobals()
{
    snprintf(sPath, DAT_PATH_SIZE, "TXT\\%s\\GLOBALS.DLG", gTextFolders[LanguageIndex()]);
    char name[DAT_PATH_SIZE];
    // The name is copied out because dat_OpenFile builds the CD path in sPath; passing sPath
    // itself would make it format a buffer from its own contents.
    snprintf(name, sizeof name, "%s", sPath);
    if (FILE* f = dat_OpenFile(name, nullptr)) {
        dlg_LoadGlobalText(f);
        fclose(f);
    }
    if (!gLoRes) {
        snprintf(name, sizeof name, "GFX\\HI\\KEY_%s.TPL", gKeyTextureNames[LanguageIndex()]);
        LoadMenuSet(name, hwr_LoadKeyTextures, anm_LoadKfgSprites);
    }
    LoadMenuSet(gLoRes ? "GFX\\LSM.TPL" : "GFX\\HI\\LSM.TPL", hwr_LoadLsmTextures, anm_LoadLsmSprites);
    LoadMenuSet(gLoRes ? "GFX\\QUEST.TPL" : "GFX\\HI\\QUEST.TPL", hwr_LoadQuestTextures, anm_LoadQuestSprites);
}

// freeText is 1 when the region changes and its texts are read again, 0 when only the texture set
// changes and LoadRegionFiles does not run.
static void FreeMapBlocks(int freeText)
{
    hwr_CleanUp(3);
    snd_CleanUp();
    spn_CleanUp();
    anm_CleanUp();
    dlg_CleanUp(freeText);
}

// The region indexes the name table, so it must be checked before the call. Either file may be
// absent without stopping the other.
static void LoadRegionFiles(int region)
{
    char name[DAT_PATH_SIZE];
    snprintf(name, sizeof name, "TXT\\%s\\%s.DLG", gTextFolders[LanguageIndex()], gRegionNames[region]);
    if (FILE* f = dat_OpenFile(name, nullptr)) {
        dlg_LoadRegionText(f);
        fclose(f);
    }
    snprintf(name, sizeof name, "RUL\\%s.RUL", gRegionNames[region]);
    if (FILE* f = dat_OpenFile(name, nullptr)) {
        rul_Load(f);
        fclose(f);
    }
}

void lev_LoadTextureSet(const char* set)
{
    dlg_SetFontBank(nullptr);   // the old bank lay in the texture block that was freed
    char name[DAT_PATH_SIZE];
    snprintf(name, sizeof name, gLoRes ? "GFX\\%s.TPL" : "GFX\\HI\\%s.TPL", set);
    FILE* f = dat_OpenFile(name, nullptr);
    if (!f) return;
    hwr_LoadTextures(f);
    u8* p = anm_LoadTplRam(f);
    fclose(f);
    if (!p) return;
    // Each step starts at the address the one before it returned, so the order of these calls must
    // follow the order of the data in the block.
    p = anm_SetSprites(p);
    p = reinterpret_cast<u8*>(ren_SetTextureRects(reinterpret_cast<u32*>(p)));
    p = anm_SetAnimTextures(p);
    p = anm_LoadAnims(p);
    dlg_SetFontBank(reinterpret_cast<u32*>(p));
}

static MapScreenEntry* FindMapScreen(const char* key)
{
    if (!key) return nullptr;
    for (MapScreenEntry* row = gMapScreens; row->key; row++)
        if (strcmp(row->key, key) == 0) return row;
    return nullptr;
}

// No map screen: the key does nothing and the previous screen's sprites and areas are gone.
static void ForgetMapScreen()
{
    gMapScreen = nullptr;
    anm_ForgetMapSprites();
}

static void LoadMapScreen(const MapEntry* entry)
{
    MapScreenEntry* row = FindMapScreen(entry->mapScreenKey);
    if (!row) {
        ForgetMapScreen();
        return;
    }
    // Nothing to load when the loaded textures are those of this row already.
    if (!row->textureMember ||
        (gMapScreen && (!gMapScreen->textureMember || SameName(row->textureMember, gMapScreen->textureMember)))) {
        gMapScreen = row;
        return;
    }
    // Done before anything can fail, so each early return below leaves no map screen; gMapScreen
    // is set again only after the sprites are loaded.
    ForgetMapScreen();
    char archive[DAT_PATH_SIZE];
    snprintf(archive, sizeof archive, gLoRes ? "LEV\\MAP\\%s.CMP" : "LEV\\MAP_HI\\%s.CMP", entry->setName);
    snprintf(sMemberName, sizeof sMemberName, "%s.TPL", row->textureMember);
    u32 size;
    FILE* f = dat_OpenCmpMember(archive, sMemberName, &size);
    if (!f) return;
    // The pages must lie inside the member: behind it the archive holds the next member.
    long start = ftell(f);
    u8 count[4];
    // The page count is read ahead to check the size before any texture is loaded, then the
    // position goes back, as the loader reads the set from its start.
    if (start < 0 || fread(count, 1, 4, f) != 4 || hwr_GetSetSize(byt_Get32(count)) > size ||
        fseek(f, start, SEEK_SET) != 0) {
        printf("lev_LoadMap: map-screen textures %s run past their member\n", sMemberName);
        fclose(f);
        return;
    }
    hwr_LoadMapTextures(f);
    long used = ftell(f) - start;
    // Checked again after the load because the subtraction below is unsigned: 4100 bytes used of
    // 4096 would leave 4294967292 instead of -4.
    if (used < 0 || u64(used) > size) {
        printf("lev_LoadMap: map-screen textures %s run past their member\n", sMemberName);
        fclose(f);
        return;
    }
    anm_LoadMapSprites(f, size - u32(used));
    gMapScreen = row;
}

static void LoadLevelBlob(const MapEntry* entry)
{
    lev_FreeBlob();   // a missing archive or member leaves no blob, not the previous map's
    if (!entry->levelMember) return;
    char archive[DAT_PATH_SIZE];
    snprintf(archive, sizeof archive, "LEV\\%s.CMP", entry->setName);
    snprintf(sMemberName, sizeof sMemberName, "%s.LEV", entry->levelMember);
    u32 size;
    if (FILE* f = dat_OpenCmpMember(archive, sMemberName, &size)) lev_ReadBlob(f, size);
}

void lev_LoadMap()
{
    int region = gRegionNumber;
    // An invalid number frees nothing, but clearing the entry makes the next valid load a full
    // one.
    if (region < 1 || region > REGION_COUNT || gMapNumber < 1 || gMapNumber > gMapCounts[region]) {
        printf("lev_LoadMap: no map %d in region %d\n", gMapNumber, region);
        gCurrentMapEntry = nullptr;
        return;
    }
    MapEntry* entry = &gMapTables[region][gMapNumber - 1];
    if (!entry->lightPreset2) entry->lightPreset2 = entry->lightPreset1;
    // Filled in before the comparison further down, so that the effective keys are compared; the
    // previous entry went through the same step when it was loaded.
    if (!entry->mapScreenKey) entry->mapScreenKey = entry->levelMember;
    MapEntry* previous = gCurrentMapEntry;

    if (!previous || !SameName(gRegionNames[0], gRegionNames[region])) {
        gRegionNames[0] = gRegionNames[region];
        previous = gCurrentMapEntry = nullptr;
        FreeMapBlocks(1);
        if (gRegionHandlers[region - 1].ResetState) {
            // Zeroed before the region's reset routine, so an entry number set by that routine
            // would stand.
            gEntryNumber = 0;
            gRegionHandlers[region - 1].ResetState();
        }
        LoadRegionFiles(region);
    }
    // After a region change previous is null, so this branch runs as well and FreeMapBlocks is
    // called twice in a row; the clean-up routines must cope with having nothing left to free.
    if (!previous || !SameName(previous->setName, entry->setName)) {
        previous = gCurrentMapEntry = nullptr;
        FreeMapBlocks(0);
        lev_LoadTextureSet(entry->setName);
    }
    // The effective names are compared: a map without a bank in set "A" and a map naming bank "A"
    // share one loaded bank.
    const char* bank = entry->soundBank ? entry->soundBank : entry->setName;
    if (!previous || !SameName(previous->soundBank ? previous->soundBank : previous->setName, bank)) {
        hwr_CleanUp(2);
        snd_CleanUp();
        snprintf(sPath, DAT_PATH_SIZE, "SFX\\%s.SBK", bank);
        char name[DAT_PATH_SIZE];
        snprintf(name, sizeof name, "%s", sPath);
        if (FILE* f = dat_OpenFile(name, nullptr)) {
            snd_LoadBank(f);
            fclose(f);
        }
    }
    if (!previous || !SameName(previous->mapScreenKey, entry->mapScreenKey)) LoadMapScreen(entry);
    LoadLevelBlob(entry);
    // Set last, since the stages above still need the previous map's entry or null.
    gCurrentMapEntry = entry;
}
