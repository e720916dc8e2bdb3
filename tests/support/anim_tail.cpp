// tests/support/anim_tail.cpp — loads a level set's sprites and animation sets, as the map load does.
#include "tests/support/anim_tail.h"

#include <cstdio>

#include "render/anim.h"
#include "render/model.h"

// Builds a level tail in memory and passes it through a temporary file, because the loader reads
// from a FILE; each reader's returned pointer is the next one's input, so the calls must keep this
// order.
bool tst_LoadAnimTail(const std::vector<SpriteDesc>& sprites, const std::vector<AnimSetDesc>& sets)
{
    Bytes tail = spw_LevelTail(sprites, {}, {}, sets, {});
    FILE* f = tmpfile();
    if (!f) return false;
    fwrite(tail.data(), 1, tail.size(), f);
    rewind(f);
    u8* p = anm_LoadTplRam(f);
    fclose(f);
    if (!p) return false;
    p = anm_SetSprites(p);
    p = reinterpret_cast<u8*>(ren_SetTextureRects(reinterpret_cast<u32*>(p)));
    p = anm_SetAnimTextures(p);
    anm_LoadAnims(p);
    return true;
}

AnimSetDesc tst_AnimSet(const char* name, const std::vector<const char*>& anims)
{
    AnimSetDesc set{ name, {}, {} };
    for (const char* a : anims) {
        // Taken before the four frames are added: the second animation gets 4, and the u8 holds
        // for 64 animations (63 * 4 = 252).
        u8 first = u8(set.frames.size());
        set.anims.push_back({ a, first, 4, u8(set.anims.size()) });
        for (int f = 0; f < 4; f++) set.frames.push_back(spw_Frame(0, u8(16 * f), 0, 16, 16, 4));
    }
    return set;
}
