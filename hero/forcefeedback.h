// hero/forcefeedback.h — force-feedback waves played on the joystick.
#pragma once

#include "foundation/types.h"

constexpr int RUMBLE_SLOTS = 4;

// One stretch of an effect: its samples looped under a gain ramp. The descriptors of an effect
// follow each other; the one with null samples ends it.
struct RumbleWave {
    const i8* samples;   // pairs (x, y), each -127..127
    u32 count;           // sample pairs
    u16 rate;            // position advance in 1/16 samples per 4096 of speed and frame step
    i16 startGain;       // 4096 = 1.0
    i16 endGain;
    i16 progressSpeed;   // envelope progress per 4096 of speed and frame step; 4096 = all of it
};

// Row of the effect table; a null name ends it.
struct RumbleEffect {
    const char* name;
    RumbleWave* first;
};

constexpr u16 rsf_PLAYING = 0x1;
constexpr u16 rsf_FINISHED = 0x2;   // the envelope ran out; one more frame at the end gain

struct RumbleSlot {
    u16 flags;
    RumbleWave* wave;   // current descriptor
    u16 position;       // 1/16 samples
    u16 progress;       // 0..4096
    u16 speed;          // 4096 = normal
    u16 strength;       // 4096 = full
};

// Where the forces go; tests put a recorder in.
struct RumbleCalls {
    i32 (*setForce)(int x, int y);   // dx_SetForce
};

extern RumbleCalls gRumbleCalls;
extern const RumbleEffect gRumbleEffects[];
extern RumbleSlot gRumbleSlots[RUMBLE_SLOTS];
extern int gRumblePlaying;    // slots in use
extern i32 gRumbleStrength;   // 4096 = full, 0 = off

void rmb_Init();
RumbleWave* rmb_FindEffect(const char* name);
void rmb_Play(RumbleWave* wave, u16 speed, u16 strength);
void rmb_Update();
void rmb_StopAll();
void rmb_SetStrength(int strength);
