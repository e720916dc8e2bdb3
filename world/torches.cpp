// world/torches.cpp — magic torches, lit and put out by what touches them, and blinking stars.
#include "world/torches.h"

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "render/light.h"
#include "render/screenfx.h"
#include "shell/frame.h"
#include "shell/rules.h"
#include "world/object.h"

// Runs magic torches as a small state machine and draws stars as two pulsing glows. A torch reads
// this frame's contacts from gContactTable, and attacks carrying the right damage type light it or
// put it out, which creates or frees its light. The flame sound follows the state one update
// later, with ofa_SOUND recording that it was started. The two counters number torches and stars
// as they are initialised.
u8 gTorchCounter;
u8 gStarCounter;

namespace {

constexpr u8 TORCH_LIT = 0, TORCH_LIGHTING = 1, TORCH_UNLIT = 2, TORCH_GOING_OUT = 3;
constexpr int FIRE = 2;   // damage types: fire lights a torch, 3 and 5 put it out

struct TorchLight {
    u8 type;
    u8 colour[3], edge[3];
    u16 glowFlags;
    u8 glow[3];
};

// Indexed by the torch's element, so the order of the rows matters.
const TorchLight kTorchLights[] = {
    { .type = 3, .colour = { 255, 255, 255 }, .edge = { 255, 255, 128 }, .glowFlags = 73, .glow = { 200, 200, 88 } },
    { .type = 6, .colour = { 255, 255, 255 }, .edge = { 255, 255, 128 }, .glowFlags = 9, .glow = { 200, 200, 88 } },
    { .type = 4, .colour = { 255, 153, 102 }, .edge = { 128, 102, 30 }, .glowFlags = 9, .glow = { 255, 153, 102 } },
};

// The light of the torch's element; null for an element without one or a full light pool.
Light* CreateTorchLight(const GameObject* torch)
{
    u8 element = torch->area.torch.element;
    if (element >= sizeof kTorchLights / sizeof kTorchLights[0]) return nullptr;
    const TorchLight& t = kTorchLights[element];
    Light* l = lgt_Create(torch->pos, 4096, 512, 2048, t.type);
    if (!l) return nullptr;
    lgt_SetColor(l, t.colour[0], t.colour[1], t.colour[2], t.edge[0], t.edge[1], t.edge[2]);
    lgt_SetFlicker(l, 820, 820);
    l->glowFlags = t.glowFlags;
    l->glowSize = 256;
    for (int k = 0; k < 3; k++) l->glowColour[k] = t.glow[k];
    l->flags = 0;
    return l;
}

// Leaves the flame sound alone; the next update in TORCH_UNLIT stops it. The light may be null,
// since a torch can burn without one.
void PutOut(TorchArea& t)
{
    if (t.light) lgt_Free(t.light);
    t.light = nullptr;
    t.state = TORCH_UNLIT;
}

// Whether a contact of this frame carries an attack with a share of one of the damage types.
bool TouchedBy(const GameObject* torch, const int* types, int count)
{
    if (!(torch->flagsA & ofa_TOUCHING)) return false;
    for (int i = 0; i < torch->contactCount; i++) {
        int e = torch->firstContact + i;
        // The run may reach past the end of the table, so it is cut off there.
        if (e >= CONTACT_TABLE_SIZE) break;
        const GameObject* other = gContactTable[e].other;
        const AttackRule* attack = other ? other->attack : nullptr;
        if (!attack) continue;   // a touch without an attack neither lights nor quenches
        for (int k = 0; k < count; k++)
            if (attack->shares[types[k]]) return true;
    }
    return false;
}

}   // namespace

void obj_InitMagicTorch(GameObject* obj)
{
    obj->radius = 1024;
    obj->height = 4096;
    obj->contactMask = 0x3000;
    obj->flagsA |= ofa_NODRAW | ofa_CONTACTS;
    obj->behave = obj_UpdateMagicTorch;
    TorchArea& t = obj->area.torch;
    t.torchIndex = gTorchCounter++;
    // Has to be written explicitly, because state 0 means lit.
    t.state = TORCH_UNLIT;
    t.light = nullptr;
    t.element = 0;
}

void obj_UpdateMagicTorch(GameObject* obj)
{
    static const int kLighting[] = { FIRE };
    static const int kQuenching[] = { 3, 5 };
    TorchArea& t = obj->area.torch;
    switch (t.state) {
    case TORCH_UNLIT:
        if (obj->flagsA & ofa_SOUND) {
            obj->flagsA &= ~ofa_SOUND;
            if (obj->sound) snd_StopChannel(obj->sound);
            obj->sound = nullptr;
        }
        if (TouchedBy(obj, kLighting, 1)) {
            // The torch counts as lit even when no light could be created; it then burns with
            // sound only.
            t.light = CreateTorchLight(obj);
            t.state = TORCH_LIT;
        }
        break;
    case TORCH_GOING_OUT: PutOut(t); break;
    case TORCH_LIGHTING:
        // An existing light is kept, because creating another would lose the pointer needed to
        // free the first.
        if (!t.light) t.light = CreateTorchLight(obj);
        t.state = TORCH_LIT;
        break;
    case TORCH_LIT:
        // The flag makes the sound start once per burn instead of on every update.
        if (!(obj->flagsA & ofa_SOUND)) {
            obj->flagsA |= ofa_SOUND;
            obj->sound = snd_PlaySound(snd_FindSound("FLAME"), -1, -1, -1, sndf_3D, obj->pos, &obj->sound);
        }
        if (TouchedBy(obj, kQuenching, 2)) PutOut(t);
        break;
    default: break;
    }
}

void obj_InitStar(GameObject* obj)
{
    obj->typeMask = otm_STAR;
    obj->draw = obj_DrawStar;
    obj->flagsA &= ~ofa_CONTACTS;
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 0;
    obj->blend = 1;
    obj->area.star.pulsePhase = 1024;
    obj->area.star.starIndex = gStarCounter++;
}

void obj_DrawStar(GameObject* obj)
{
    u32& phase = obj->area.star.pulsePhase;
    // The phase advances with frame time: a gFrameStep of 4096 adds 128, one of 2048 adds 64. It
    // moves on each draw call, so drawing a star twice in a frame would double its pulse rate.
    phase += u32(i64(128) * gFrameStep >> 12);
    // The scaled sine shifts the brightness of both glows together: a sine of 2560 gives s = 10,
    // so the first is drawn with 90, 90, 74.
    int s = ang_Sin(phase) / 256;
    scrfx_DrawGlowAt(obj->pos, 48, s + 80, s + 80, s + 64, 2, 0);
    scrfx_DrawGlowAt(obj->pos, 192, s + 80, s + 80, s + 80, 25, 5);
}
