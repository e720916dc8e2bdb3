// shell/settings.cpp — the settings file "Quillhaven.ini" (two layouts) and the config file.
#include "shell/settings.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compat/file.h"
#include "foundation/bytes.h"
#include "hero/hero.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "ui/keyconfig.h"

// Keeps the user's settings: reads them from a binary file in one of two layouts, lets a text
// config file override them, and writes them back at exit. The first word of the binary file tells
// the layouts apart, and gSettingsRead carries the result to the write-back, which patches an
// older file in place or writes the current layout afresh. Values are checked one at a time, so a
// bad one leaves its default standing and is gathered in a note printed once per file.
// cfg_ReadSettings ends by calling cfg_ReadConfig, which is why the config file has the last word.
SettingsRecord gSettings = {
    .effectsVolume = 127,
    .musicVolume = 88,
    .speechVolume = 88,
    .gamma = 1.0f,
    .driverGuid = {},
    .deviceGuid = {},
    .colourDepth = 16,
    .providerName = {},
    .soundFlags = 0,
};
// Only the older layout has a place for this volume; the current record neither reads nor writes
// it.
i32 gFourthVolume = 75;
u32 gForceFeedback = 1;
// Stays SETTINGS_NONE when the file is missing or too short, and the write-back then creates the
// current layout.
int gSettingsRead = SETTINGS_NONE;

u32 gSoundOn = 1;
u32 gProfiler = 0;
u32 gMoviesOn = 1;
i32 gGore = 1;
i32 gLanguage = 8;
u32 gInfernalMenu = 0;
u32 gLoRes = 0;
char gRecordPath[SETTINGS_PATH_SIZE] = "C:\\QH_RECORD\\QH";
u32 gWindowed = 0;
u32 gNoZBuffer = 0;
float gGameSpeed = 1.0f;
u32 gHighPriority = 1;
u32 gScreenshots = 0;
u32 gSmallTextureMemory = 0;
u32 gCopyToDisk = 0;

// What a file held that was not taken, printed as one line.
struct IgnoredNote {
    const char* file;
    char text[512];
    // Characters in text without the terminating NUL, so at most 511.
    int length;
};

