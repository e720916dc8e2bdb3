// audio/sound.cpp — the sound bank (its table and PCM) and the pool of sound channels: instance
// limits, stealing and the operations on a playing channel. Channels reach the voice layer only
// through the per-frame update.
#include "audio/sound.h"

#include <cstring>

#include "audio/ambient.h"
#include "audio/voice.h"
#include "foundation/bytes.h"
#include "foundation/memory.h"

// A bank is loaded in two steps: snd_LoadBank fills the table and the PCM buffer, then
// snd_AttachBankSamples points each sound at its samples. snd_PlaySound claims a channel and marks
// it for the next snd_Update; the other calls change its fields and raise flags. Live counts, per
// sound and per kind, go up in snd_PlaySound and down in StopStep, so a channel must end through
// StopStep to keep them right and to release its owner's pointer.
SoundEntry* gSoundTable;
int gSoundCount;
const i16* gSoundSamples[SOUND_MAX_SOUNDS];
SoundChannel gSoundChannels[SOUND_CHANNELS];
// Index 0 is 2-D and 1 is 3-D. The 2-D channels come first in gSoundChannels, the 3-D ones follow
// directly.
int gSoundKindSize[2];
int gSoundKindLive[2];
int gEffectsVolume = 127, gMusicVolume = 88, gSpeechVolume = 88;

alignas(16) static u8 sPcm[SOUND_PCM_SIZE];

static void Refuse(const char* why) { std::printf("snd_LoadBank: bank refused (%s)\n", why); }

static void FreeTable()
{
    if (gSoundTable) lmem_Free(gSoundTable, "snd_CleanUp-sounds");
    gSoundTable = nullptr;
    gSoundCount = 0;
    // The sample pointers go with the table, so none is left pointing at the samples of the former
    // bank.
    std::memset(gSoundSamples, 0, sizeof gSoundSamples);
}

static void DecodeEntry(const u8* r, SoundEntry* e)
{
    std::memcpy(e->name, r, 32);
    e->length = byt_Get32(r + 32);
    e->loop = r[36];
    e->duration = i8(r[37]);
    e->rate = byt_Get16(r + 38);
    e->volume = i8(r[40]);
    e->param = i8(r[41]);
    e->priority = i8(r[42]);
    e->maxInstances = r[43];
    e->live = 0;   // a count of the running game, whatever the file holds
    std::memcpy(e->unused, r + 45, 3);
    e->minDistance = byt_Get32(r + 48);
    e->occlusionRadius = byt_Get32(r + 52);
}

void snd_LoadSoundTable(FILE* f)
{
    // The old table goes first, so a refused file leaves no sounds at all, not the previous bank.
    FreeTable();
    u8 word[4];
    if (!f || std::fread(word, 1, 4, f) != 4) return Refuse("no count");
    u32 count = byt_Get32(word);
    if (count > SOUND_MAX_SOUNDS) return Refuse("more than 256 sounds");
    // One record more than the count, zeroed below as an end entry; a count of 0 therefore still
    // gives a valid table.
    SoundEntry* table = static_cast<SoundEntry*>(lmem_Alloc(&gMainPool, (count + 1) * SOUND_ENTRY_SIZE, "sounds"));
    if (!table) return;
    for (u32 i = 0; i < count; i++) {
        u8 r[SOUND_ENTRY_SIZE];
        if (std::fread(r, 1, SOUND_ENTRY_SIZE, f) != SOUND_ENTRY_SIZE) {
            lmem_Free(table, "snd_CleanUp-sounds");
            return Refuse("table past the file's end");
        }
        DecodeEntry(r, &table[i]);
    }
    std::memset(&table[count], 0, SOUND_ENTRY_SIZE);
    // Published only once every record is read, so a short file never exposes half a table.
    gSoundTable = table;
    gSoundCount = int(count);
}

void snd_LoadBank(FILE* f)
{
    snd_ResetPendingStarts();
    snd_LoadSoundTable(f);
    if (!gSoundTable) return;
    u64 bytes = 0;
    // Lengths count 16-bit samples, hence the 2. The 64-bit sum cannot wrap even with 256 lengths
    // of 32 bits, so the size test below holds.
    for (int i = 0; i < gSoundCount; i++) bytes += u64(gSoundTable[i].length) * 2;
    if (bytes > SOUND_PCM_SIZE) {
        FreeTable();
        return Refuse("more than 2 MB of samples");
    }
    // The samples follow the table directly in the file, so reading goes on where
    // snd_LoadSoundTable stopped.
    if (std::fread(sPcm, 1, size_t(bytes), f) != bytes) {
        FreeTable();
        return Refuse("samples past the file's end");
    }
}

