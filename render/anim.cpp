// render/anim.cpp — sprite banks, animated mesh textures and the sprite-animation database.
#include "render/anim.h"

#include <cstring>

#include "audio/sound.h"
#include "foundation/bytes.h"
#include "foundation/memory.h"
#include "render/digits.h"
#include "render/model.h"
#include "render/texture.h"
#include "shell/frame.h"
#include "shell/screen.h"
#include "ui/font.h"
#include "world/camera.h"
#include "world/object.h"

// Reads sprite banks, animated textures and animation sets from a loaded block, finds them by name
// and steps them with the frame time. anm_LoadTplRam brings in the block; each reader then takes
// the address of its part and returns the address behind it, so the readers must run in the order
// in which the parts lie. The records stay where they were read and the globals point into the
// block, so anm_CleanUp drops them together with it. The menu sprites work alike but live in fixed
// buffers that a later load overwrites.
i32 gAnimTimer;

u32 gSpriteCount;
const u8* gSpriteNames;
Sprite* gSprites;
SpriteGroup gKfgSprites[2];
SpriteGroup gQuestSprites[2];
SpriteGroup gLsmSprites[2];
SpriteGroup gMapSprites[2];
u32 gAnimTextureCount;
AnimTexture* gAnimTextures;
u32 gAnimSetCount;
AnimSet* gAnimSets;
AnimSetInfo* gAnimSetInfo;
int gDummyAnimSet = -1;
u32 gMapAreaCount;
u32 gMapRectCount;
MapArea* gMapAreas;
MapRect* gMapRects;

// Owned here: taken from the main pool by anm_LoadTplRam and given back by anm_CleanUp.
static u8* sTplRam;
static u32 sTplRamSize;
static SpriteGroup sGlobal;

alignas(16) static u8 sKfgBuffer[KFG_SPRITE_BUFFER];
alignas(16) static u8 sQuestBuffer[QUEST_SPRITE_BUFFER];
alignas(16) static u8 sLsmBuffer[LSM_SPRITE_BUFFER];
alignas(16) static u8 sMapBuffer[MAP_SPRITE_BUFFER];

// The private group and the three public globals describe the same bank and are changed together
// here.
static void SetGlobalBank(const SpriteGroup& g)
{
    sGlobal = g;
    gSpriteCount = g.count;
    gSpriteNames = g.names;
    gSprites = g.sprites;
}

// Drops the pointers without freeing the per-set info, which the callers release themselves.
static void ForgetDatabase()
{
    gAnimSetCount = 0;
    gAnimSets = nullptr;
    gDummyAnimSet = -1;
}

// Tells a reader how far it may go. The end itself counts as inside, which is where an earlier
// failed reader sends the next one; an address outside the block gives null.
const u8* anm_TplRamEnd(const u8* p)
{
    if (!sTplRam || !p || p < sTplRam || p > sTplRam + sTplRamSize) return nullptr;
    return sTplRam + sTplRamSize;
}

// The layout is a sprite count, the size of the name area, the names and then the records. The
// group points into the caller's buffer, so it lasts only as long as that does. Damage leaves the
// group empty and returns null.
u8* anm_ReadGroup(SpriteGroup* group, u8* p, const u8* end)
{
    *group = {};
    if (!p || !end || p > end || end - p < 8) return nullptr;
    u32 count = byt_Get32(p), nameSize = byt_Get32(p + 4);
    u8* names = p + 8;
    if (nameSize > u64(end - names)) return nullptr;
    u8* records = names + nameSize;
    // Multiplied in 64 bits, since a huge count would wrap in 32 and pass the test.
    if (u64(count) * sizeof(Sprite) > u64(end - records)) return nullptr;
    // Every entry: a length of at least 2 (its byte and the NUL), inside the area, terminated.
    u32 at = 0;
    for (u32 i = 0; i < count; i++) {
        if (at >= nameSize) return nullptr;
        // The length covers its own byte and the NUL, so HIT is stored as 5, H, I, T, 0. Read as
        // signed, lengths above 127 turn negative and are refused.
        i32 length = i8(names[at]);
        if (length < 2 || at + u32(length) > nameSize || names[at + length - 1] != 0) return nullptr;
        at += u32(length);
    }
    *group = { count, names, reinterpret_cast<Sprite*>(records) };
    return records + sizeof(Sprite) * count;
}

