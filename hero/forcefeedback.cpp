// hero/forcefeedback.cpp — rumble effects: up to four waves summed each frame into the joystick's
// constant force.
#include "hero/forcefeedback.h"

#include <cstring>

#include "platform/input.h"
#include "shell/frame.h"
#include "shell/modes.h"

// Effects are lists of wave descriptors played in up to four slots. rmb_FindEffect gives the first
// descriptor, rmb_Play puts it in a free slot, and each rmb_Update moves the slots along their
// gain envelope, sums their current samples and sends one clamped force through gRumbleCalls. The
// slots hold just pointers into the wave tables, so several can play the same effect at once.
// gRumblePlaying follows the slots and must change with them.
RumbleCalls gRumbleCalls = { .setForce = dx_SetForce };
RumbleSlot gRumbleSlots[RUMBLE_SLOTS];
int gRumblePlaying;
i32 gRumbleStrength = 4096;

namespace {

constexpr i32 FORCE_MAX = 127;
constexpr u32 PAUSED = 0x1;

const i8 kJolt[2][2] = { { 0, -127 }, { 0, 127 } };
const i8 kCircle[9][2] = { { 32, -127 }, { 64, -96 }, { 96, -64 }, { 127, -32 }, { -127, 0 },
                           { -96, 32 },  { -64, 64 }, { -32, 96 }, { 0, 127 } };

// At normal speed and a frame step of 4096 the envelope ends in one frame, so the jolt is felt for
// two frames at half gain: -127 * 2048 / 4096 = -63.
RumbleWave kJump[] = { { &kJolt[0][0], 1, 16, 0, 2048, 4096 }, {} };
RumbleWave kLand[] = { { &kJolt[1][0], 1, 16, 0, 2048, 4096 }, {} };
// The gain swells, holds and fades: with steps of 192, 256 and 512 the stretches take about 22, 16
// and 8 normal frames.
RumbleWave kQuake[] = {
    { &kCircle[0][0], 9, 16, 512, 4096, 192 },
    { &kCircle[0][0], 9, 16, 4096, 4096, 256 },
    { &kCircle[0][0], 9, 16, 4096, 0, 512 },
    {},
};
RumbleWave kThunder[] = { { &kCircle[0][0], 9, 16, 4096, 4096, 128 }, {} };

i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The per-frame advance of a rate given per 4096 of speed and frame step.
i32 Advance(i32 rate, u16 speed) { return i32((i64)rate * speed / 4096 * gFrameStep / 4096); }

// Halfway from 512 to 4096 at full strength the gain is 2304.
i32 Gain(const RumbleWave* w, i32 progress, u16 strength)
{
    i64 ramp = ((i64)w->startGain * (4096 - progress) + (i64)w->endGain * progress) / 4096;
    return i32(ramp * strength / 4096);
}

// Envelope: a finished descriptor hands its excess progress to the next one.
void StepEnvelope(RumbleSlot& s)
{
    i32 progress = s.progress + Advance(s.wave->progressSpeed, s.speed);
    if (progress < 4096) {
        s.progress = u16(progress < 0 ? 0 : progress);
        return;
    }
    RumbleWave* next = s.wave + 1;
    if (next->samples) {
        s.wave = next;
        // A progress of 4224 starts the next descriptor at 128, which keeps the total length
        // independent of the frame rate.
        s.progress = u16(progress & 0xFFF);
        s.position = 0;
    } else {
        s.flags |= rsf_FINISHED;
        s.progress = 4096;
    }
}

// The sample under the position; the position wraps past the end, also when a fast speed steps
// over the last sample.
void AddSample(RumbleSlot& s, i32 gain, i32 sum[2])
{
    const RumbleWave* w = s.wave;
    // A count of zero would divide by zero in the wrap below.
    if (w->count == 0) return;
    u32 index = s.position / 16u;
    if (index >= w->count) index %= w->count;
    sum[0] += w->samples[index * 2] * gain / 4096;
    sum[1] += w->samples[index * 2 + 1] * gain / 4096;
    u32 span = w->count * 16u;
    // The sum is wrapped in 32 bits before it is stored in the 16-bit position.
    u32 position = (s.position + (u32)Advance(w->rate, s.speed)) % span;
    s.position = u16(position);
}

void Stop(RumbleSlot& s)
{
    s = RumbleSlot{};
    if (gRumblePlaying > 0) gRumblePlaying--;
}

}   // namespace

const RumbleEffect gRumbleEffects[] = {
    { "JUMP", kJump }, { "LAND", kLand }, { "QUAKE", kQuake }, { "THUNDER", kThunder }, { nullptr, nullptr },
};

void rmb_Init() { rmb_StopAll(); }

RumbleWave* rmb_FindEffect(const char* name)
{
    if (!name) return nullptr;
    for (const RumbleEffect* e = gRumbleEffects; e->name; e++)
        if (std::strcmp(e->name, name) == 0) return e->first;
    return nullptr;
}

void rmb_Play(RumbleWave* wave, u16 speed, u16 strength)
{
    if (!wave || !wave->samples) return;
    // With all slots busy the new effect is dropped; a running one is not replaced.
    for (RumbleSlot& s : gRumbleSlots) {
        if (s.flags != 0) continue;
        s = { rsf_PLAYING, wave, 0, 0, speed, strength };
        gRumblePlaying++;
        return;
    }
}

void rmb_Update()
{
    // The slots stand still during the pause, so effects continue from the same place afterwards.
    if (gPauseWord & PAUSED) {
        gRumbleCalls.setForce(0, 0);
        return;
    }
    i32 sum[2] = { 0, 0 };
    for (RumbleSlot& s : gRumbleSlots) {
        if (!(s.flags & rsf_PLAYING)) continue;
        if (s.flags & rsf_FINISHED) {
            // The last sample must be added before Stop clears the descriptor pointer.
            AddSample(s, Gain(s.wave, 4096, s.strength), sum);
            Stop(s);
            continue;
        }
        // The envelope moves first, so the ramp frame already carries its gain.
        StepEnvelope(s);
        AddSample(s, Gain(s.wave, s.progress, s.strength), sum);
    }
    if (sum[0] == 0 && sum[1] == 0) {
        gRumbleCalls.setForce(0, 0);
        return;
    }
    // Clamping comes before the user's strength: a sum of 200 becomes 127, and at strength 2048
    // the force is 63.
    i32 x = i32((i64)Clamp(sum[0], -FORCE_MAX, FORCE_MAX) * gRumbleStrength / 4096);
    i32 y = i32((i64)Clamp(sum[1], -FORCE_MAX, FORCE_MAX) * gRumbleStrength / 4096);
    gRumbleCalls.setForce(x, y);
}

void rmb_StopAll()
{
    for (RumbleSlot& s : gRumbleSlots) s = RumbleSlot{};
    gRumblePlaying = 0;
}

void rmb_SetStrength(int strength) { gRumbleStrength = strength; }
