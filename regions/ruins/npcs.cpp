// regions/ruins/npcs.cpp — the ruins' non-player characters: the masters hovering in their smoke,
// Talis in her ring of fire, and the wandering Old One who leads the hero along his path.
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/particle.h"
#include "shell/levelblob.h"
#include "world/ai.h"
#include "world/collision.h"
#include "world/motion.h"
#include "world/npc.h"
#include "world/object.h"

// Moves three characters by their mode and by small timers kept right behind the common NPC data,
// which is why both together must fit the object's class area. The masters hover and smoke on a
// shared clock wave. Talis burns until mode 1 lets her fire die, which also takes away its
// collider and sound. The Old One goes from waypoint to waypoint, waiting at each until he is sent
// on, and in mode 6 sinks out of sight. Each update ends by handing the object to the common NPC
// code.
static_assert(sizeof(NpcArea) + sizeof(RuinsNpcExtra) <= sizeof(ObjectClassArea));

RuinsNpcExtra* rui_NpcExtra(GameObject* npc)
{
    return reinterpret_cast<RuinsNpcExtra*>(npc->area.raw + sizeof(NpcArea));
}

// Cut to 27 bits, so that the value stays positive and can be doubled without overflow.
static i32 Wave() { return i32(gWorldClock & 0x7FFFFFF); }

static void TurnToHero(GameObject* npc, int rate)
{
    if (gHeroObject) obj_TurnTowards(npc, ai_GetHeading(npc->pos, gHeroObject->pos), rate);
}

// --- the masters -----------------------------------------------------------------------------

// A puff of the smoke round a master; none when the pool is full.
static void MasterSmoke(const GameObject* master)
{
    GameObject* s = obj_Create(okd_SPRITE);
    if (!s) return;
    s->range = 0;
    s->flagsA = (s->flagsA & ~0x4400u) | 0x4000164;
    s->gravity = i16(s->gravity * 2);
    s->colour[0] = s->colour[1] = s->colour[2] = 0x0A;
    s->blend = 0x01;
    s->life = 300;
    const i32 T = Wave();
    // How far below the master the puff lies, and how far aside, less than half of that. At r =
    // 1000 it sits under 500 to the side with a size of 638 / 5 = 127 and a little more, so lower
    // puffs are smaller and spread wider.
    const i32 r = mth_RandBelow(4096) * 1638 / 4096, d = mth_RandBelow(2048) * r / 4096;
    const i32 off[3] = { ang_Sin(T) * d / 4096, -r, ang_Cos(2 * T) * d / 4096 };
    // Both positions are set, so that the new puff shows no movement from an older place.
    for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = master->pos[k] + off[k];
    s->scale[0] = s->scale[1] = u16((1638 - r) / 5 + mth_RandBelow(64));
    s->roll = u16(mth_RandBelow(4096));
    const int set = anm_FindSet("SMOKE");
    const int anim = anm_FindAnim(set, "SMOKE");
    s->visual.sprite.anim.set = i8(set);
    s->visual.sprite.anim.anim = i8(anim < 0 ? 0 : anim);
    s->fallSpeed = 100;
    s->visual.sprite.anim.speed = i16(8 + mth_RandBelow(32));
}

void rui_UpdateMaster(GameObject* npc)
{
    const i32 T = Wave();
    npc->flagsA |= 0x4000000;
    // The sine swings by 4096, so the sixteenth gives 256 either way: the master floats 768 to
    // 1280 above the ground.
    npc->pos[1] = obj_GetGroundHeight(npc->pos) + 1024 + ang_Sin(T) / 16;
    TurnToHero(npc, 128);
    // Swings between 0 and 20, once in 1024 ticks of the clock.
    npc->colour[1] = u8(10 + ang_Sin(4 * (T % 1024)) * 10 / 4096);
    const i32 glow[3] = { npc->pos[0], npc->pos[1] - 204, npc->pos[2] };
    gRuinsCalls.drawGlow(glow, 500, 100, 100, 100, 1, 3);
    RuinsNpcExtra* x = rui_NpcExtra(npc);
    x->smokeTimer = i16(x->smokeTimer - frm_Scale(32));
    if (x->smokeTimer < 0) {
        // Set afresh rather than added to, so a long frame still yields a single puff.
        x->smokeTimer = 32;
        MasterSmoke(npc);
    }
    npc_Update(npc);
}

// --- Talis -----------------------------------------------------------------------------------

static void FireParticle(const GameObject* talis, const u8 colour[3], i32 base)
{
    Particle* p = prt_Create(1);
    if (!p) return;
    p->sprite = anm_FindSprite("PARTICLE_BIGFIRE");
    const int a = mth_RandBelow(4096);
    // A ring of radius 4096, the same as the collider's, so that the flames stand where the hero
    // is stopped.
    const i32 off[3] = { ang_Sin(a), 307 + mth_RandBelow(2048), -ang_Cos(a) };
    for (int k = 0; k < 3; k++) p->pos[k] = talis->pos[k] + off[k];
    // The size settles the rest: 16384 lives 163 and rises at 131, while a smaller flame rises
    // faster and dies sooner.
    const i32 size = base + mth_RandBelow(8192);
    p->size = i16(size > 32767 ? 32767 : size);
    p->life = i16(size / 100);
    p->vx = i16(mth_RandBelow(64) - 32), p->vz = i16(mth_RandBelow(64) - 32);
    p->vy = i16((50000 - size) / 256);
    for (int k = 0; k < 3; k++) p->colour[k] = colour[k];
    p->fade = 0;
    p->fadeSpeed = 16;
}

