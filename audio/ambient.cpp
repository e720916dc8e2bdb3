// audio/ambient.cpp — the per-frame sound update: the listener at the camera, the ambient
// emitters, the start of newly played channels, every change to playing ones, the end of
// one-shot sounds, the drift of wandering 2-D sounds and the occlusion of 3-D sounds by terrain.
#include "audio/ambient.h"

#include <cstring>

#include "audio/sound.h"
#include "audio/voice.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/settings.h"
#include "world/camera.h"
#include "world/objeffect.h"

// Each snd_Update call places the listener, lets the emitters start or stop channels, walks the
// channel pool and then starts the pending voices. Playing or modifying a channel only records
// fields and flags on it. The walk turns these into voice calls: StartChannel takes a channel
// still marked sndf_START, UpdatePlaying takes the rest. The emitters run before the walk, so a
// channel they start is prepared in the same call. The pool sets an emitter's channel pointer to
// null when that channel ends.
SoundEmitter gSoundEmitters[SOUND_EMITTERS + 1];

static i32 TerrainGround(const i32 pos[3])
{
    i32 ground = 0;
    obj_GetGroundAndWater(pos, &ground);
    return ground;
}

SoundWorld gSoundWorld = { .distance = obj_GetDistance, .groundHeight = TerrainGround };

// A random addition 0 .. spread.
static i32 RandomUpTo(i32 spread) { return i32((i64(mth_Rand()) * spread) >> 15); }

// The two flags must be the whole value of soundFlags: with one missing or another bit set the
// level is 0, as it is when no map is current.
static int EffectsLevel()
{
    return gCurrentMapEntry && gSettings.soundFlags == (sfl_EAX_ON | sfl_EAX_PROVIDER) ? gCurrentMapEntry->reverb : 0;
}

static bool ValidSound(int sound) { return gSoundTable && sound >= 0 && sound < gSoundCount; }

static void PlaceListener(i32 listener[3])
{
    const SinCos& sc = ang_SinCos(gCameraHeading);
    // Only the heading turns the listener: the face vector has no y part and the up vector is
    // constant.
    const i32 face[3] = { -sc.sin, 0, -sc.cos }, up[3] = { 0, -4096, 0 };
    snd_SetListenerOrientation(face, up);
    listener[0] = gCameraFocus[0];
    listener[1] = gCameraFocus[1] + SOUND_LISTENER_RAISE;
    listener[2] = gCameraFocus[2];
    snd_SetListenerPosition(listener);
}

static void StartEmitter(SoundEmitter* e)
{
    // A volumeBase of -1 with no spread stays -1, which snd_PlaySound takes as full volume, 127.
    int volume = e->volumeBase + RandomUpTo(e->volumeSpread);
    int pitch = e->pitchBase + RandomUpTo(e->pitchSpread);
    // The address of e->channel goes along as the owner handle, so the pool can clear it when the
    // channel ends. The -1 keeps the pan parameter of the sound table.
    SoundChannel* ch = snd_PlaySound(e->sound, i16(mth_ClampS16(pitch)), volume, -1, sndf_3D, e->position, &e->channel);
    e->channel = ch;
    // snd_PlaySound has just set the distance from the table; the emitter's own range replaces it,
    // and the flag is raised only for a real difference.
    if (ch && (ch->flags & sndf_ACTIVE) && ch->distance != u32(e->range)) {
        ch->distance = u32(e->range);
        ch->flags |= sndf_DISTANCE;
    }
}

static void UpdateEmitters(const i32 listener[3], u16 ticks)
{
    for (int i = 0; i < SOUND_EMITTERS; i++) {
        SoundEmitter* e = &gSoundEmitters[i];
        if (!(e->flags & 1)) continue;
        int d = gSoundWorld.distance(listener, e->position);
        // The product is taken in 64 bits so that a large range cannot wrap. A range of 200 is
        // heard at distances below 25600.
        if (i64(d) < i64(e->range) * 128) {
            if (!ValidSound(e->sound)) continue;
            if (gSoundTable[e->sound].loop) {
                // A loop whose channel was stolen, or that found none free, has a null pointer
                // here and is tried again at each update within range.
                if (!e->channel) StartEmitter(e);
                continue;
            }
            // The countdown runs only while the listener is in range. A new pause is drawn from
            // milliseconds at 480 ticks a second, so 5000 ms gives 2400 ticks, and it is stored
            // even if the start then fails.
            i32 delay = e->delay - ticks;
            if (delay <= 0) {
                // The pause is kept within the countdown's 16 bits.
                delay = mth_ClampS16((i64(e->delayBase) + RandomUpTo(e->delaySpread)) * 480 / 1000);
                e->delay = i16(delay);
                StartEmitter(e);
            } else {
                e->delay = i16(delay);
            }
        } else if (e->channel && (e->channel->flags & sndf_ACTIVE)) {
            snd_StopChannel(e->channel);
        }
    }
}