// Steps from name to name by the stored lengths, relying on the check in anm_ReadGroup. The
// position of the name is the index of the sprite, and the first of two equal names wins.
Sprite* anm_FindInGroup(const SpriteGroup* group, const char* name)
{
    if (!group->names || !name) return nullptr;
    const u8* entry = group->names;
    for (u32 i = 0; i < group->count; i++) {
        if (strcmp(reinterpret_cast<const char*>(entry + 1), name) == 0) return &group->sprites[i];
        entry += i8(entry[0]);
    }
    return nullptr;
}

// Reads from the file's current position to its end and leaves the file open. The old block is
// dropped first, so after a failure there is no block at all.
u8* anm_LoadTplRam(FILE* f)
{
    anm_CleanUp();
    if (!f) return nullptr;
    long at = ftell(f);
    if (at < 0 || fseek(f, 0, SEEK_END) != 0) return nullptr;
    long size = ftell(f);
    if (size < 0 || fseek(f, at, SEEK_SET) != 0 || size <= at) return nullptr;
    u64 bytes = u64(size - at);
    // Checked before the size is cut to 32 bits for the allocator.
    if (bytes > LMEM_MAIN_POOL_SIZE) {
        printf("anm_LoadTplRam: texture tail of %llu bytes is too large\n", static_cast<unsigned long long>(bytes));
        return nullptr;
    }
    u8* block = static_cast<u8*>(lmem_Alloc(&gMainPool, u32(bytes), "tplRAM"));
    if (!block) return nullptr;
    if (fread(block, 1, size_t(bytes), f) != bytes) {
        printf("anm_LoadTplRam: short texture tail\n");
        lmem_Free(block, "anm_LoadTplRam-tplRAM");
        return nullptr;
    }
    sTplRam = block;
    sTplRamSize = u32(bytes);
    return block;
}

// A part of the block that does not fit leaves its bank empty and hands on the end of the
// block, so that the readers behind it find nothing either.
static u8* BlockEnd(const u8* end) { return const_cast<u8*>(end); }

u8* anm_SetSprites(u8* p)
{
    SpriteGroup g;
    const u8* end = anm_TplRamEnd(p);
    u8* next = anm_ReadGroup(&g, p, end);
    // Set even after a failure: the group is then empty, so no pointer to an earlier bank stays
    // behind.
    SetGlobalBank(g);
    if (!next) {
        if (end) printf("anm_SetSprites: sprite bank runs past its block\n");
        return end ? BlockEnd(end) : p;
    }
    return next;
}

// The records are used in place behind their count. An address outside the block is handed back
// unchanged, while a damaged part hands on the block's end.
u8* anm_SetAnimTextures(u8* p)
{
    gAnimTextureCount = 0;
    gAnimTextures = nullptr;
    const u8* end = anm_TplRamEnd(p);
    if (!end) return p;
    if (end - p < 4) {
        printf("anm_SetAnimTextures: animated textures run past their block\n");
        return BlockEnd(end);
    }
    u32 count = byt_Get32(p);
    if (u64(count) * sizeof(AnimTexture) > u64(end - (p + 4))) {
        printf("anm_SetAnimTextures: animated textures run past their block\n");
        return BlockEnd(end);
    }
    gAnimTextureCount = count;
    gAnimTextures = reinterpret_cast<AnimTexture*>(p + 4);
    return p + 4 + sizeof(AnimTexture) * count;
}

static int LeadingLetters(const char* name)
{
    // Stops at 16, the room for an animation name, because such a name may fill it without a NUL.
    int n = 0;
    while (n < 16 && ((name[n] >= 'A' && name[n] <= 'Z') || (name[n] >= 'a' && name[n] <= 'z'))) n++;
    return n;
}