void snd_AttachBankSamples()
{
    std::memset(gSoundSamples, 0, sizeof gSoundSamples);
    if (!gSoundTable) return;
    // Every record of the count gets its pointer; the load kept the sum within the buffer.
    u64 at = 0;
    for (int i = 0; i < gSoundCount; i++) {
        // The offset is the running sum of the sizes before it: lengths 100 and 50 put the first
        // three sounds at bytes 0, 200 and 300.
        gSoundSamples[i] = reinterpret_cast<const i16*>(sPcm + at);
        at += u64(gSoundTable[i].length) * 2;
    }
}

void snd_CleanUp() { FreeTable(); }

int snd_FindSound(const char* name)
{
    if (!name || !gSoundTable) return -1;
    // A full name field has no terminator: a longer name must not match it by its first 32 bytes.
    size_t length = std::strlen(name);
    for (int i = 0; i < gSoundCount; i++) {
        const char* field = gSoundTable[i].name;
        if (strnlen(field, sizeof gSoundTable[i].name) == length && std::memcmp(field, name, length) == 0) return i;
    }
    return -1;
}

void snd_InitChannels(int n2D, int n3D)
{
    if (n2D < 0) n2D = 0;
    if (n3D < 0) n3D = 0;
    // 2-D channels are served first and 3-D ones get what is left, so the two ranges never pass
    // the end of the pool.
    if (n2D > SOUND_CHANNELS) n2D = SOUND_CHANNELS;
    if (n3D > SOUND_CHANNELS - n2D) n3D = SOUND_CHANNELS - n2D;
    gSoundKindSize[0] = n2D;
    gSoundKindSize[1] = n3D;
    gSoundKindLive[0] = gSoundKindLive[1] = 0;
    std::memset(gSoundChannels, 0, sizeof gSoundChannels);
    // The emitters are cleared too, since their channel pointers refer to the pool just wiped.
    std::memset(gSoundEmitters, 0, sizeof gSoundEmitters);
}

static bool Active(const SoundChannel* ch) { return ch && (ch->flags & sndf_ACTIVE); }

// The stop step of every routine that ends a channel.
static void StopStep(SoundChannel* ch)
{
    if (ch->flags & sndf_ACTIVE) {
        int kind = (ch->flags & sndf_3D) ? 1 : 0;
        if (kind)
            snd_Stop3DVoice(ch);
        else
            snd_Stop2DVoice(ch);
        if (gSoundKindLive[kind] > 0) gSoundKindLive[kind]--;
    }
    // The index is checked because the channel may outlast its bank, and the table now loaded may
    // be shorter or absent.
    if (gSoundTable && ch->sound < gSoundCount && gSoundTable[ch->sound].live > 0) gSoundTable[ch->sound].live--;
    ch->flags = 0;
    ch->remaining = 0;
    // Only while the owner still holds this channel: an emitter that moved on to a newer instance
    // keeps it when the older one ends.
    if (ch->owner && *ch->owner == ch) *ch->owner = nullptr;
    ch->owner = nullptr;
}

// The free channel of the kind, else the one that may be stolen, else null.
static SoundChannel* TakeChannel(int kind, const SoundEntry& s)
{
    int base = kind ? gSoundKindSize[0] : 0, size = gSoundKindSize[kind];
    if (size - gSoundKindLive[kind] != 0)
        for (int i = base; i < base + size; i++)
            if (!(gSoundChannels[i].flags & sndf_ACTIVE)) return &gSoundChannels[i];
    SoundChannel* best = nullptr;
    // The new sound's own values are the bar to beat: a channel is stolen only for a lower
    // priority, or an equal one with less time. For priority 5 against channels of 3, 4 and 6, the
    // 3 goes.
    u32 bestPriority = u32(i32(s.priority)), bestTime = u32(i32(s.duration));
    for (int i = base; i < base + size; i++) {
        SoundChannel* c = &gSoundChannels[i];
        u32 priority = c->priority, time = u32(i32(c->remaining));
        if (priority < bestPriority) {
            best = c;
            bestPriority = priority;
            bestTime = time;
        } else if (priority == bestPriority && time < bestTime) {
            best = c;
            bestTime = time;
        }
    }
    if (best) StopStep(best);
    return best;
}

