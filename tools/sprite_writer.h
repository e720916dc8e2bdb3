// tools/sprite_writer.h — sprite groups, animated textures and sprite-animation databases, the
// parts of a texture set's tail.
#pragma once

#include <string>
#include <vector>

#include "render/anim.h"
#include "tools/archive_writer.h"

struct SpriteDesc {
    std::string name;
    Sprite sprite;
};

struct AnimDesc {
    std::string name;   // up to 16 characters
    u8 firstFrame;
    u8 frameCount;
    u8 next;   // 255 = hold the last frame
};

struct AnimSetDesc {
    std::string name;   // up to 31 characters
    std::vector<AnimDesc> anims;
    std::vector<AnimFrame> frames;
};

// A 256 x 256 page of palette indices drawn by code; points off the page are dropped.
struct SpritePage {
    Bytes* bytes;
    void Put(int x, int y, u8 c)
    {
        if (x >= 0 && x < 256 && y >= 0 && y < 256) (*bytes)[size_t(y * 256 + x)] = c;
    }
    void Fill(int x0, int y0, int w, int h, u8 c)
    {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) Put(x, y, c);
    }
};

// A sprite record on texture t at (u, v), w x h texels.
Sprite spw_Sprite(int texture, u8 u, u8 v, u8 w, u8 h, u8 clutRow = 0, i8 animTexture = -1);
// An animation frame on texture t; duration in units of 16 ticks.
AnimFrame spw_Frame(int texture, u8 u, u8 v, u8 w, u8 h, u8 duration);
// The size of a sample picture from `at` that ends on the page by 255 at the latest: a sprite's
// texture coordinates are bytes, so an end at 256 would be 0 and stretch it over the whole page.
u8 spw_InPage(int at, int size);

// One group: u32 count, u32 name-area size, the names [length][characters][0] (the area padded
// to a multiple of 4 bytes), then the 12-byte records.
Bytes spw_Group(const std::vector<SpriteDesc>& sprites);
Bytes spw_AnimTextures(const std::vector<AnimTexture>& textures);
// u32 set count, the 44-byte sets, then each set's animations and frames.
Bytes spw_AnimDatabase(const std::vector<AnimSetDesc>& sets);
// The tail of a level texture set: global bank, mesh textures, animated textures, the
// animation database, then the font bank bytes as given.
Bytes spw_LevelTail(const std::vector<SpriteDesc>& sprites, const std::vector<SpriteDesc>& meshTextures,
                    const std::vector<AnimTexture>& animTextures, const std::vector<AnimSetDesc>& sets,
                    const Bytes& fontBank);
// The tail of a menu set: two groups, then the bytes given (8 unread bytes and a font bank, or
// the map areas).
Bytes spw_MenuTail(const std::vector<SpriteDesc>& first, const std::vector<SpriteDesc>& second, const Bytes& rest);
// The map areas behind the map-screen groups: 12 unread bytes, counts, 16-byte names, rectangles.
Bytes spw_MapAreas(const std::vector<std::string>& areas, const std::vector<MapRect>& rects);

struct TplDesc;

// A region's level texture set: the pages drawn by code that every region has (the named sprites
// of the start of the game, the terrain textures, the hero's, items' and effects' figures), then
// the region's own pages and sets (addOwn, or none), and its tail with the sprites, the mesh
// textures and animated textures (the region's own added by addTextures, or none), the animation
// sets and the main font bank.
TplDesc spw_LevelSet(bool high, void (*addOwn)(TplDesc&, std::vector<AnimSetDesc>&),
                     void (*addTextures)(std::vector<SpriteDesc>&, std::vector<AnimTexture>&) = nullptr);
// The hero's legs, body and head sets of the sample level sets.
std::vector<AnimSetDesc> spw_SampleHeroSets();
// The starting town's set: the shared part and the town's figures.
TplDesc spw_SampleLevelSet(bool high);