// Checks one set's records before anything is written; 0 when the set is damaged.
static int SetIsSound(AnimSet* set)
{
    // A set without frames is refused here, as the mean width is later divided by the frame count.
    if (!memchr(set->name, 0, sizeof set->name) || set->frameCount == 0) return 0;
    Anim* anims = anm_SetAnims(set);
    for (int j = 0; j < set->animCount; j++) {
        if (anims[j].frameCount == 0 || anims[j].firstFrame + anims[j].frameCount > set->frameCount) return 0;
    }
    return 1;
}

// Works in two passes: the first checks the sets and fills in their offsets, the second derives
// sizes and view counts. The globals that publish the sets are filled at the very end, so a
// damaged database leaves none.
u8* anm_LoadAnims(u8* p)
{
    ForgetDatabase();
    if (gAnimSetInfo) lmem_Free(gAnimSetInfo, "anm_LoadAnims-objectData");
    gAnimSetInfo = nullptr;
    const u8* end = anm_TplRamEnd(p);
    if (!end) return p;
    const char* fault = nullptr;
    u32 count = 0;
    if (end - p < 4)
        fault = "no set count";
    else {
        count = byt_Get32(p);
        if (u64(count) * sizeof(AnimSet) > u64(end - (p + 4))) fault = "sets run past the block";
    }
    AnimSet* sets = reinterpret_cast<AnimSet*>(p + 4);
    u8* cursor = p + 4 + sizeof(AnimSet) * u64(fault ? 0 : count);
    for (u32 i = 0; !fault && i < count; i++) {
        AnimSet* set = &sets[i];
        // A set's animations are followed directly by its frames, and the sets' data lie one after
        // another behind the table of sets.
        u64 need = sizeof(Anim) * u64(set->animCount) + sizeof(AnimFrame) * u64(set->frameCount);
        if (need > u64(end - cursor)) {
            fault = "animations run past the block";
            break;
        }
        // Both values are distances from the set's own record, not addresses.
        set->anims = u32(cursor - reinterpret_cast<u8*>(set));
        set->frames = u32(set->anims + sizeof(Anim) * set->animCount);
        cursor += need;
        // Has to come after the offsets are written, since the check finds the animations through
        // them.
        if (!SetIsSound(set)) fault = "damaged animation set";
    }
    if (fault) {
        printf("anm_LoadAnims: bad animation database (%s)\n", fault);
        return BlockEnd(end);
    }
    if (count) {
        gAnimSetInfo = static_cast<AnimSetInfo*>(
            lmem_Alloc(&gMainPool, u32(sizeof(AnimSetInfo) * count), "anm_LoadAnims -> objectData"));
        if (!gAnimSetInfo) return BlockEnd(end);
    }
    for (u32 i = 0; i < count; i++) {
        AnimSet* set = &sets[i];
        Anim* anims = anm_SetAnims(set);
        AnimFrame* frames = anm_SetFrames(set);
        i32 widths = 0, height = 0;
        for (int k = 0; k < set->frameCount; k++) {
            widths += frames[k].width;
            if (frames[k].height > height) height = frames[k].height;
        }
        // Holds half the mean width, rounded, and the greatest height: widths 30 and 33 give 63 /
        // 2 = 31, then 32 / 2 = 16. The four 255s stay until anm_SetHitDieInfo fills them.
        gAnimSetInfo[i] = { i16((widths / set->frameCount + 1) / 2), i16(height), 255, 255, 255, 255 };

        // View-direction variants: a run of names with the same leading letters.
        for (int j = 0; j < set->animCount;) {
            Anim* a = &anims[j];
            int letters = LeadingLetters(a->name);
            // The base loses whatever follows its letters, so it can be found by the bare name,
            // while the variants keep their full names.
            if (letters < 16) a->name[letters] = 0;
            int c = 1;
            while (j + c < set->animCount) {
                const Anim* b = &anims[j + c];
                if (LeadingLetters(b->name) != letters || memcmp(b->name, a->name, size_t(letters)) != 0) break;
                c++;
            }
            // Stored views run from one side round to the opposite one and the rest are mirrored:
            // 2 records make 2 views, 3 make 4, 5 make 8 and 9 make 16.
            a->viewDirs = u8(c == 1 ? 1 : 2 * (c - 1));
            j += c;
        }
        // The first set of that name is kept if there are several.
        if (strcmp(set->name, "DUMMY") == 0 && gDummyAnimSet < 0) gDummyAnimSet = int(i);
    }
    gAnimSetCount = count;
    gAnimSets = count ? sets : nullptr;
    return cursor;
}