static void StartChannel(SoundChannel* ch, const SoundEntry& s, const i32 listener[3])
{
    ch->flags &= u16(~sndf_START);
    i64 remaining = i64(s.duration) * 16;
    int rate = s.rate;
    // A pitch of 4096 leaves the sound as recorded. At 2048 the rate halves and the time doubles:
    // a duration of 100 is 1600 ticks, stretched to 3200. Zero or a negative pitch changes
    // nothing.
    if (ch->pitch > 0) {
        rate = int(i64(ch->pitch) * rate / 4096);
        remaining = remaining * 4096 / ch->pitch;
    }
    ch->remaining = i16(mth_ClampS16(remaining));   // a low pitch would overflow the 16-bit count
    if (ch->flags & sndf_3D) {
        snd_Prepare3DVoice(ch, ch->sound, ch->position);
        snd_Set3DVoiceRate(ch, rate);
        snd_Set3DVoiceVolume(ch, ch->volume * s.volume / 127);
        snd_SetVoiceEffectsLevel(ch, EffectsLevel());
        snd_SetVoiceOcclusion(ch, snd_GetOcclusion(listener, ch->position, s.occlusionRadius / 2));
    } else if (ch->flags & sndf_2D) {
        snd_Prepare2DVoice(ch, ch->sound, ch->volume * s.volume / 127, ch->param);
        snd_Set2DVoiceRate(ch, rate);
    }
}

static int PitchedRate(const SoundChannel* ch, const SoundEntry& s)
{
    return ch->pitch > 0 ? int(i64(ch->pitch) * s.rate / 4096) : s.rate;
}

static void Drift(SoundChannel* ch)
{
    // One turn for each whole 4096 of the frame step. The + 2 keeps the pitch and volume phases
    // moving even when the random part is 0; the pan may rest.
    for (int n = gFrameStep / 4096; n > 0; n--) {
        ch->phases[0] += u32((mth_Rand() >> 11) + 2);
        ch->phases[1] += u32((mth_Rand() >> 11) + 2);
        ch->phases[2] += u32(mth_Rand() >> 11);
    }
    // With a sine of -4096..4096 the pitch swings over 3072..5802, the volume over 42..126 and the
    // pan over 32..96. None is zero or negative, so snd_ModifyChannel accepts all three.
    int pitch = (ang_Sin(ch->phases[0]) + 4096) / 3 + 3072;
    int volume = (ang_Sin(ch->phases[1]) + 4096) * 84 / 8192 + 42;
    int pan = (ang_Sin(ch->phases[2]) + 4096) / 128 + 32;
    snd_ModifyChannel(ch, i16(pitch), volume, pan);
}

static void UpdatePlaying(SoundChannel* ch, const SoundEntry& s, const i32 listener[3], u16 ticks)
{
    if (!s.loop) {
        i32 remaining = ch->remaining - ticks;
        if (remaining <= 0) {
            snd_StopChannel(ch);
            return;
        }
        ch->remaining = i16(remaining);
    }
    if (ch->flags & sndf_3D) {
        if (ch->flags & sndf_MOVED) {
            i32 velocity[3];
            for (int k = 0; k < 3; k++) {
                // A move of 400 at a frame step of 4096 gives a velocity of 100. Several
                // snd_MoveChannel calls between two updates count as one move, since previous
                // advances only here.
                i64 moved = (i64(ch->position[k] - ch->previous[k]) * gFrameStep) >> 12;
                velocity[k] = i32(moved / 4);
                ch->previous[k] = ch->position[k];
            }
            snd_SetVoicePosition(ch, ch->position);
            snd_SetVoiceVelocity(ch, velocity);
        }
        // Reverb and occlusion are set at every update, not on a flag, because the listener can
        // move while the sound stands still.
        snd_SetVoiceEffectsLevel(ch, EffectsLevel());
        snd_SetVoiceOcclusion(ch, snd_GetOcclusion(listener, ch->position, s.occlusionRadius / 2));
        if (ch->flags & sndf_PITCH) snd_Set3DVoiceRate(ch, PitchedRate(ch, s));
        if (ch->flags & sndf_VOLUME) snd_Set3DVoiceVolume(ch, ch->volume * s.volume / 127);
        ch->flags &= u16(~(sndf_MOVED | sndf_PITCH | sndf_VOLUME));
    } else if (ch->flags & sndf_2D) {
        // Drift must come before the flag tests: it raises the pitch, volume and pan flags that
        // the next lines act on.
        if (ch->flags & sndf_DRIFT) Drift(ch);
        if (ch->flags & sndf_PITCH) snd_Set2DVoiceRate(ch, PitchedRate(ch, s));
        if (ch->flags & sndf_VOLUME) snd_Set2DVoiceVolume(ch, ch->volume * s.volume / 127);
        if (ch->flags & sndf_PARAM) snd_Set2DVoicePan(ch, ch->param);
        ch->flags &= u16(~(sndf_PITCH | sndf_VOLUME | sndf_PARAM));
    }
}

