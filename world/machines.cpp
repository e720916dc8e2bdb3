// world/machines.cpp — teleporter fields, the generator ring, the teleport symbol and machine,
// tanks, decor and the eight looped positional sounds.
#include "world/machines.h"

#include "audio/ambient.h"
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "render/model.h"
#include "render/vfx.h"
#include "shell/frame.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/timer.h"
#include "world/verbs.h"

// Runs the devices of a map and lends out a small pool of looped sounds. Init routines set an
// object up, several of them hooking in an update or draw routine; the updates act on values such
// as run for the generator or fillLevel for the tank. A loop sound takes a free slot, fades in by
// timer steps that queue themselves again, and ends by a fade or an immediate stop. Starting one
// returns its slot number, or -1, which the other slot routines accept without effect.
LoopSoundSlot gLoopSounds[LOOP_SOUND_SLOTS];

namespace {

constexpr u32 TELEPORTER_PARTNER = otm_AMBIENT;   // the bit the partner search tests
constexpr i32 TELEPORT_BOX = 10241;               // |dx| and |dz| below this before the length test
constexpr i32 TELEPORT_RADIUS = 614;
constexpr i16 TELEPORT_REST = 128;   // ticks both fields sleep after a teleport
constexpr i32 GENERATOR_TOP = 2048;
constexpr int LOOP_FADE_STEP = 8;

int Sin(i32 a) { return ang_Sin(a); }
// A frame step of 4096 gives the full rate; at 2048 a rate of 100 becomes 50.
i32 PerFrame(i32 rate) { return i32(i64(rate) * gFrameStep >> 12); }

void PlaceAt(GameObject* obj, i32 y)
{
    obj->pos[1] = y;
    obj->prevPos[1] = y;
}

// --- teleporter fields ----------------------------------------------------------------------

void SwitchFieldOn(GameObject* field, TeleporterArea& t)
{
    if (!t.effect) t.effect = fx_CreateTeleportField(field->pos);
    // State 0 is working and 2 is off; 1 and 3 are requests that obj_UpdateTeleporterField turns
    // into 0 and 2.
    t.state = 0;
    int sound = snd_FindSound("TELEPORTER");
    if (sound < 0 || t.hum) return;
    SoundEmitter* e = snd_AddEmitter();
    for (int k = 0; k < 3; k++) e->position[k] = field->pos[k];
    e->sound = i16(sound);
    e->range = i32(gSoundTable[sound].minDistance / 2);
    e->pitchBase = -1, e->pitchSpread = 0;
    e->volumeBase = -1, e->volumeSpread = 0;
    e->delayBase = 0, e->delaySpread = 0;
    t.hum = e;
}

void SwitchFieldOff(TeleporterArea& t)
{
    if (t.effect) t.effect->flagsA |= ofa_REMOVED;
    t.effect = nullptr;
    if (t.hum) snd_RemoveEmitter(t.hum);
    t.hum = nullptr;
    t.state = 2;
}

GameObject* FindPartner(GameObject* field)
{
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (o == field || (o->flagsA & ofa_REMOVED) || !(o->typeMask & TELEPORTER_PARTNER)) continue;
        // behave is compared first, because other objects keep different data in their area. The
        // first other field with the same id in list order wins.
        if (o->behave == obj_UpdateTeleporterField && o->area.teleporter.fieldId == field->area.teleporter.fieldId)
            return o;
    }
    return nullptr;
}

bool HeroOnField(const GameObject* field)
{
    if (!gHeroObject) return false;
    i64 dx = i64(gHeroObject->pos[0]) - field->pos[0], dz = i64(gHeroObject->pos[2]) - field->pos[2];
    // Height plays no part. The box test bounds both values before they are cut to 32 bits for the
    // length routine.
    if (dx <= -TELEPORT_BOX || dx >= TELEPORT_BOX || dz <= -TELEPORT_BOX || dz >= TELEPORT_BOX) return false;
    i32 v[2] = { i32(dx), i32(dz) };
    return mth_FastLength2D(v) < TELEPORT_RADIUS;
}

// --- loop sounds ----------------------------------------------------------------------------

LoopSoundSlot* SlotOf(int slot) { return slot >= 0 && slot < LOOP_SOUND_SLOTS ? &gLoopSounds[slot] : nullptr; }

// The timer argument carries the slot and the serial of the sound it was started for.
int StepArg(int slot) { return int(((gLoopSounds[slot].serial & 0x1FFFFFFF) << 3) | u32(slot)); }

LoopSoundSlot* SlotOfStep(int arg)
{
    // Serial 5 in slot 2 travels as 5 << 3 | 2 = 42; here 42 & 7 gives 2 and 42 >> 3 gives 5. A
    // step left over from an earlier sound carries another serial and gets null.
    LoopSoundSlot* s = &gLoopSounds[arg & 7];
    return s->channel && (s->serial & 0x1FFFFFFF) == (u32(arg) >> 3) ? s : nullptr;
}