// Reads a menu tail into its buffer; the number of bytes read, or -1 when it does not fit.
static i64 ReadTail(FILE* f, u32 bytesLeft, u8* buffer, u32 size, const char* format)
{
    printf(format, long(size) - long(bytesLeft));
    i64 got = -1;
    // A tail larger than the buffer is not read at all. A short read is accepted, because the
    // group reader is bounded by the bytes that really arrived. The file is closed in either case,
    // so callers must not use it again.
    if (f && bytesLeft <= size) got = i64(fread(buffer, 1, bytesLeft, f));
    if (f) fclose(f);
    return got;
}

static void ForceClut(SpriteGroup* groups)
{
    for (int k = 0; k < 2; k++)
        for (u32 i = 0; i < groups[k].count; i++) groups[k].sprites[i].clutRow = 3;
}

// Both groups of a menu tail; the address behind the second group, or null (both empty).
static u8* ReadTwoGroups(SpriteGroup* groups, u8* buffer, i64 got, const char* who)
{
    // Emptied first, as the buffer has been overwritten and old groups would point at the wrong
    // data.
    groups[0] = groups[1] = {};
    if (got < 0) {
        printf("%s: sprite tail larger than its buffer\n", who);
        return nullptr;
    }
    const u8* end = buffer + got;
    u8* next = anm_ReadGroup(&groups[0], buffer, end);
    if (next) next = anm_ReadGroup(&groups[1], next, end);
    // Damage in either group empties both, so callers see a whole menu bank or none.
    if (!next) {
        groups[0] = groups[1] = {};
        printf("%s: damaged sprite groups\n", who);
        return nullptr;
    }
    ForceClut(groups);
    return next;
}

void anm_LoadKfgSprites(FILE* f, u32 bytesLeft)
{
    i64 got = ReadTail(f, bytesLeft, sKfgBuffer, sizeof sKfgBuffer, "kfgRAM : %ld\n");
    ReadTwoGroups(gKfgSprites, sKfgBuffer, got, "anm_LoadKfgSprites");
}

// The font bank lies 8 bytes behind the second group; null when the tail ends before it.
static i64 sQuestGot, sLsmGot;

// The counterpart of anm_TplRamEnd for the quest and lsm buffers: it bounds by the bytes read, not
// by the size of the buffer.
const u8* anm_MenuTailEnd(const u8* p)
{
    if (p && p >= sQuestBuffer && p <= sQuestBuffer + sQuestGot) return sQuestBuffer + sQuestGot;
    if (p && p >= sLsmBuffer && p <= sLsmBuffer + sLsmGot) return sLsmBuffer + sLsmGot;
    return nullptr;
}

static u32* FontBankBehind(u8* next, u8* buffer, i64 got)
{
    if (!next || next + 8 > buffer + got) return nullptr;
    return reinterpret_cast<u32*>(next + 8);
}

void anm_LoadQuestSprites(FILE* f, u32 bytesLeft)
{
    i64 got = ReadTail(f, bytesLeft, sQuestBuffer, sizeof sQuestBuffer, "questRAM : %ld\n");
    // A refused tail counts as 0 bytes, so the bounds never use the -1.
    sQuestGot = got > 0 ? got : 0;
    u8* next = ReadTwoGroups(gQuestSprites, sQuestBuffer, got, "anm_LoadQuestSprites");
    if (u32* bank = FontBankBehind(next, sQuestBuffer, got)) dlg_SetQuestFontBank(bank);
}

