// audio/music.cpp — the music list from MUSIC.CFG (which also names every map's music, sound bank
// and reverb level) and music by name on stream 0, each track resuming where it was stopped.
#include "audio/music.h"

#include <cstdio>
#include <cstring>

#include "audio/voice.h"
#include "shell/datafile.h"
#include "shell/settings.h"

MusicTrack gMusicTracks[MUSIC_TRACKS];
MusicTrack* gCurrentTrack;

static char sText[MUSIC_CFG_SIZE];   // kept whole: the names point into it
static char* sCursor;

// Comments run from one '-' to the next (or to the end), letters become upper case and line ends
// spaces: the file is one stream of tokens.
static void PrepareText()
{
    bool comment = false;
    for (char* c = sText; *c; c++) {
        if (comment || *c == '-') {
            if (*c == '-') comment = !comment;
            *c = ' ';
        } else if (*c >= 'a' && *c <= 'z') {
            *c = char(*c - 'a' + 'A');
        } else if (*c == '\r' || *c == '\n') {
            *c = ' ';
        }
    }
}

// The next token, cut off in place; null at the end of the text.
static char* NextToken(const char* separators)
{
    char* p = sCursor;
    while (*p && std::strchr(separators, *p)) p++;
    if (!*p) {
        sCursor = p;
        return nullptr;
    }
    char* start = p;
    while (*p && !std::strchr(separators, *p)) p++;
    if (*p) *p++ = 0;
    sCursor = p;
    return start;
}

static char* NextToken() { return NextToken("\t\n ,="); }

// Leading decimal digits; anything else reads as 0.
static int Number(const char* token)
{
    i64 v = 0;
    for (const char* p = token; p && *p >= '0' && *p <= '9'; p++)
        if ((v = v * 10 + (*p - '0')) > 1000000000) v = 1000000000;
    return int(v);
}

static MusicTrack* FindTrack(const char* name)
{
    for (MusicTrack& t : gMusicTracks) {
        if (!t.name) return nullptr;
        if (std::strcmp(t.name, name) == 0) return &t;
    }
    return nullptr;
}

// The track of that name, or the first free slot; a name beyond the 64 tracks is dropped.
static void SetTrack(const char* name, int volume)
{
    MusicTrack* t = FindTrack(name);
    for (int i = 0; !t && i < MUSIC_TRACKS; i++)
        if (!gMusicTracks[i].name) t = &gMusicTracks[i];
    if (!t) return;
    *t = { name, u32(volume < 0 ? 0 : (volume > 127 ? 127 : volume)), 0 };
}

static void ReadRecords()
{
    sCursor = sText;
    char* token = NextToken("\t\n ,");   // '=' does not end the file's first token
    while (token) {
        if (token[0] >= 'A' && token[0] <= 'Z') {
            SetTrack(token, Number(NextToken()) - 1);
            token = NextToken();
            continue;
        }
        int region = Number(token);
        char* map = NextToken();
        if (region < 1 || region > REGION_COUNT) {   // dropped after its first two tokens
            token = NextToken();
            continue;
        }
        char* music = NextToken();
        char* bank = NextToken();
        char* volume = NextToken();
        char* reverb = NextToken();
        if (!reverb) break;   // a record cut by the end of the file
        int m = Number(map);
        if (m >= 1 && m <= gMapCounts[region]) {
            MapEntry& e = gMapTables[region][m - 1];
            e.music = music;
            e.soundBank = bank;
            e.reverb = i8(Number(reverb));
            SetTrack(music, Number(volume));
        }
        token = NextToken();
    }
}

static void ParseList()
{
    std::memset(gMusicTracks, 0, sizeof gMusicTracks);
    gCurrentTrack = nullptr;
    FILE* f = dat_OpenFile("MUSIC.CFG", nullptr);
    if (!f) return;
    std::memset(sText, 0, sizeof sText);
    std::fread(sText, 1, MUSIC_CFG_SIZE - 1, f);
    std::fclose(f);
    PrepareText();
    ReadRecords();
}

static bool IsJingle(const char* name) { return name[0] == 'J' && name[1] != 'M'; }

void mus_Play(const char* name)
{
    if (!name) return ParseList();
    if (!gSoundOn) return;
    MusicTrack* t = FindTrack(name);
    if (!t) return;
    char file[DAT_PATH_SIZE], path[DAT_PATH_SIZE];
    std::snprintf(file, sizeof file, "MUS\\%s.WAV", name);
    dat_OpenFile(file, path);
    int result = snd_PlayStream(nullptr, path, int(t->volume), STREAM_MUSIC);
    if (result == 0) return;   // not loaded: the music and the saved positions stay as they are
    if (!IsJingle(name)) gCurrentTrack = t;
    if (std::strcmp(name, "OPTIONS") == 0) t->position = 0;
    if (std::strncmp(name, "JM", 2) == 0 && i64(result) - t->position < MUSIC_JM_REWIND) t->position = 0;
    snd_SetStreamPosition(STREAM_MUSIC, int(t->position));
}

void mus_Stop()
{
    if (gCurrentTrack) {
        gCurrentTrack->position = u32(snd_GetStreamPosition(STREAM_MUSIC));
        gCurrentTrack = nullptr;
    }
    snd_StopStream(STREAM_MUSIC);
}