// Mode 0 burns, 1 dies down and 2 is out. The stage runs beside it: 0 before the collider is
// added, 1 while it stands, 2 once it is removed, so that each happens once.
void rui_UpdateTalis(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    RuinsNpcExtra* x = rui_NpcExtra(npc);
    if (x->fireStage == 0) {
        // An upright cylinder round the fire keeps the hero out of it.
        const i32 min[3] = { -4300, 0, -4300 }, max[3] = { 4300, 10240, 4300 };
        if (BoxCollider* box = col_AddBox(npc, min, max)) box->radius = 4096;
        x->fireStage = 1;
    }
    if (n.mode < 2) {
        if (!(npc->flagsA & ofa_SOUND)) {
            npc->flagsA |= ofa_SOUND;
            snd_PlaySound(snd_FindSound("COAL"), 4096, -1, -1, sndf_3D, npc->pos, &npc->sound);
        }
        u8 colour[3];
        i32 base;
        if (n.mode == 1) {
            x->fireTimer = i16(x->fireTimer - frm_Scale(30));
            if (x->fireTimer <= 0) {
                x->fireTimer = 0;
                // The flag is cleared along with the channel. Mode 2, set below in the same frame,
                // keeps the sound from starting again.
                npc->flagsA &= ~ofa_SOUND;
                snd_StopChannel(npc->sound);
                if (x->fireStage == 1) {
                    col_RemoveBox(npc);
                    x->fireStage = 2;
                }
            }
            // Colour and size shrink with the timer: at 2048 the flame is 112, 40, 8 with a base
            // of 8193.
            colour[0] = u8(224 * x->fireTimer / 4096), colour[1] = u8(80 * x->fireTimer / 4096);
            colour[2] = u8(16 * x->fireTimer / 4096);
            base = x->fireTimer * 4 + 1;
        } else {
            colour[0] = 224, colour[1] = 80, colour[2] = 10;
            // Refilled on each burning frame, so that the dying always starts from the full 4096.
            x->fireTimer = 4096;
            base = 16384;
        }
        FireParticle(npc, colour, base);
        if (x->fireTimer == 0) n.mode = 2;
    }
    npc_Update(npc);
}

// --- the Old One on his path -----------------------------------------------------------------

constexpr i32 OLD_ONE_CALL = 160;   // the hero within 10240
constexpr i32 OLD_ONE_SUNK = -7168;

// Modes below 2 choose a target, 2 waits for the hero, and 5 stands facing him until a mode is set
// from outside. Mode 3 becomes 4 and walks in the same frame; arriving gives 0, and the next frame
// chooses again.
void rui_UpdateOldOneNpc(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    npc->range = 0;
    // Without a hero the distance is the largest there is, so mode 2 goes on waiting.
    const i32 d = gHeroObject ? obj_FlatDistance(npc->pos, gHeroObject->pos) / 64 : 0x7FFFFFFF;
    npc->speed = 0;
    if (n.mode < 2) {
        i32 at[3];
        const int nearest = ai_FindNearestWaypoint(npc->pos, at);
        const Waypoint* node = nearest >= 0 ? &gWaypoints[nearest] : n.pathNode;
        const u16 back = node ? node->next[1] : 0xFFFF;
        // With no neighbour, or one outside the table, the old target is kept.
        if (back != 0xFFFF && back < gWaypointCount) {
            n.pathNode = &gWaypoints[back];
            n.pathIndex = back;
            // Waypoints are stored in units of 64: an x of 100 is 6400 in the world.
            n.walkTarget[0] = i32(n.pathNode->x) * 64;
            n.walkTarget[1] = 0;
            n.walkTarget[2] = i32(n.pathNode->z) * 64;
        }
        n.mode = 2;
    }
    if (n.mode == 2 && d < OLD_ONE_CALL) n.mode = 5;
    if (n.mode == 3) n.mode = 4;
    if (n.mode == 4) {
        n.walkSpeed = 160;
        if (npc_WalkToTarget(npc)) n.mode = 0;
    } else {
        TurnToHero(npc, 80);
    }
    if (n.mode == 6) {
        npc->pos[1] -= frm_Scale(400);
        // Once below the limit he is hidden and put in mode 7, which ends the sinking.
        if (npc->pos[1] < OLD_ONE_SUNK) {
            n.mode = 7;
            npc->flagsA |= ofa_HIDDEN;
        }
    }
    npc_UpdateAnim(npc);
}
