// world/machines.h — machines, teleporter fields, decor and looped object sounds.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct SoundChannel;

constexpr int LOOP_SOUND_SLOTS = 8;

// A looped positional sound that fades in and out in steps of 8 volume units.
struct LoopSoundSlot {
    SoundChannel* channel;   // null = free; the sound module clears it when the channel ends
    i32 target;              // 127
    i32 volume;
    i32 delay;   // ms between fade steps
    i32 fadingOut;
    u32 serial;   // a fade step of an earlier sound in this slot finds another serial and ends
};

extern LoopSoundSlot gLoopSounds[LOOP_SOUND_SLOTS];

void obj_InitTeleporterField(GameObject* obj);
void obj_UpdateTeleporterField(GameObject* obj);
void obj_InitGenerator(GameObject* obj);
void obj_UpdateGenerator(GameObject* obj);
void obj_InitTeleportSymbol(GameObject* obj);
void obj_PulseTeleportSymbol(GameObject* obj);
void obj_InitTeleportMachine(GameObject* obj);
void obj_InitTank(GameObject* obj);
void obj_UpdateTank(GameObject* obj);
void obj_InitBanner(GameObject* obj);
void obj_InitLightRay(GameObject* obj);
void obj_InitGroundDecor(GameObject* obj);
void obj_InitLeaves(GameObject* obj);
void obj_InitPolder(GameObject* obj);

int obj_StartLoopSound(const char* sound, const i32 pos[3], int fadeMs);
void obj_FadeOutLoopSound(int slot);
void obj_SetLoopSoundPitch(int slot, int pitch);
void obj_MoveLoopSound(int slot, const i32 pos[3]);
void obj_StopLoopSound(int slot);
SoundChannel* obj_GetLoopSoundChannel(int slot);
// Map start: every slot stopped and emptied.
void obj_ResetLoopSounds();

// The region tables' names for the same hooks.
inline constexpr auto obj_InitGrounded = obj_InitGroundDecor;
inline constexpr auto obj_InitNoCollide = obj_InitLeaves;
inline constexpr auto obj_InitDimLight = obj_InitLightRay;
inline constexpr auto obj_InitAnimatedProp = obj_InitBanner;
