// regions/volcano/people.cpp — Talis and the Old One on the outer volcano: their modes as the
// scripts set them.
#include "regions/volcano/volcano.h"
#include "render/anim.h"
#include "world/npc.h"
#include "world/object.h"

static u8 AnimOf(const GameObject* npc, const char* name)
{
    const int index = anm_FindAnim(npc->visual.sprite.anim.set, name);
    return index < 0 || index > 254 ? 255 : u8(index);
}

// A mode is a one-time request: its animations stay once it has been read.
void vlc_UpdateTalis(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    if (n.mode == 1) {
        const u8 bound = AnimOf(npc, "BOUND");
        n.animIndex[ani_STAND] = n.animIndex[ani_WALK] = n.animIndex[ani_TALK] = bound;
    } else if (n.mode == 2) {
        n.animIndex[ani_WALK] = AnimOf(npc, "RUN");
    }
    n.mode = 0;
    npc_Update(npc);
}

// He keeps his mode; a cast holds on its frame until the scripts change it.
void vlc_UpdateOldOne(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    SpriteAnimState& a = npc->visual.sprite.anim;
    static const char* const kModeAnims[4] = { nullptr, "CAST", "CASTB", "TALK" };
    if (n.mode >= 1 && n.mode <= 3) {
        const u8 anim = AnimOf(npc, kModeAnims[n.mode]);
        a.anim = i8(anim);
        n.animIndex[ani_STAND] = anim;
    }
    if (n.mode == 1 || n.mode == 2) {
        a.speed = 24;
        npc->flagsA |= ofa_WALKING;
        if ((n.mode == 1 && a.frame == 3) || (n.mode == 2 && a.frame == 2)) {
            a.speed = 0;
            npc->flagsA &= ~ofa_WALKING;
        }
    }
}