void anm_LoadLsmSprites(FILE* f, u32 bytesLeft)
{
    i64 got = ReadTail(f, bytesLeft, sLsmBuffer, sizeof sLsmBuffer, "lsmRAM : %ld\n");
    sLsmGot = got > 0 ? got : 0;
    u8* next = ReadTwoGroups(gLsmSprites, sLsmBuffer, got, "anm_LoadLsmSprites");
    if (u32* bank = FontBankBehind(next, sLsmBuffer, got)) dlg_SetLsmFontBank(bank);
}

// Nothing is freed, since the map data lies in a static buffer.
void anm_ForgetMapSprites()
{
    gMapSprites[0] = gMapSprites[1] = {};
    gMapAreaCount = gMapRectCount = 0;
    gMapAreas = nullptr;
    gMapRects = nullptr;
}

void anm_LoadMapSprites(FILE* f, u32 bytesLeft)
{
    anm_ForgetMapSprites();
    i64 got = ReadTail(f, bytesLeft, sMapBuffer, sizeof sMapBuffer, "%ld\n");
    u8* next = ReadTwoGroups(gMapSprites, sMapBuffer, got, "anm_LoadMapSprites");
    if (!next) return;
    // Map-screen pages follow the level pages in the texture table.
    for (int k = 0; k < 2; k++)
        for (u32 i = 0; i < gMapSprites[k].count; i++) {
            Sprite* s = &gMapSprites[k].sprites[i];
            // Column and row together form a page number, which is moved up by the number of level
            // pages and split again: column 6, row 8 and 5 level pages give 19, so column 3 and
            // row 16. gLevelPageCount must therefore be right before this load.
            u32 t = u32(s->pageColumn) + s->pageRow8 + gLevelPageCount;
            s->pageColumn = u8(t & 7);
            s->pageRow8 = u8(t & ~7u);
        }
    const u8* end = sMapBuffer + got;
    // The area counts stand at bytes 12 and 16 behind the groups. Without room for them the map
    // sprites stay usable and there are simply no areas.
    if (end - next < 20) return;
    u32 areas = byt_Get32(next + 12), rects = byt_Get32(next + 16);
    u8* at = next + 20;
    if (u64(areas) * sizeof(MapArea) + u64(rects) * sizeof(MapRect) > u64(end - at)) {
        printf("anm_LoadMapSprites: map areas run past the tail\n");
        return;
    }
    gMapAreaCount = areas;
    gMapRectCount = rects;
    gMapAreas = reinterpret_cast<MapArea*>(at);
    gMapRects = reinterpret_cast<MapRect*>(at + sizeof(MapArea) * areas);
}

// Looks in the global bank, then in both kfg groups, and falls back to CHECKBOARD. Null comes back
// only when the global bank lacks that sprite too, or is empty.
Sprite* anm_FindSprite(const char* name)
{
    if (Sprite* s = anm_FindInGroup(&sGlobal, name)) return s;
    for (const SpriteGroup& g : gKfgSprites)
        if (Sprite* s = anm_FindInGroup(&g, name)) return s;
    return anm_FindInGroup(&sGlobal, "CHECKBOARD");
}

static Sprite* FindInMenuBank(const SpriteGroup* groups, const char* name)
{
    if (Sprite* s = anm_FindInGroup(&groups[0], name)) return s;
    return anm_FindInGroup(&groups[1], name);
}

Sprite* anm_FindQuestSprite(const char* name)
{
    if (Sprite* s = FindInMenuBank(gQuestSprites, name)) return s;
    return anm_FindSprite(name);
}

Sprite* anm_FindLsmSprite(const char* name)
{
    if (Sprite* s = FindInMenuBank(gLsmSprites, name)) return s;
    return anm_FindSprite(name);
}