void snd_Update(u16 ticks)
{
    i32 listener[3];
    PlaceListener(listener);
    UpdateEmitters(listener, ticks);
    int count = gSoundKindSize[0] + gSoundKindSize[1];
    for (int i = 0; i < count && i < SOUND_CHANNELS; i++) {
        SoundChannel* ch = &gSoundChannels[i];
        if (!ch->flags) continue;
        if (!ValidSound(ch->sound)) {   // its bank is gone
            snd_StopChannel(ch);
            continue;
        }
        const SoundEntry& s = gSoundTable[ch->sound];
        if (ch->flags & sndf_AT_LISTENER) {
            for (int k = 0; k < 3; k++) ch->position[k] = listener[k];
            ch->flags |= sndf_MOVED;
        }
        if (ch->flags & sndf_START)
            StartChannel(ch, s, listener);
        else
            UpdatePlaying(ch, s, listener, ticks);
    }
    snd_StartPendingVoices();
}

SoundEmitter* snd_AddEmitter()
{
    // With all 64 slots taken the caller gets the spare, never null. UpdateEmitters does not visit
    // it, so it makes no sound, and further calls share it.
    SoundEmitter* e = &gSoundEmitters[SOUND_EMITTERS];
    for (int i = 0; i < SOUND_EMITTERS; i++)
        if (gSoundEmitters[i].flags == 0) {
            e = &gSoundEmitters[i];
            break;
        }
    e->flags = 1;
    e->delay = 0;
    e->channel = nullptr;
    return e;
}

void snd_RemoveEmitter(SoundEmitter* e)
{
    if (!e) return;
    e->flags = 0;
    if (e->channel && (e->channel->flags & sndf_ACTIVE)) snd_StopChannel(e->channel);
}

void snd_RemoveAllEmitters()
{
    for (int i = 0; i < SOUND_EMITTERS; i++) {
        SoundEmitter* e = &gSoundEmitters[i];
        e->flags = 0;
        // Channels are stopped before the array is wiped; otherwise a loop would play on with no
        // emitter pointing to it.
        if (e->channel && (e->channel->flags & sndf_ACTIVE)) snd_StopChannel(e->channel);
    }
    std::memset(gSoundEmitters, 0, sizeof gSoundEmitters);
}

int snd_GetOcclusion(const i32 listener[3], const i32 source[3], u32 radius)
{
    if (radius != 0 && radius <= 1638) radius = 1638;
    i64 d = gSoundWorld.distance(listener, source);
    if (u32(d) <= radius || d < 512) return 0;
    i64 p[3], delta[3];
    for (int k = 0; k < 3; k++) {
        p[k] = source[k];
        delta[k] = i64(listener[k]) - source[k];
    }
    if (radius) {
        // The march starts at the edge of the radius, not at the source. With radius 2048 and
        // distance 8192, t is 1024, a quarter of the way; 6144 remains and is sampled four times,
        // every 1638.
        i64 t = i64(u64(radius) * 4096 / u64(d));
        for (int k = 0; k < 3; k++) {
            i64 part = delta[k] * t / 4096;
            p[k] += part;
            delta[k] -= part;
        }
        d -= radius;
    }
    if (d <= 0) return 0;
    i64 step[3];
    for (int k = 0; k < 3; k++) step[k] = delta[k] * 1638 / d;
    int occlusion = 0;
    i64 width = i64(gMapColumns) * 2048, depth = i64(gMapRows) * 2048;
    while (d > 0) {
        i64 x = p[0] - 1024, z = p[2] - 1024;
        // A sample outside the map adds nothing, and groundHeight is not asked about it.
        if (x >= 0 && x < width && z >= 0 && z < depth) {
            const i32 at[3] = { i32(x), i32(p[1]), i32(z) };
            if (i64(gSoundWorld.groundHeight(at)) - p[1] > 0) {
                // Each sample below the ground adds 512, so six of them reach the cap of 3072 and
                // end the march early.
                occlusion += 512;
                if (occlusion >= 3072) return 3072;
            }
        }
        for (int k = 0; k < 3; k++) p[k] += step[k];
        d -= 1638;
    }
    return occlusion;
}
