// render/anim.h — sprite banks and sprite animation.
#pragma once

#include <cstdio>

#include "foundation/types.h"

struct SpriteAnimState;

// The records below are used in place inside their blocks, where the bytes in front of them
// (name areas of any length) give no alignment: they are packed.

// One named image rectangle on a texture page (12 bytes).
struct [[gnu::packed]] Sprite {
    i16 x, y;        // map-screen place position (second map group); negative = not a place
    u8 pageColumn;   // texture index & 7
    u8 pageRow8;     // texture index & ~7
    u8 clutRow;      // packet clut word = clutRow x 64
    u8 u, v;
    u8 width, height;
    i8 animTexture;   // AnimTexture index of a mesh texture, -1 = none
};
static_assert(sizeof(Sprite) == 12);

// The texture index a sprite lies on.
inline int anm_SpriteTexture(const Sprite* s) { return (s->pageRow8 & 0x78) | (s->pageColumn & 7); }

// An animated mesh texture (40 bytes): flip-book and scrolling u/v.
struct [[gnu::packed]] AnimTexture {
    i16 timer;
    i16 frame;
    u16 period;             // frame duration in units of 16 ticks; 0 = no flip-book
    i16 frameCount;         // 1..9
    u16 frames[9];          // low byte u, high byte v
    u16 current;            // offset added to the face's u/v
    u16 uScroll, vScroll;   // 8.8 fixed point
    i16 uSpeed, vSpeed;     // per 4096 of frame step
    u16 uWrap, vWrap;
};
static_assert(sizeof(AnimTexture) == 40);

struct [[gnu::packed]] AttachPoint {
    i16 vertical;
    i8 horizontal;
    i8 depth;
    i16 angle;
};

// One picture of a sprite animation (28 bytes).
struct [[gnu::packed]] AnimFrame {
    u8 clutRow;
    u8 duration;   // units of 16 animation ticks; 0 = hold this frame
    u8 pageColumn;
    u8 pageRow8;
    u8 u, v;
    u8 width, height;
    u8 anchorX, anchorY;
    AttachPoint attach[3];
};
static_assert(sizeof(AnimFrame) == 28);

// One animation of a set (20 bytes).
struct [[gnu::packed]] Anim {
    char name[16];   // cut behind its leading letters on load
    u8 firstFrame;   // index into the set's frames
    u8 frameCount;
    u8 next;       // 255 = hold the last frame
    u8 viewDirs;   // set on load
};
static_assert(sizeof(Anim) == 20);

constexpr u8 ANIM_HOLD = 255;

// A set of animations (44 bytes). The two address slots of the file hold, after loading,
// the distances in bytes from this record to its Anim and AnimFrame records.
struct [[gnu::packed]] AnimSet {
    char name[32];
    u8 animCount;
    u8 frameCount;
    u8 pad[2];
    u32 anims;
    u32 frames;
};
static_assert(sizeof(AnimSet) == 44);

inline Anim* anm_SetAnims(AnimSet* set) { return reinterpret_cast<Anim*>(reinterpret_cast<u8*>(set) + set->anims); }
inline AnimFrame* anm_SetFrames(AnimSet* set)
{
    return reinterpret_cast<AnimFrame*>(reinterpret_cast<u8*>(set) + set->frames);
}

// The per-set summary objects use for size, hit and death reactions; 255 = none.
struct AnimSetInfo {
    i16 halfWidth;
    i16 height;
    u8 hitAnim;
    u8 dieAnim;
    u8 hitSound;
    u8 dieSound;
};

// One sprite group as the loader keeps it: names [u8 length][characters][0], then the records.
struct SpriteGroup {
    u32 count;
    const u8* names;
    Sprite* sprites;
};

// Map-screen areas of the map-screen tail.
struct MapArea {
    char name[16];
};
struct [[gnu::packed]] MapRect {
    u8 area;
    u8 unused1;
    i16 unused2;
    i16 x, y, width, height;
};
static_assert(sizeof(MapRect) == 12);

constexpr int KFG_SPRITE_BUFFER = 4400;
constexpr int QUEST_SPRITE_BUFFER = 1408;
constexpr int LSM_SPRITE_BUFFER = 1760;
constexpr int MAP_SPRITE_BUFFER = 9728;

extern i32 gAnimTimer;   // global animation timer, advanced every frame

extern u32 gSpriteCount;   // the global bank
extern const u8* gSpriteNames;
extern Sprite* gSprites;
extern SpriteGroup gKfgSprites[2];
extern SpriteGroup gQuestSprites[2];
extern SpriteGroup gLsmSprites[2];
extern SpriteGroup gMapSprites[2];
extern u32 gAnimTextureCount;
extern AnimTexture* gAnimTextures;
extern u32 gAnimSetCount;
extern AnimSet* gAnimSets;
extern AnimSetInfo* gAnimSetInfo;
extern int gDummyAnimSet;   // the set named "DUMMY", -1 when absent
extern u32 gMapAreaCount;
extern u32 gMapRectCount;
extern MapArea* gMapAreas;
extern MapRect* gMapRects;

u8* anm_LoadTplRam(FILE* f);
u8* anm_SetSprites(u8* p);
u8* anm_SetAnimTextures(u8* p);
u8* anm_LoadAnims(u8* p);
void anm_LoadKfgSprites(FILE* f, u32 bytesLeft);
void anm_LoadQuestSprites(FILE* f, u32 bytesLeft);
void anm_LoadLsmSprites(FILE* f, u32 bytesLeft);
void anm_LoadMapSprites(FILE* f, u32 bytesLeft);
// No map screen: its sprite groups, areas and rectangles are emptied.
void anm_ForgetMapSprites();
Sprite* anm_FindSprite(const char* name);
Sprite* anm_FindQuestSprite(const char* name);
Sprite* anm_FindLsmSprite(const char* name);
Sprite* anm_FindMapSprite(const char* name);
int anm_GetMapPlaces(const char** namesOut, Sprite** spritesOut);
AnimTexture* anm_FindAnimTexture(const char* textureName);
int anm_FindSet(const char* name);
int anm_FindAnim(int set, const char* name);
AnimFrame* anm_FindFrame(const char* setName, const char* animName, int offset);
void anm_SetHitDieInfo();
void anm_UpdateAnimTextures();
// *frameOut is null (draw nothing) when the state names no valid set or animation and there is no
// "DUMMY" set.
int anm_UpdateSpriteAnim(SpriteAnimState* s, i16 heading, AnimFrame** frameOut, int* mirrorOut, u32 flags);
void anm_CleanUp();

// The bank walkers shared with the mesh-texture table: a group read at p, checked against end.
// Returns the address behind its last record, or null (group left empty) when it does not fit.
u8* anm_ReadGroup(SpriteGroup* group, u8* p, const u8* end);
Sprite* anm_FindInGroup(const SpriteGroup* group, const char* name);
// The end of the "tplRAM" block when p lies inside it (or at its end), else null.
const u8* anm_TplRamEnd(const u8* p);
// The same for the quest and load/save-menu tails.
const u8* anm_MenuTailEnd(const u8* p);