void FadeInStep(int arg)
{
    LoopSoundSlot* s = SlotOfStep(arg);
    if (!s || s->fadingOut) return;
    // From volume 1 to the target 127 takes 16 steps: the fifteenth reaches 121 and the last is
    // capped.
    s->volume += LOOP_FADE_STEP;
    if (s->volume > s->target) s->volume = s->target;
    snd_ModifyChannel(s->channel, 4096, s->volume, -1);
    if (s->volume < s->target) tim_Add(FadeInStep, s->delay, arg);
}

void FadeOutStep(int arg)
{
    LoopSoundSlot* s = SlotOfStep(arg);
    if (!s) return;
    s->volume -= LOOP_FADE_STEP;
    if (s->volume < 0) s->volume = 0;
    snd_ModifyChannel(s->channel, 4096, s->volume, -1);
    if (s->volume > 0) {
        tim_Add(FadeOutStep, s->delay, arg);
        return;
    }
    snd_StopChannel(s->channel);
    // An empty channel is what marks the slot as free for obj_StartLoopSound.
    s->channel = nullptr;
    s->fadingOut = 0;
}

}   // namespace

void obj_InitTeleporterField(GameObject* obj)
{
    obj->behave = obj_UpdateTeleporterField;
    obj->flagsA &= ~(ofa_CONTACTS | ofa_TERRAIN);
    TeleporterArea& t = obj->area.teleporter;
    t.state = 2;
    t.heroInside = 0;
    t.timer = 0;
    t.effect = nullptr;
    t.hum = nullptr;
}

void obj_UpdateTeleporterField(GameObject* obj)
{
    TeleporterArea& t = obj->area.teleporter;
    // Each update takes off 16, so a rest of 128 holds the field for seven updates and lets the
    // eighth through. Switch requests wait for it too.
    t.timer = i16(t.timer - 16);
    if (t.timer > 0) return;
    t.timer = 0;
    if (t.state == 1) SwitchFieldOn(obj, t);
    if (t.state == 3) SwitchFieldOff(t);
    if (t.state != 0) return;
    if (!HeroOnField(obj)) {
        t.heroInside = 0;
        return;
    }
    if (t.heroInside) return;
    // Set before the partner search, so a hero who stays on the field triggers it once, even when
    // no partner is found.
    t.heroInside = 1;
    GameObject* partner = FindPartner(obj);
    if (!partner) return;
    t.timer = partner->area.teleporter.timer = TELEPORT_REST;
    // The partner takes him as already inside, so it does not send him back until he has stepped
    // off it.
    partner->area.teleporter.heroInside = 1;
    fx_StartTeleport(partner->pos);
    obj_FindStarNear(obj->pos, 0, 0, 2048);
}

void obj_InitGenerator(GameObject* obj)
{
    obj->behave = obj_UpdateGenerator;
    obj->flagsA &= ~(ofa_CONTACTS | ofa_TERRAIN);
    GeneratorArea& g = obj->area.generator;
    g.run = 0;
    g.lift = 0;
    g.restHeight = obj->pos[1];
}

void obj_UpdateGenerator(GameObject* obj)
{
    GeneratorArea& g = obj->area.generator;
    if (g.run != 1) return;
    // lift is 0 just in the first running update, so the sound starts once. Adding 32 per update
    // reaches 2048 after 64 updates, with the ring 512 above its rest height.
    if (g.lift == 0) obj_StartLoopSound("GENERATOR", obj->pos, 400);
    g.lift += 32;
    if (g.lift > GENERATOR_TOP) g.lift = GENERATOR_TOP;
    obj->yaw = u16(obj->yaw + PerFrame(Sin(g.lift / 2) >> 4));
    obj->pos[1] = g.restHeight + g.lift / 4;
}

void obj_InitTeleportSymbol(GameObject* obj)
{
    obj->draw = obj_PulseTeleportSymbol;
    obj->colour[0] = 0, obj->colour[1] = 255, obj->colour[2] = 0;
    obj->area.symbol.phase = 0;
}

void obj_PulseTeleportSymbol(GameObject* obj)
{
    u32& phase = obj->area.symbol.phase;
    phase += u32(PerFrame(100));
    // The cast wraps values below 0: where the sine is 0 the sum is -76, stored as 180.
    obj->colour[1] = u8(Sin(i32(phase)) * 255 / 16384 - 76);
}

void obj_InitTeleportMachine(GameObject* obj)
{
    obj->flagsA |= ofa_NODRAW;   // until a script shows it
    obj->area.symbol.phase = 0;
}

void obj_InitTank(GameObject* obj)
{
    obj->behave = obj_UpdateTank;
    obj->flagsA &= ~(ofa_CONTACTS | ofa_TERRAIN);
    obj->radius = 0;
    obj->range = 0;
    const ObjectType* row = obj->objectType;
    ModelAnimState& a = obj->visual.animated;
    int set = ren_FindAnimSet(row ? row->model : nullptr);
    a.model = i8(set);
    a.requestedAnim = i8(ren_FindAnim(set, row ? row->animation : nullptr));
    // The phase shows the fill level here, so the animation must not advance by itself;
    // obj_UpdateTank moves it.
    a.animSpeed = 0;
    a.phase = 0;
    TankArea& t = obj->area.tank;
    t.fillLevel = 0;
    t.fillSpeed = 30;
    t.fillSound = nullptr;
}