SoundChannel* snd_PlaySound(int index, i16 pitch, int volume, int param, u32 flags, const i32 pos[3],
                            SoundChannel** handle)
{
    if (flags & sndf_AT_LISTENER) flags |= sndf_3D;
    if (!gSoundTable || index < 0 || index >= gSoundCount) return nullptr;
    SoundEntry& s = gSoundTable[index];
    // At the limit the instance with the least time left gives way. With maxInstances 0 there is
    // none to stop, so the sound never plays.
    if (s.live >= s.maxInstances) {
        SoundChannel* oldest = nullptr;
        i32 least = 32767;
        for (SoundChannel& c : gSoundChannels)
            if ((c.flags & sndf_ACTIVE) && c.sound == index && c.remaining < least) {
                oldest = &c;
                least = c.remaining;
            }
        if (!oldest) return nullptr;
        StopStep(oldest);
    }
    int kind = (flags & sndf_3D) ? 1 : 0;
    SoundChannel* ch = TakeChannel(kind, s);
    if (!ch) return nullptr;
    // Counted after TakeChannel, which may itself have stopped an instance of this sound and
    // lowered the count.
    s.live++;
    ch->sound = u8(index);
    ch->priority = u8(s.priority);
    // No voice is touched here: sndf_START leaves that to the next snd_Update.
    ch->flags = u16(flags | sndf_ACTIVE | sndf_START);
    ch->pitch = pitch;
    ch->volume = i8(volume < 0 || volume > 127 ? 127 : volume);
    ch->param = param < 0 ? s.param : i8(param > 127 ? 127 : param);
    // The handle is only stored, and the caller writes the returned pointer into it. It must stay
    // valid while the channel plays, because StopStep reads and clears it.
    ch->owner = handle;
    ch->voice = i32(ch - gSoundChannels);
    ch->distance = s.minDistance / 2;
    gSoundKindLive[kind]++;
    if (pos)
        for (int k = 0; k < 3; k++) ch->position[k] = ch->previous[k] = pos[k];
    return ch;
}

void snd_ModifyChannel(SoundChannel* ch, i16 pitch, int volume, int param)
{
    if (!Active(ch)) return;
    // Pitch 0 and a negative volume or param mean no change, so a caller can alter one value
    // alone.
    if (pitch != 0) {
        ch->pitch = pitch;
        ch->flags |= sndf_PITCH;
    }
    if (volume >= 0) {
        ch->volume = i8(volume > 127 ? 127 : volume);
        ch->flags |= sndf_VOLUME;
    }
    if (param >= 0) {
        ch->param = i8(param > 127 ? 127 : param);
        ch->flags |= sndf_PARAM;
    }
}

void snd_StopChannel(SoundChannel* ch)
{
    if (Active(ch)) StopStep(ch);
}

void snd_MoveChannel(SoundChannel* ch, const i32 pos[3])
{
    if (!Active(ch) || !pos) return;
    // previous is left alone, since the update needs the old place to work out the velocity.
    for (int k = 0; k < 3; k++) ch->position[k] = pos[k];
    ch->flags |= sndf_MOVED;
}

int snd_IsLooping(SoundChannel* ch)
{
    if (!Active(ch) || !gSoundTable || ch->sound >= gSoundCount) return 0;
    return gSoundTable[ch->sound].loop;
}

void snd_StopAll()
{
    // Active channels are stopped one by one before the wipe, so that voices end, live counts fall
    // and owners see null.
    for (SoundChannel& c : gSoundChannels)
        if (c.flags & sndf_ACTIVE) StopStep(&c);
    std::memset(gSoundChannels, 0, sizeof gSoundChannels);
    gSoundKindLive[0] = gSoundKindLive[1] = 0;
}

void snd_StopLoops()
{
    for (SoundChannel& c : gSoundChannels)
        if (snd_IsLooping(&c)) StopStep(&c);
}

void snd_SetVolumes(int effects, int music, int speech)
{
    gEffectsVolume = effects;
    gMusicVolume = music;
    gSpeechVolume = speech;
    snd_SetStreamVolume(STREAM_MUSIC, music);
    snd_SetStreamVolume(STREAM_SPEECH, speech);
    // Only the master volume is cut to 0..127 here; the globals and streams get the values as
    // passed.
    snd_SetMasterVolume(effects < 0 ? 0 : (effects > 127 ? 127 : effects));
}

void snd_SetChannelDistance(SoundChannel* ch, u32 distance)
{
    // An unchanged distance raises no flag.
    if (!Active(ch) || ch->distance == distance) return;
    ch->distance = distance;
    ch->flags |= sndf_DISTANCE;
}

void snd_Nop(int) {}
