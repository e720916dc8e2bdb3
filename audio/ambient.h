// audio/ambient.h — the per-frame sound update, ambient emitters and occlusion.
#pragma once

#include "foundation/types.h"

struct SoundChannel;

constexpr int SOUND_EMITTERS = 64;

// An ambient positional sound; the level set-up and region scripts fill the fields.
struct SoundEmitter {
    SoundChannel* channel;   // the owner handle of the playing channel points here
    i32 position[3];
    i32 range;   // audible while the listener is nearer than range x 128
    u16 flags;   // bit 0 active
    i16 sound;
    i16 pitchBase;
    i16 pitchSpread;
    i16 delay;       // ticks to the next play of a non-looping sound
    u16 delayBase;   // milliseconds
    u16 delaySpread;
    i8 volumeBase;   // 0..127, or -1
    i8 volumeSpread;
    u8 unused[4];
};

extern SoundEmitter gSoundEmitters[SOUND_EMITTERS + 1];   // the last one is the spare

// What the update asks of the world: the fast distance and the terrain's ground height at a
// point (x, z). Tests put a terrain of their own here.
struct SoundWorld {
    int (*distance)(const i32 a[3], const i32 b[3]);
    i32 (*groundHeight)(const i32 pos[3]);
};
extern SoundWorld gSoundWorld;

constexpr i32 SOUND_LISTENER_RAISE = 3686;   // the listener stands this far above the camera focus

void snd_Update(u16 ticks);
SoundEmitter* snd_AddEmitter();
void snd_RemoveEmitter(SoundEmitter* e);
void snd_RemoveAllEmitters();
int snd_GetOcclusion(const i32 listener[3], const i32 source[3], u32 radius);
