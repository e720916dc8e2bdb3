// audio/speech.cpp — spoken lines: the clip named like the line's text key, from the speech pack
// of the region whose files are loaded, unscrambled and played once on stream 1.
#include "audio/speech.h"

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "audio/voice.h"
#include "compat/mss.h"
#include "foundation/bytes.h"
#include "shell/datafile.h"
#include "shell/settings.h"

struct SpeechEntry {
    char name[32];
    u32 offset;   // from the end of the directory
    u32 size;
};

static char sRegion[33];   // the region whose directory is loaded
static int sRegionCached;
static u32 sFileCount;   // the pack's own count: the clips start after all of its entries
static int sCount;       // entries kept (at most 300)
static SpeechEntry sDirectory[SPEECH_ENTRIES];
static u8 sClip[SPEECH_CLIP_SIZE];

static FILE* OpenPack(const char* region)
{
    char name[DAT_PATH_SIZE];
    std::snprintf(name, sizeof name, "SPC\\%s.PCK", region);
    return dat_OpenFile(name, nullptr);
}

static void ReadDirectory(const char* region)
{
    std::snprintf(sRegion, sizeof sRegion, "%s", region);
    sRegionCached = 1;
    sCount = 0;
    sFileCount = 0;
    FILE* f = OpenPack(region);
    if (!f) return;
    u8 word[4];
    if (std::fread(word, 1, 4, f) == 4) {
        sFileCount = byt_Get32(word);
        u32 keep = sFileCount < SPEECH_ENTRIES ? sFileCount : SPEECH_ENTRIES;
        for (u32 i = 0; i < keep; i++) {
            u8 r[SPEECH_ENTRY_SIZE];
            if (std::fread(r, 1, SPEECH_ENTRY_SIZE, f) != SPEECH_ENTRY_SIZE) break;
            std::memcpy(sDirectory[i].name, r, 32);
            sDirectory[i].offset = byt_Get32(r + 32);
            sDirectory[i].size = byt_Get32(r + 36);
            sCount = int(i + 1);
        }
    }
    std::fclose(f);
}

static const SpeechEntry* FindClip(const char* clip)
{
    for (int i = 0; i < sCount; i++)
        if (std::strncmp(sDirectory[i].name, clip, 32) == 0) return &sDirectory[i];
    return nullptr;
}

// Reads the clip into the buffer; a clip too large, past the pack's end or read short is refused
// before anything of the playing one is overwritten where that can be known.
static bool ReadClip(const SpeechEntry& e)
{
    if (e.size == 0 || e.size > SPEECH_CLIP_SIZE) return false;
    FILE* f = OpenPack(sRegion);
    if (!f) return false;
    u64 start = 4 + u64(SPEECH_ENTRY_SIZE) * sFileCount + e.offset;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long end = ok ? std::ftell(f) : -1;
    ok = ok && end >= 0 && start + e.size <= u64(end) && std::fseek(f, long(start), SEEK_SET) == 0;
    ok = ok && std::fread(sClip, 1, e.size, f) == e.size;
    std::fclose(f);
    return ok;
}

void spc_Play(const char* clip)
{
    if (!clip || !gSoundOn || gSpeechVolume == 0) return;
    const char* region = gRegionNames[0] ? gRegionNames[0] : "";
    if (!sRegionCached || std::strncmp(sRegion, region, 32) != 0) ReadDirectory(region);
    if (sCount == 0) return;
    const SpeechEntry* e = FindClip(clip);
    if (!e || !ReadClip(*e)) return;
    u8 key = SPEECH_KEY_START;
    for (u32 i = 0; i < e->size; i++) sClip[i] ^= key++;
    mss_SetImageBytes(sClip, e->size);   // what is left of an earlier clip behind it is not read
    snd_PlayStream(sClip, clip, 127, STREAM_SPEECH);
}

void spc_Stop() { snd_StopStream(STREAM_SPEECH); }
