// regions/tower/npcs.cpp — the tower's NPC callbacks: Talis falling with the bridge, the library
// ghost's ring of faces, and the bully who fights until his zone is clear.
#include "foundation/units.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/particle.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/trigger.h"

static void ShowAnim(GameObject* npc, u8 index) { npc->visual.sprite.anim.anim = i8(index); }

constexpr i32 FALL_LIFE = 384;

void twr_UpdateTalis(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    switch (n.mode) {
    case 0:
        npc->speed = 0;
        npc_SetIdleAnim(npc);
        break;
    case 1:   // the bridge breaks under her
        n.mode = 2;
        npc->flagsA &= ~(ofa_GROUND | ofa_CONTACTS | ofa_TERRAIN);
        ShowAnim(npc, n.animIndex[ani_SPECIAL]);
        npc->flagsA |= ofa_GRAVITY;
        npc->gravity = 1024;
        npc->life = FALL_LIFE;
        break;
    case 2: {   // she shrinks to nothing as she falls
        twr_ShrinkByLife(npc, FALL_LIFE);
        if (npc->pos[1] == npc->ground) npc->flagsA |= ofa_REMOVED;
        break;
    }
    case 3: npc_Update(npc); break;
    default: break;
    }
}

// One face on the ring around the ghost, never on the side that faces the camera, tinted by the
// ghost's own colour so that the faces fade with it.
static void Face(GameObject* ghost, Sprite* sprite)
{
    Particle* p = prt_Create(2);
    if (!p) return;
    const i32 h = gCameraHeading;
    i32 a = mth_Rand() >> 3;
    if (a > 4096 - h - 512 && a < 4096 - h + 512) a += 2048;
    const i32 r = ((mth_Rand() >> 4) & ~3) + 1024;
    p->pos[0] = ghost->pos[0] + ang_Sin(a) * r / 4096;
    p->pos[1] = ghost->pos[1] + (ang_Cos(r / 2) >> 4);
    p->pos[2] = ghost->pos[2] - ang_Cos(a) * r / 4096;
    p->sprite = sprite;
    p->colour[0] = u8(ghost->colour[2] * 60 / 200);
    p->colour[1] = u8(ghost->colour[1] * 60 / 200);
    p->colour[2] = u8(ghost->colour[0] * 10 / 200);
    p->fadeSpeed = 32;
    p->fade = 0;
    p->size = i16(r * 4 + 8192);
    p->life = i16(((r >> 3) + 512) * 480 / 1000);
    p->vx = i16((ang_Cos(a) * (4096 - r)) >> 18);
    p->vy = 16;
    p->vz = i16((ang_Sin(a) * (4096 - r)) >> 18);
}

void twr_UpdateLibrarianGhost(GameObject* npc)
{
    Sprite* sprite = anm_FindSprite("FX_FACE_DEMON");
    Face(npc, sprite);
    Face(npc, sprite);
    npc_Update(npc);
}

void twr_UpdateBully(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    SpriteAnimState& anim = npc->visual.sprite.anim;
    switch (n.mode) {
    case 0:   // he cries for help and fights
        anim.speed = 16;
        ShowAnim(npc, n.animIndex[ani_TALK]);
        n.mode = 10;
        break;
    case 10:
        if (trg_CountObjectsInZone("_ENEMYCOUNT1", otm_CREATURE | otm_KNOCKALL) == 0)
            anim.anim = i8(anm_FindAnim(anim.set, "STAND"));
        break;
    case 1:   // he thanks the hero and sits down
        ShowAnim(npc, n.animIndex[ani_SPECIAL]);
        n.animIndex[ani_TALK] = n.animIndex[ani_STAND];
        anim.speed = 16;
        n.mode = 3;
        break;
    case 3: npc_Update(npc); break;
    default: break;
    }
}