// Appends one entry and puts a comma before it unless it is the first. Text that does not fit is
// cut, and once the buffer is full further entries are dropped.
[[gnu::format(printf, 2, 3)]] static void note_Add(IgnoredNote* note, const char* format, ...)
{
    int room = (int)sizeof(note->text) - note->length;
    if (note->length && room > 2) {
        // Three bytes include the NUL, but length grows by two, so the entry that follows
        // overwrites that NUL.
        std::memcpy(note->text + note->length, ", ", 3);
        note->length += 2;
        room -= 2;
    }
    if (room <= 1) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(note->text + note->length, room, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not what it stored: with room 10 and a text of 25,
    // length may grow only by 9.
    note->length += n < room ? n : room - 1;
}

static void note_Print(const IgnoredNote* note)
{
    if (note->length) std::printf("%s: ignored %s\n", note->file, note->text);
}

// A number from a file replaces the current value only inside its range.
static void take_Range(IgnoredNote* note, const char* name, i32 value, i32 low, i32 high, i32* target)
{
    if (value >= low && value <= high)
        *target = value;
    else
        note_Add(note, "%s %d", name, value);
}

// The value is unsigned, so a stored -1 arrives as 4294967295 and is refused without a test for a
// lower bound.
static void take_Volume(IgnoredNote* note, const char* name, u32 value, u32* target)
{
    if (value <= 127)
        *target = value;
    else
        note_Add(note, "%s %u", name, value);
}

static void take_Depth(IgnoredNote* note, u32 value)
{
    if (value == 16 || value == 24 || value == 32)
        gSettings.colourDepth = value;
    else
        note_Add(note, "colour depth %u", value);
}

static void take_Gamma(IgnoredNote* note, u32 bits)
{
    // The file holds the float's bit pattern, so it is reinterpreted, not converted: 0x3F800000 is
    // 1.0.
    float g = std::bit_cast<float>(bits);
    if (g >= 0.5f && g <= 2.5f)   // also refuses NaN
        gSettings.gamma = g;
    else
        note_Add(note, "gamma %g", (double)g);
}

// A text field of a file: always terminated; a field without a terminator is cut.
static void take_Text(IgnoredNote* note, const char* name, const u8* p, char* target)
{
    std::memcpy(target, p, SETTINGS_PATH_SIZE);
    if (target[SETTINGS_PATH_SIZE - 1] != 0) {
        target[SETTINGS_PATH_SIZE - 1] = 0;
        note_Add(note, "the end of the %s", name);
    }
}

// The caller has checked that size covers the magic word and the whole record. The offsets must
// stay equal to those in encode_Record. A key record is imported only when complete; a partial one
// is noted and the bindings stay as they were.
static void read_Current(IgnoredNote* note, const u8* buf, int size)
{
    const u8* r = buf + 4;
    take_Volume(note, "effects volume", byt_Get32(r + 0), &gSettings.effectsVolume);
    take_Volume(note, "music volume", byt_Get32(r + 4), &gSettings.musicVolume);
    take_Volume(note, "speech volume", byt_Get32(r + 8), &gSettings.speechVolume);
    take_Gamma(note, byt_Get32(r + 12));
    std::memcpy(gSettings.driverGuid, r + 16, 16);
    std::memcpy(gSettings.deviceGuid, r + 32, 16);
    take_Depth(note, byt_Get32(r + 48));
    take_Text(note, "provider name", r + 52, gSettings.providerName);
    gSettings.soundFlags = byt_Get32(r + 312);
    if (size >= SETTINGS_FILE_SIZE)
        kfg_ImportBindings(buf + SETTINGS_SHORT_FILE_SIZE);
    else if (size > SETTINGS_SHORT_FILE_SIZE)
        note_Add(note, "a short key record (%d bytes)", size - SETTINGS_SHORT_FILE_SIZE);
    // Both are searched for again at start-up.
    gMoviePath[0] = 0;
    gCdPath[0] = 0;
}

static u32 flag(u32 v) { return v != 0; }

// The older layout has no magic word and starts directly with the effects volume. The caller
// guarantees SETTINGS_OLD_FILE_SIZE bytes, so the fixed offsets need no further check. Fields that
// patch_Old writes back must keep the same offsets there.
static void read_Old(IgnoredNote* note, const u8* buf)
{
    take_Volume(note, "effects volume", byt_Get32(buf + 0), &gSettings.effectsVolume);
    take_Volume(note, "music volume", byt_Get32(buf + 4), &gSettings.musicVolume);
    take_Volume(note, "speech volume", byt_Get32(buf + 8), &gSettings.speechVolume);
    // take_Volume needs a u32 target, so the value passes through a local. It starts as the
    // current volume, so a refused value writes the same number back.
    u32 fourth = (u32)gFourthVolume;
    take_Volume(note, "fourth volume", byt_Get32(buf + 12), &fourth);
    gFourthVolume = (i32)fourth;
    // The cast makes values from 0x80000000 up negative, so the lower bound refuses them too.
    take_Range(note, "start region", (i32)byt_Get32(buf + 16), 1, 8, &gRegionNumber);
    take_Range(note, "start map", (i32)byt_Get32(buf + 20), 1, 32, &gMapNumber);
    gForceFeedback = byt_Get32(buf + 24);
    gSoundOn = flag(byt_Get32(buf + 32));
    gMoviesOn = flag(byt_Get32(buf + 36));
    gSettingsWord = byt_Get32(buf + 40);
    gLoRes = flag(byt_Get32(buf + 44));
    gWindowed = flag(byt_Get32(buf + 48));
    gSmallTextureMemory = flag(byt_Get32(buf + 52));
    gNoZBuffer = flag(byt_Get32(buf + 56));
    take_Gamma(note, byt_Get32(buf + 60));
    take_Text(note, "movie path", buf + 64, gMoviePath);
    std::memcpy(gSettings.driverGuid, buf + 324, 16);
    std::memcpy(gSettings.deviceGuid, buf + 340, 16);
    take_Depth(note, byt_Get32(buf + 356));
    take_Text(note, "provider name", buf + 360, gSettings.providerName);
    gCopyToDisk = flag(byt_Get32(buf + 620));
    take_Text(note, "CD path", buf + 624, gCdPath);

    HeroStats* h = &gDefaultHeroStats;
    u16 maxHp = byt_Get16(buf + 884);
    u16 maxMana = byt_Get16(buf + 886);
    // The field is 16 bits unsigned but its target is an i16, hence the limit of 32767. Zero hit
    // points are refused, while zero mana below is allowed.
    if (maxHp >= 1 && maxHp <= 32767)
        h->maxHitPoints = (i16)maxHp;
    else
        note_Add(note, "start hit points %u", maxHp);
    if (maxMana <= 32767)
        h->maxMana = (i16)maxMana;
    else
        note_Add(note, "start mana %u", maxMana);
    // Set after both checks, so the hero starts full even when a maximum was refused and the
    // default stayed.
    h->hitPoints = h->maxHitPoints;
    h->mana = h->maxMana;

    gGore = (i32)byt_Get32(buf + 888);
    gSettings.soundFlags = byt_Get32(buf + 892);
    take_Range(note, "language", (i32)byt_Get32(buf + 896), 0, 9, &gLanguage);
    i8* attrs[5] = { &h->level, &h->strength, &h->intelligence, &h->constitution, &h->mystic };
    for (int i = 0; i < 5; i++) {
        u8 v = buf[900 + i];
        // The targets are signed bytes, so 128 and above would turn negative. Entry 0 is the
        // level, which must be at least 1; the other four may be 0.
        if (v <= 127 && (i > 0 || v >= 1))
            *attrs[i] = (i8)v;
        else
            note_Add(note, "start attribute %u", v);
    }
    // Follows directly on the five attribute bytes at 900 to 904, so this word is not aligned to
    // four.
    u32 exp = byt_Get32(buf + 905);
    if (exp <= 0x7FFFFFFF)
        h->experience = (i32)exp;
    else
        note_Add(note, "start experience %u", exp);
    kfg_ImportBindings(buf + SETTINGS_OLD_KEYS_OFFSET);
}

// Reads a whole small file; -1 when it does not open.
static int read_File(const char* name, u8* buf, int size)
{
    FILE* f = fopen(name, "rb");
    if (!f) return -1;
    int n = (int)std::fread(buf, 1, size, f);
    fclose(f);
    return n;
}

void cfg_ReadSettings()
{
    IgnoredNote note = { .file = "Quillhaven.ini", .text = {}, .length = 0 };
    u8 buf[SETTINGS_OLD_FILE_SIZE] = {};
    int n = read_File("Quillhaven.ini", buf, sizeof buf);
    // The length is tested first so that the magic comes from the file and not from the zeroed
    // buffer. A file with the magic that is too short is never tried as the older layout.
    if (n >= 4 && byt_Get32(buf) == SETTINGS_MAGIC) {
        if (n >= SETTINGS_SHORT_FILE_SIZE) {
            read_Current(&note, buf, n);
            gSettingsRead = SETTINGS_CURRENT;
        } else {
            note_Add(&note, "the whole file (%d bytes are too short)", n);
        }
    } else if (n >= SETTINGS_OLD_FILE_SIZE) {
        read_Old(&note, buf);
        gSettingsRead = SETTINGS_OLD;
    } else if (n >= 0) {
        // A file that did not open gives -1 and passes without a note; an empty one gives 0 and is
        // reported.
        note_Add(&note, "the whole file (%d bytes are too short)", n);
    }
    // Overrides what read_Old took from offset 888. It must come before cfg_ReadConfig, whose GORE
    // key can still change the value.
    if (gSettingsRead != SETTINGS_NONE) gGore = 1;
    note_Print(&note);
    cfg_ReadConfig();
}

// --- the config file ---------------------------------------------------------------------

enum ConfigKind { ckt_BOOL, ckt_NOT_BOOL, ckt_INT, ckt_STRING, ckt_FLOAT };

// One word the config file understands. The kind must agree with the type behind target, since
// config_Take casts without a check: u32 for the two boolean kinds, i32, float, or a char buffer
// of SETTINGS_PATH_SIZE bytes.
struct ConfigKey {
    const char* key;
    int match;   // characters compared; 0 = the whole key
    ConfigKind kind;
    void* target;
    i32 low, high;   // range of an integer; low > high: any value
};

// Keys must be in capitals, because only the token is raised to upper case. The first match wins
// and matching is by prefix, so a new key that begins with an existing one has to stand before it.
static const ConfigKey kConfigKeys[] = {
    { .key = "SOUND", .match = 0, .kind = ckt_BOOL, .target = &gSoundOn, .low = 0, .high = 0 },
    { .key = "LEVEL", .match = 0, .kind = ckt_INT, .target = &gRegionNumber, .low = 1, .high = 8 },
    { .key = "STAGE", .match = 0, .kind = ckt_INT, .target = &gMapNumber, .low = 1, .high = 32 },
    { .key = "PROFILER", .match = 0, .kind = ckt_BOOL, .target = &gProfiler, .low = 0, .high = 0 },
    { .key = "MOVIES", .match = 0, .kind = ckt_BOOL, .target = &gMoviesOn, .low = 0, .high = 0 },
    { .key = "GORE", .match = 0, .kind = ckt_INT, .target = &gGore, .low = 1, .high = 0 },
    { .key = "LANGUAGE", .match = 0, .kind = ckt_INT, .target = &gLanguage, .low = 0, .high = 9 },
    { .key = "INFERNAL-MENU", .match = 0, .kind = ckt_BOOL, .target = &gInfernalMenu, .low = 0, .high = 0 },
    { .key = "MOVIE-PATH", .match = 0, .kind = ckt_STRING, .target = gMoviePath, .low = 0, .high = 0 },
    { .key = "LO-RES", .match = 0, .kind = ckt_BOOL, .target = &gLoRes, .low = 0, .high = 0 },
    { .key = "RECORD-PATH", .match = 0, .kind = ckt_STRING, .target = gRecordPath, .low = 0, .high = 0 },
    { .key = "WINDOWED", .match = 0, .kind = ckt_BOOL, .target = &gWindowed, .low = 0, .high = 0 },
    { .key = "ZBUFFER", .match = 0, .kind = ckt_NOT_BOOL, .target = &gNoZBuffer, .low = 0, .high = 0 },
    { .key = "GSM-SCALE", .match = 0, .kind = ckt_FLOAT, .target = &gGameSpeed, .low = 0, .high = 0 },
    { .key = "HIGH-PRIORITY", .match = 9, .kind = ckt_BOOL, .target = &gHighPriority, .low = 0, .high = 0 },
    { .key = "SCREENSHOTS", .match = 6, .kind = ckt_BOOL, .target = &gScreenshots, .low = 0, .high = 0 },
};

// A semicolon merely separates; it does not start a comment, and the words after it are still
// read. A space also ends a path: "MOVIE-PATH=C:\My Films" sets "C:\My" and then tries "Films" as
// a key.
static bool is_Separator(char c)
{
    // The carriage return and the zero byte also end a token, so that a path from a file with
    // Windows line ends carries no stray character.
    return c == '\n' || c == '\t' || c == ' ' || c == ';' || c == '=' || c == '\r' || c == 0;
}

// Compares only the first n characters, so longer tokens match as well: "SOUNDS" counts as SOUND.
// With match 9, "HIGH-PRIO" is enough for HIGH-PRIORITY.
static bool token_Matches(const char* token, int length, const ConfigKey* k)
{
    int n = k->match ? k->match : (int)std::strlen(k->key);
    if (length < n) return false;
    for (int i = 0; i < n; i++)
        if (std::toupper((unsigned char)token[i]) != k->key[i]) return false;
    return true;
}

static void config_Take(IgnoredNote* note, const ConfigKey* k, const char* value, int length)
{
    // Tokens come from a buffer of the same size that holds at most CONFIG_BUFFER_SIZE - 1
    // characters, so the terminator always fits.
    char v[CONFIG_BUFFER_SIZE];
    std::memcpy(v, value, length);
    v[length] = 0;
    char c = (char)std::toupper((unsigned char)v[0]);
    // Only the first character decides: "yes", "true" and "1" switch on, and anything else, even
    // "on", switches off.
    bool yes = c == 'T' || c == 'Y' || c == 'J' || c == '1';
    switch (k->kind) {
    case ckt_BOOL: *(u32*)k->target = yes; break;
    // The file names the feature and the variable its absence, so "ZBUFFER=Y" stores 0 in
    // gNoZBuffer.
    case ckt_NOT_BOOL: *(u32*)k->target = !yes; break;
    case ckt_INT: {
        // Text without a leading number gives 0. LEVEL and STAGE refuse that by their range, but
        // LANGUAGE accepts it as language 0.
        i32 n = std::atoi(v);
        if (k->low > k->high)
            *(i32*)k->target = n;
        else
            take_Range(note, k->key, n, k->low, k->high, (i32*)k->target);
        break;
    }
    case ckt_STRING: {
        char* target = (char*)k->target;
        int n = length < SETTINGS_PATH_SIZE - 1 ? length : SETTINGS_PATH_SIZE - 1;
        std::memcpy(target, value, n);   // the case the user wrote
        target[n] = 0;
        if (n < length) {
            note_Add(note, "the end of %s", k->key);
        }
        break;
    }
    case ckt_FLOAT: {
        // Text that is no number gives 0 and is refused by the test for a positive factor.
        double f = std::atof(v);
        // A factor of the frame step: beyond this range the step would not fit its clamp.
        if (std::isfinite(f) && f > 0.0 && f <= 1000.0) {
            *(float*)k->target = (float)f;
        } else {
            note_Add(note, "%s %s", k->key, v);
        }
        break;
    }
    }
}

// Splits the text into tokens and pairs each known key with the token after it. An unknown token
// is skipped alone, so its value is then tried as a key. Anything beyond CONFIG_BUFFER_SIZE - 1
// bytes is not read.
void cfg_ReadConfig()
{
    FILE* f = fopen("QUILHAVN.CFG", "rb");
    if (!f) return;
    char text[CONFIG_BUFFER_SIZE] = {};
    int size = (int)std::fread(text, 1, CONFIG_BUFFER_SIZE - 1, f);
    fclose(f);

    IgnoredNote note = { .file = "QUILHAVN.CFG", .text = {}, .length = 0 };
    const ConfigKey* pending = nullptr;   // a key waiting for its value
    int i = 0;
    while (i < size) {
        if (is_Separator(text[i])) {
            i++;
            continue;
        }
        int start = i;
        while (i < size && !is_Separator(text[i])) i++;
        const char* token = text + start;
        int length = i - start;
        // Whatever follows a key is its value, even another key: in "SOUND LEVEL 3", LEVEL
        // switches the sound off and 3 is skipped as unknown.
        if (pending) {
            config_Take(&note, pending, token, length);
            pending = nullptr;
            continue;
        }
        for (const ConfigKey& k : kConfigKeys) {
            if (token_Matches(token, length, &k)) {
                pending = &k;
                break;
            }
        }
    }
    // The text ended right after a key; its target keeps the earlier value.
    if (pending) {
        note_Add(&note, "%s without a value", pending->key);
    }
    note_Print(&note);
}

// --- the write-back at exit ---------------------------------------------------------------

static void encode_Record(u8* r)
{
    byt_Put32(r + 0, gSettings.effectsVolume);
    byt_Put32(r + 4, gSettings.musicVolume);
    byt_Put32(r + 8, gSettings.speechVolume);
    byt_Put32(r + 12, std::bit_cast<u32>(gSettings.gamma));
    std::memcpy(r + 16, gSettings.driverGuid, 16);
    std::memcpy(r + 32, gSettings.deviceGuid, 16);
    byt_Put32(r + 48, gSettings.colourDepth);
    std::memcpy(r + 52, gSettings.providerName, SETTINGS_PATH_SIZE);
    byt_Put32(r + 312, gSettings.soundFlags);
}

static void write_Bytes(const u8* bytes, int size)
{
    // The file layer writes under a temporary name and renames on close: a failed write keeps
    // the old file. A file that cannot be written is skipped silently.
    FILE* f = fopen("QUILLHAVEN.INI", "wb");
    if (!f) return;
    std::fwrite(bytes, 1, size, f);
    fclose(f);
}

// The older layout keeps every byte except the fields the game changes.
static bool patch_Old()
{
    FILE* f = fopen("QUILLHAVEN.INI", "rb");
    if (!f) return false;
    std::vector<u8> bytes;
    u8 chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    // The size is tested first, since the magic word and every offset below rely on those bytes
    // being there.
    if (bytes.size() < (size_t)SETTINGS_OLD_FILE_SIZE || byt_Get32(bytes.data()) == SETTINGS_MAGIC) return false;
    u8* b = bytes.data();
    byt_Put32(b + 0, gSettings.effectsVolume);
    byt_Put32(b + 4, gSettings.musicVolume);
    byt_Put32(b + 8, gSettings.speechVolume);
    byt_Put32(b + 12, (u32)gFourthVolume);
    byt_Put32(b + 24, gForceFeedback);
    // The older layout holds this setting twice; read_Old takes the copy at 24, and both are kept
    // equal.
    byt_Put32(b + 28, gForceFeedback);
    byt_Put32(b + 40, gSettingsWord);
    byt_Put32(b + 60, std::bit_cast<u32>(gSettings.gamma));
    byt_Put32(b + 888, (u32)gGore);
    kfg_ExportBindings(b + SETTINGS_OLD_KEYS_OFFSET);
    write_Bytes(b, (int)bytes.size());
    // True means the patch was made, not that it reached the disk: after a failed write the caller
    // must not replace the older layout.
    return true;
}

void cfg_WriteSettings()
{
    // Clears a read-only attribute that could block replacing the file; with no settings read
    // there is nothing to prepare.
    if (gSettingsRead != SETTINGS_NONE) SetFileAttributesA("QUILLHAVEN.INI", FILE_ATTRIBUTE_NORMAL);
    // An older file that changed meanwhile into something else gets the current layout.
    if (gSettingsRead == SETTINGS_OLD && patch_Old()) return;
    // Laid out as the magic word, the record from byte 4, and the key bindings from
    // SETTINGS_SHORT_FILE_SIZE, just as read_Current expects.
    u8 file[SETTINGS_FILE_SIZE];
    byt_Put32(file, SETTINGS_MAGIC);
    encode_Record(file + 4);
    kfg_ExportBindings(file + SETTINGS_SHORT_FILE_SIZE);
    write_Bytes(file, SETTINGS_FILE_SIZE);
}