void obj_UpdateTank(GameObject* obj)
{
    TankArea& t = obj->area.tank;
    i32 phase = obj->visual.animated.phase, level = t.fillLevel, step = PerFrame(t.fillSpeed);
    // A step stops at the level in either direction: phase 100, level 120 and step 30 give 120.
    if (phase < level)
        phase = phase + step > level ? level : phase + step;
    else if (phase > level)
        phase = phase - step < level ? level : phase - step;
    obj->visual.animated.phase = i16(phase);
    if (phase != level) return;
    if (t.fillSound) snd_StopChannel(t.fillSound);
    t.fillSound = nullptr;
}

void obj_InitBanner(GameObject* obj)
{
    obj->flagsA &= ~(ofa_CONTACTS | ofa_TERRAIN);
    obj->radius = 0;
    const ObjectType* row = obj->objectType;
    ModelAnimState& a = obj->visual.animated;
    int set = ren_FindAnimSet(row ? row->model : nullptr);
    a.model = i8(set);
    a.requestedAnim = i8(ren_FindAnim(set, row ? row->animation : nullptr));
    a.animSpeed = 24;
}

void obj_InitLightRay(GameObject* obj) { obj->colour[0] = obj->colour[1] = obj->colour[2] = 180; }

void obj_InitGroundDecor(GameObject* obj)
{
    PlaceAt(obj, obj_GetTerrainHeight(obj->pos[0], obj->pos[2], 1));
    obj->flagsA &= ~ofa_GROUND;
}

void obj_InitLeaves(GameObject* obj)
{
    obj->flagsB |= ofb_NODYNLIGHT;
    obj->radius = 0;
    obj->height = 0;
}

void obj_InitPolder(GameObject* obj)
{
    obj->flagsB |= ofb_TERRAINLIT;
    i32 corner = 0;
    int id = obj->kind == okd_RIGID ? obj->visual.rigid.model : -1;
    if (id >= 0 && id < MODEL_TABLE_SIZE && gRigidModels[id]) corner = gRigidModels[id]->corner1[1];
    // Sets the model's corner on the ground: terrain at 1000 and a corner y of -200 give 1200.
    // Without a loaded model the corner counts as 0.
    PlaceAt(obj, obj_GetTerrainHeight(obj->pos[0], obj->pos[2], 1) - corner);
}

int obj_StartLoopSound(const char* sound, const i32 pos[3], int fadeMs)
{
    int slot = 0;
    while (slot < LOOP_SOUND_SLOTS && gLoopSounds[slot].channel) slot++;
    if (slot == LOOP_SOUND_SLOTS) return -1;
    LoopSoundSlot& s = gLoopSounds[slot];
    SoundChannel* ch = snd_PlaySound(snd_FindSound(sound), 4096, -1, -1, sndf_3D, pos, &s.channel);
    if (!ch) return -1;   // nothing plays: the caller holds no slot to fade or stop
    s.channel = ch;
    s.serial++;
    s.target = 127;
    s.volume = 1;
    s.fadingOut = 0;
    snd_ModifyChannel(ch, 4096, 1, -1);
    // The 16 fade steps share the time: 400 gives 3200 / 127 = 25 per step.
    s.delay = fadeMs * 8 / 127;
    tim_Add(FadeInStep, s.delay, StepArg(slot));
    return slot;
}

void obj_FadeOutLoopSound(int slot)
{
    LoopSoundSlot* s = SlotOf(slot);
    if (!s || !s->channel || s->fadingOut) return;
    // Set before the first step so that a queued FadeInStep ends; the test above keeps a second
    // call from starting another chain of steps. The fade begins at the volume reached so far.
    s->fadingOut = 1;
    tim_Add(FadeOutStep, s->delay, StepArg(slot));
}

void obj_SetLoopSoundPitch(int slot, int pitch)
{
    LoopSoundSlot* s = SlotOf(slot);
    if (s && s->channel) snd_ModifyChannel(s->channel, i16(pitch), -1, -1);
}

void obj_MoveLoopSound(int slot, const i32 pos[3])
{
    LoopSoundSlot* s = SlotOf(slot);
    if (s && s->channel) snd_MoveChannel(s->channel, pos);
}

void obj_StopLoopSound(int slot)
{
    LoopSoundSlot* s = SlotOf(slot);
    if (!s) return;
    if (s->channel) snd_StopChannel(s->channel);
    // A fade step still queued finds no channel and does nothing.
    s->channel = nullptr;
    s->fadingOut = 0;
}

SoundChannel* obj_GetLoopSoundChannel(int slot)
{
    LoopSoundSlot* s = SlotOf(slot);
    return s ? s->channel : nullptr;
}

void obj_ResetLoopSounds()
{
    for (int i = 0; i < LOOP_SOUND_SLOTS; i++) {
        obj_StopLoopSound(i);
        gLoopSounds[i].serial++;   // fade steps still queued end without effect
    }
}