// Unlike the quest and lsm searches, an unknown name is not looked up in the global bank but goes
// straight to CHECKBOARD.
Sprite* anm_FindMapSprite(const char* name)
{
    if (Sprite* s = FindInMenuBank(gMapSprites, name)) return s;
    return anm_FindSprite("CHECKBOARD");
}

// Both lists are filled without gaps and share their index; either may be null, so passing two
// nulls just counts. They need room for up to the second group's count. The names point into the
// map buffer and die with the next load.
int anm_GetMapPlaces(const char** namesOut, Sprite** spritesOut)
{
    const SpriteGroup& g = gMapSprites[1];
    int n = 0;
    const u8* entry = g.names;
    for (u32 i = 0; entry && i < g.count; i++, entry += i8(entry[0])) {
        Sprite* s = &g.sprites[i];
        // A negative coordinate marks an entry that is left out of the result.
        if (s->x < 0 || s->y < 0) continue;
        if (namesOut) namesOut[n] = reinterpret_cast<const char*>(entry + 1);
        if (spritesOut) spritesOut[n] = s;
        n++;
    }
    return n;
}

AnimTexture* anm_FindAnimTexture(const char* textureName)
{
    Sprite* r = ren_FindTextureRect(textureName);
    // A negative index means a still texture; one past the loaded table is refused as well.
    if (!r || r->animTexture < 0 || u32(r->animTexture) >= gAnimTextureCount) return nullptr;
    return &gAnimTextures[r->animTexture];
}

int anm_FindSet(const char* name)
{
    if (!name) return -1;
    for (u32 i = 0; i < gAnimSetCount; i++)
        if (strcmp(gAnimSets[i].name, name) == 0) return int(i);
    return -1;
}

int anm_FindAnim(int set, const char* name)
{
    if (set < 0 || u32(set) >= gAnimSetCount || !name) return -1;
    AnimSet* s = &gAnimSets[set];
    Anim* anims = anm_SetAnims(s);
    // A stored name may fill all 16 bytes without a NUL, hence the bounded compare. The length
    // test keeps a longer name from matching by its first 16 letters.
    for (int j = 0; j < s->animCount; j++)
        if (strncmp(anims[j].name, name, 16) == 0 && strlen(name) <= 16) return j;
    return -1;
}

// The offset counts from the animation's first frame but is bounded by the whole set, so it can
// reach into a neighbouring animation. An unknown set ends up here as an animation of -1 and gives
// null.
AnimFrame* anm_FindFrame(const char* setName, const char* animName, int offset)
{
    int set = anm_FindSet(setName);
    int anim = anm_FindAnim(set, animName);
    if (anim < 0) return nullptr;
    AnimSet* s = &gAnimSets[set];
    int index = anm_SetAnims(s)[anim].firstFrame + offset;
    if (index < 0 || index >= s->frameCount) return nullptr;
    return &anm_SetFrames(s)[index];
}

// Needs the animation sets and the sounds to be in place. The sound names are built from the set's
// name, so a set WYRM asks for WYRM_HIT and WYRM_DIE. A missing animation is stored as 255.
void anm_SetHitDieInfo()
{
    char name[48];
    for (u32 i = 0; gAnimSetInfo && i < gAnimSetCount; i++) {
        int hit = anm_FindAnim(int(i), "HIT"), die = anm_FindAnim(int(i), "DIE");
        gAnimSetInfo[i].hitAnim = u8(hit < 0 ? 255 : hit);
        gAnimSetInfo[i].dieAnim = u8(die < 0 ? 255 : die);
        snprintf(name, sizeof name, "%s_HIT", gAnimSets[i].name);
        gAnimSetInfo[i].hitSound = u8(snd_FindSound(name));
        snprintf(name, sizeof name, "%s_DIE", gAnimSets[i].name);
        gAnimSetInfo[i].dieSound = u8(snd_FindSound(name));
    }
}

static u16 Scroll(u16 offset, i16 storedSpeed, u16 wrap, i32 dt)
{
    // Stored speeds are meant for a screen 640 wide and are halved for other widths.
    i32 speed = gScreenWidth == 640 ? storedSpeed : storedSpeed / 2;
    if (speed == 0) return offset;
    // A positive speed lowers the offset and a negative one raises it. A step below 0 wraps to a
    // large 16-bit value, which the last test recognises.
    u16 moved = u16(offset - ((i64(speed) * dt) >> 12));
    if (speed < 0) return wrap ? u16(moved % wrap) : moved;
    // With wrap 8192, offset 100 and a step of 300, the result is 65336; adding 8192 wraps it to
    // 7992, which is 200 below the limit as wanted.
    if (moved > wrap) moved = u16(moved + wrap);
    return moved;
}

void anm_UpdateAnimTextures()
{
    i32 dt = gFrameStep;
    for (u32 i = 0; i < gAnimTextureCount; i++) {
        AnimTexture* t = &gAnimTextures[i];
        // A damaged count or frame never indexes outside the nine frames.
        i32 count = t->frameCount < 1 ? 1 : t->frameCount > 9 ? 9 : t->frameCount;
        i32 frame = t->frame < 0 || t->frame >= count ? 0 : t->frame;
        // A frame step of 4096 counts as 16 ticks, so a period of 3 holds a frame for 48.
        i32 timer = t->timer - i32((i64(dt) * 16) >> 12);
        if (t->period) {
            // A loop, so that a long step passes over several frames and keeps the remainder for
            // the next call.
            while (timer < 0) {
                timer += i32(t->period) * 16;
                frame = (frame + 1) % count;
            }
        }
        // With a period of 0 the timer just keeps falling; the limit stops it from wrapping round
        // to a positive value.
        t->timer = i16(timer > 32767 ? 32767 : timer < -32768 ? -32768 : timer);
        t->frame = i16(frame);
        t->uScroll = Scroll(t->uScroll, t->uSpeed, t->uWrap, dt);
        t->vScroll = Scroll(t->vScroll, t->vSpeed, t->vWrap, dt);
        // Scroll offsets keep their fraction in the low byte, so only the high bytes move the
        // texture: u 0x0380 and v 0x0210 add 0x0203.
        t->current = u16(t->frames[frame] + ((t->vScroll >> 8) << 8 | (t->uScroll >> 8)));
    }
}

// Advances the animation and picks the frame that fits the view. The result is 1 while it plays
// and 0 once it holds its last frame, or when the object is dead. The frame can come back null if
// the state is out of range and there is no DUMMY set, so callers have to check it.
int anm_UpdateSpriteAnim(SpriteAnimState* s, i16 heading, AnimFrame** frameOut, int* mirrorOut, u32 flags)
{
    int result = (flags & ofa_DEAD) ? 0 : 1;
    *mirrorOut = 0;
    if (s->set < 0 || s->anim < 0 || u32(s->set) >= gAnimSetCount || s->anim >= gAnimSets[s->set].animCount) {
        *frameOut = nullptr;
        if (gDummyAnimSet >= 0) {
            AnimSet* dummy = &gAnimSets[gDummyAnimSet];
            *frameOut =
                dummy->animCount ? &anm_SetFrames(dummy)[anm_SetAnims(dummy)[0].firstFrame] : &anm_SetFrames(dummy)[0];
        }
        return result;
    }
    AnimSet* set = &gAnimSets[s->set];
    Anim* anims = anm_SetAnims(set);
    AnimFrame* frames = anm_SetFrames(set);
    // A new animation starts before its first frame with an expired timer, so the loop below
    // enters frame 0 in this same call, even for an object that is not walking.
    if (s->anim != s->shownAnim) {
        s->shownAnim = s->anim;
        s->timer = -1;
        s->frame = -1;
    }
    const Anim* a = &anims[s->anim];
    if (s->frame >= a->frameCount)   // a state written from outside
        s->frame = i8(a->frameCount - 1);
    // A frame of duration 0 holds until the animation changes.
    int held = s->frame >= 0 && frames[a->firstFrame + s->frame].duration == 0;
    i32 timer = s->timer;
    // Time passes only while the walking flag is set; otherwise the current frame just stays.
    if ((flags & ofa_WALKING) && !held) timer -= i32((i64(s->speed) * gFrameStep) >> 12);
    while (timer < 0) {
        a = &anims[s->anim];
        s->frame = i8(s->frame + 1);
        if (s->frame >= a->frameCount) {
            // The end of the chain: a hold mark, a successor outside the set or a dead object
            // keeps the last frame and reports 0.
            if (a->next == ANIM_HOLD || a->next >= set->animCount || (flags & ofa_DEAD)) {
                timer = 0;
                s->frame = i8(a->frameCount - 1);
                result = 0;
            } else {
                s->frame = 0;
                s->anim = i8(a->next);
                timer += 16 * frames[anims[s->anim].firstFrame].duration;
                // A duration of 0 adds no time, so without this reset the loop would run on past a
                // frame that is meant to hold.
                if (frames[anims[s->anim].firstFrame].duration == 0) timer = 0;
            }
        } else {
            u8 duration = frames[a->firstFrame + s->frame].duration;
            // The overrun is carried over: a timer of -10 and a duration of 2 give 22, so the
            // speed does not depend on the frame length.
            timer = duration ? timer + 16 * duration : 0;
        }
    }
    s->timer = i16(timer);
    a = &anims[s->anim];

    // View choice from the animation's view count, the object's heading and the camera.
    int views = a->viewDirs, view = 0, mirror = 0;
    // Angles have 4096 units to the turn. The constants added below are half a sector, which
    // centres each view on its direction: with 4 views a turn of 500 is still view 0 and 600 is
    // view 1.
    i32 turn = gCameraHeading + heading;
    switch (views) {
    case 0:
    case 1: break;
    case 2:
        view = ((turn + 256) >> 9) & 1;
        mirror = (heading & 4095) >= 2304;
        break;
    case 4: view = ((turn + 512) >> 10) & 3; break;
    case 8: view = ((turn + 256) >> 9) & 7; break;
    case 16: view = ((turn + 128) >> 8) & 15; break;
    default: view = u16(heading); break;
    }
    if (views != 2) {
        // Views past the half are the stored ones flipped: with 8 views, view 6 shows view 2
        // mirrored, which is why 5 records are enough.
        if (view > views / 2) {
            mirror = 1;
            view = (views & ~1) - view;
        }
    }
    // The variants follow their base; a view past them, or past the set's frames, shows the base.
    if (view < 0 || s->anim + view >= set->animCount) view = 0;
    int index = anims[s->anim + view].firstFrame + s->frame;
    // If the variant has fewer frames than its base and the index leaves the set, the base's own
    // frame is shown.
    if (s->frame < 0 || index >= set->frameCount) index = a->firstFrame + (s->frame < 0 ? 0 : s->frame);
    if (result == 1 && a->next == ANIM_HOLD && s->frame == a->frameCount) result = 0;
    *frameOut = &frames[index];
    *mirrorOut = mirror;
    return result;
}

// Frees the block and the per-set info and clears what pointed into them, so it can be called
// again or before any load. The menu and map banks have their own buffers and are left alone.
void anm_CleanUp()
{
    if (sTplRam) lmem_Free(sTplRam, "anm_CleanUp-tplRAM");
    if (gAnimSetInfo) lmem_Free(gAnimSetInfo, "anm_CleanUp-objectData");
    sTplRam = nullptr;
    sTplRamSize = 0;
    gAnimSetInfo = nullptr;
    SetGlobalBank({});
    gDigitFont = nullptr;   // it lived in the bank just freed
    gAnimTextureCount = 0;
    gAnimTextures = nullptr;
    ForgetDatabase();
    ren_SetTextureRects(nullptr);
}
