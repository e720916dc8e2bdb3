// regions/tower/ritual.cpp — the ritual in the hall: the light darkens into the ritual's preset, six
// pillars send lightning to the light over the bowl in a timed pattern, the bowl's fire changes colour,
// two ghosts tell their story, the spell book burns, and the hall comes back to its own light.
#include <array>
#include <cstring>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "render/light.h"
#include "render/weather.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"

// Runs the ritual as one numbered sequence, twr_RunRitual, whose steps are chained by timers, by
// the length of a walk or by the end of a conversation. Two smaller chains run beside it: one
// walks the table of light masks, the other cycles the colour of the bowl's fire. They meet in
// gTowerFx, where hallEffects says which effects are on and pillarMask holds the current mask.
// Drawing turns a mask into channel levels kept in gTowerRitual, which also holds the light and
// the coal sound until the closing step lets them go.
TowerRitual gTowerRitual;
// Written by twr_HeroLightOff and read by twr_RestoreHeroLight, so a hero who came without a lit
// torch does not leave with one.
u8 gTowerHeroLightWasOn;

// Channels 0 to 5 are the pillars, 6 is the light over the bowl and 7 the bowl itself. The drawing
// code relies on this order when it picks where a bolt ends.
const i32 kTowerRitualPoints[RITUAL_CHANNELS][3] = {
    { 55808, 14336, 34816 }, { 55808, 14336, 26624 }, { 57344, 14336, 20992 }, { 65536, 14336, 20992 },
    { 68608, 14336, 24576 }, { 68608, 14336, 32768 }, { 62464, 15360, 27648 }, { 62464, 9728, 28364 },
};
static const i32 kChannelColours[RITUAL_CHANNELS][3] = {
    { 32768, 0, 0 },     { 0, 32768, 0 },     { 0, 0, 32768 },         { 32768, 32768, 0 },
    { 0, 32768, 32768 }, { 32768, 0, 32768 }, { 32768, 32768, 32768 }, { 32768, 4096, 4096 },
};
// One row per step of twr_CycleBowlFire; at 500 ms a row the full round takes five seconds.
static const u8 kFireColours[10][3] = {
    { 80, 64, 48 }, { 48, 64, 64 }, { 48, 48, 64 }, { 48, 32, 64 }, { 48, 16, 80 },
    { 64, 16, 64 }, { 80, 32, 48 }, { 96, 16, 32 }, { 80, 32, 48 }, { 80, 48, 48 },
};

// The pattern by its runs of equal masks. Bits 0..7 brighten a channel, 8..15 dim it, 16..23 show its
// lightning, 24..31 make it flicker (channel 7: flash the screen).
struct PatternRun {
    // Both ends belong to the run.
    int first, last;
    u32 mask;
};
// Runs must follow on without gaps up to entry 90, as an entry left out stays 0. To read one:
// 0x01100051 brightens channels 0, 4 and 6, shows the lightning of channel 4 and makes channel 0
// flicker.
static constexpr PatternRun kPatternRuns[] = {
    { 0, 3, 0x10000010 },   { 4, 4, 0x01000051 },   { 5, 7, 0x01100051 },   { 8, 9, 0x04100055 },
    { 10, 11, 0x04110055 }, { 12, 14, 0x20110075 }, { 15, 15, 0x20150075 }, { 16, 19, 0x02150077 },
    { 20, 23, 0x0835007F }, { 24, 24, 0x0035007F }, { 25, 29, 0x0037007F }, { 30, 38, 0x003F007F },
    { 39, 39, 0x003F00FF }, { 40, 71, 0x007F00FF }, { 72, 73, 0x017F01FE }, { 74, 75, 0x037F03FC },
    { 76, 77, 0x077E07F8 }, { 78, 79, 0x0F7C0FF0 }, { 80, 81, 0x1F781FE0 }, { 82, 82, 0x3F703F80 },
    { 83, 83, 0x7F707F00 }, { 84, 85, 0x7F607F00 }, { 86, 86, 0x7F407F00 }, { 87, 90, 0x7F007F00 },
};

// Evaluated while compiling, so a run that reaches past RITUAL_PATTERN stops the build.
static constexpr std::array<u32, RITUAL_PATTERN> BuildPattern()
{
    std::array<u32, RITUAL_PATTERN> out{};
    for (const PatternRun& r : kPatternRuns)
        for (int i = r.first; i <= r.last; i++) out[size_t(i)] = r.mask;
    // The end: the bowl's channel alone, flashing on every odd entry.
    for (int i = 91; i < RITUAL_PATTERN; i++) out[size_t(i)] = i % 2 ? 0xFF007F00 : 0x7F007F00;
    return out;
}
static constexpr std::array<u32, RITUAL_PATTERN> kPattern = BuildPattern();

u32 twr_RitualPattern(int index) { return index >= 0 && index < RITUAL_PATTERN ? kPattern[size_t(index)] : 0; }

constexpr i32 PILLAR_MAX = 0x3FFFFF;
constexpr i32 BOWL_LIGHT_MAX = 0x7FFFFF;
// Shifted down by 12 this is 129, so the smaller glow, drawn at 128 less, starts at size 1 and
// cannot go below zero.
constexpr i32 GLOW_FROM = 0x81000;
constexpr int BOWL_CHANNEL = 7;
constexpr int TOP_CHANNEL = 6;
constexpr u32 LIGHTNING_BITS = 0xFF0000;
// Flashes start at entry 91, so those at 91, 93 and 95 are heard and later ones are silent.
constexpr u32 LAST_FLASH_SOUND = 97;

static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static void Sound(const char* name, i16 pitch, u32 flags, const i32* at, SoundChannel** handle = nullptr)
{
    SoundChannel* ch = snd_PlaySound(snd_FindSound(name), pitch, -1, -1, flags, at, handle);
    // The caller's handle ends up as the channel the call returned, which is what the coal sound
    // is later stopped by.
    if (handle) *handle = ch;
}

// --- the hero's light ------------------------------------------------------------------------------

void twr_HeroLightOff()
{
    // Call this once per restore: a second call would find the bit already cleared and forget that
    // the torch was lit.
    gTowerHeroLightWasOn = (gHeroItemEffect & TORCH_LIT) != 0;
    gHeroItemEffect &= ~TORCH_LIT;
}

void twr_RestoreHeroLight()
{
    if (gTowerHeroLightWasOn && !(gHeroItemEffect & TORCH_LIT)) gHeroItemEffect |= TORCH_LIT;
}

// --- the pattern, the pillars and the bowl fire ------------------------------------------------------

void twr_StepRitualLights(int index)
{
    // An index outside the table ends the pattern.
    if (index < 0 || index >= RITUAL_PATTERN) return;
    const u32 mask = kPattern[size_t(index)];
    gTowerFx.pillarMask = mask;
    if (index > 0) {
        // The exclusive or leaves only the bits that changed, so thunder marks a bolt appearing or
        // vanishing: from entry 4 to 5 bit 20 comes on and sounds, from 5 to 6 nothing differs.
        if ((mask ^ kPattern[size_t(index - 1)]) & LIGHTNING_BITS) Sound("LIGHTNING", 3072, sndf_AT_LISTENER, nullptr);
        if ((mask & 0x80000000) && u32(index) < LAST_FLASH_SOUND) Sound("LIGHTNING", 2048, sndf_AT_LISTENER, nullptr);
    }
    // The chain books itself and stops after the last entry; no one has to cancel it.
    if (index < RITUAL_PATTERN - 1) After(twr_StepRitualLights, index + 1, 250);
}

// Three ribbons from one point to another: the first to the end, bent, and two more to where it ended.
static void Lightning(const i32 from[3], const i32 to[3], Sprite* sprite)
{
    const TowerEffects& fx = gTowerFx;
    const u32 p1 = fx.wobblePhases[0], p2 = fx.wobblePhases[1], p3 = fx.wobblePhases[2];
    // Starts as the target and is handed to the first ribbon, which leaves its bent end there; the
    // other two aim at it so that all three meet.
    i32 m[3] = { to[0], to[1], to[2] };
    gTowerCalls.drawBeam(from, to, sprite, 512, p1, 256, 1536, p2, 256, 0, 1, m, p3, 256, 1024);
    // The offsets 777 and 666 trade places in the next call, which keeps the two ribbons from
    // lying on each other.
    gTowerCalls.drawBeam(from, m, sprite, 512, p1 + 777, 256, 768, p2 + 666, 256, 768, 1, nullptr, p3, 256, 1024);
    gTowerCalls.drawBeam(from, m, sprite, 512, p1 + 666, 256, 0, p2 + 777, 256, 1536, 1, nullptr, p3, 256, 1024);
    if (mth_Rand() >= 32512) Sound("ELECTRIC", -1, sndf_3D, from);
}

void twr_DrawRitualPillars(u32 mask)
{
    TowerRitual& r = gTowerRitual;
    const bool odd = gTowerFx.frameParity & 1;
    for (int c = 0; c < RITUAL_CHANNELS; c++) {
        i32& in = r.intensity[c];
        // Scaled by the frame step, so a channel brightens at the same pace at any frame rate; 64
        // bits leave room before the clamp.
        const i64 step = i64(gFrameStep) * 8;
        i64 v = in;
        // Brightening wins if both bits are set, and with neither the level holds.
        if (mask & (1u << c))
            v += step;
        else if (mask & (1u << (8 + c)))
            v -= step;
        const i32 top = c == BOWL_CHANNEL ? BOWL_LIGHT_MAX : PILLAR_MAX;
        in = i32(v < 0 ? 0 : v > top ? top : v);
        // A flickering channel is left out on odd frames; the bowl's flashes the screen on every frame.
        const bool flicker = mask & (1u << (24 + c));
        if (flicker && c == BOWL_CHANNEL) wth_SetFlash(4096);
        // Skips the bolt and the glow alike, but comes after the level was updated, so flickering
        // does not slow a fade.
        if (flicker && odd) continue;
        if (mask & (1u << (16 + c))) {
            // Pillars strike the light over the bowl, and that light strikes the bowl; the bowl's
            // own channel sends no bolt.
            if (c < TOP_CHANNEL)
                Lightning(kTowerRitualPoints[c], kTowerRitualPoints[TOP_CHANNEL], gTowerBeamSprites[c]);
            else if (c == TOP_CHANNEL)
                Lightning(kTowerRitualPoints[TOP_CHANNEL], kTowerRitualPoints[BOWL_CHANNEL],
                          gTowerBeamSprites[TOP_CHANNEL]);
        }
        if (in >= GLOW_FROM) {
            const int red = r.colour[c][0] / 256, green = r.colour[c][1] / 256, blue = r.colour[c][2] / 256;
            // At full strength a pillar's level shifts down to 1023, giving glows of 895 and 1023;
            // the bowl's reaches 2047.
            gTowerCalls.drawGlow(kTowerRitualPoints[c], u32((in >> 12) - 128), red, green, blue, 1, 0);
            gTowerCalls.drawGlow(kTowerRitualPoints[c], u32(in >> 12), red, green, blue, 24, 5);
        }
    }
}

// Starts at 0 and keeps booking itself while twh_FIRECYCLE is set. Once that bit is cleared, the
// step already booked still shows its colour, then books 10, which puts the fire out within a
// second.
void twr_CycleBowlFire(int step)
{
    TowerEffects& fx = gTowerFx;
    TowerRitual& r = gTowerRitual;
    // Step 10 (or anything past the colours) puts the fire out and ends the cycle.
    if (step < 0 || step > 9) {
        fx.hallEffects &= ~twh_BOWLFIRE;
        return;
    }
    const i32* bowl = kTowerRitualPoints[BOWL_CHANNEL];
    if (step == 0) {
        fx.hallEffects |= twh_BOWLFIRE;
        Sound("FIRECAST", 2048, sndf_3D, bowl);
        // Step 0 comes round every ten steps, so the held handle keeps a second coal loop from
        // being laid over the first.
        if (!r.coal) Sound("COAL", -1, sndf_3D, bowl, &r.coal);
    }
    for (int k = 0; k < 3; k++) fx.bowlFireColour[k] = kFireColours[step][k];
    After(twr_CycleBowlFire, fx.hallEffects & twh_FIRECYCLE ? (step + 1) % 10 : 10, 500);
}

// --- the sequence -------------------------------------------------------------------------------

static const char* const HERO = nullptr;
static const char* const GHOST = "TOWER GHOST";
static const char* const OLDGHOST = "TOWER OLDGHOST";

// The table ends at the entry with a null name; a name not found gives null, which StartBlend
// tests.
static const LightingPreset* FindPreset(const char* name)
{
    for (const LightingPreset* p = gLightingPresets; p->name; p++)
        if (std::strcmp(p->name, name) == 0) return p;
    return nullptr;
}

// The blend from one preset to the other from its start; a preset the table lacks leaves it out.
static void PrepareBlend(const char* from, const char* to)
{
    // Only sets the blend up. StartBlend switches it on, in the opening 350 ms later, in the
    // closing at once.
    TowerEffects& fx = gTowerFx;
    fx.blendFrom = FindPreset(from);
    fx.blendTo = FindPreset(to);
    fx.blendProgress = 0;
}

static void StartBlend()
{
    if (gTowerFx.blendFrom && gTowerFx.blendTo) gTowerFx.hallEffects |= twh_BLEND;
}

static void Fade(int level, int stepMs)
{
    npc_FadeColour(GHOST, stepMs, level, nullptr);
    npc_FadeColour(OLDGHOST, stepMs, level, nullptr);
}

// Books no timer: the conversation is given twr_RunRitual and the next step, so the talk itself
// sets the pace.
static void Line(const char* speaker, const char* key, int next)
{
    cam_ClearMarks();
    cam_MarkObject(speaker);
    scr_QueueConversation(key, twr_RunRitual, next);
}

static void HeroWalk(i32 x, i32 z, bool stop, int next, int extraMs)
{
    const i32 to[3] = { x, 7168, z };
    // The walk's result is used as its length in milliseconds, so the next step comes when he
    // arrives, plus the extra time.
    const int d = stop ? gTowerCalls.walk(HERO, to, 120) : gTowerCalls.walkNoStop(HERO, to, 120);
    After(twr_RunRitual, next, d + extraMs);
}

static void LightOverTheBowl()
{
    TowerRitual& r = gTowerRitual;
    r.light = lgt_Create(kTowerRitualPoints[TOP_CHANNEL], 4096, 512, 16384, 0);
    // Without a light the ritual goes on; the closing step tests the pointer as well.
    if (!r.light) return;
    // The subtraction writes -1024 as a signed 16-bit value.
    lgt_SetFlicker(r.light, 256, i16(64512 - 65536));
    lgt_SetColor(r.light, u8(-16), u8(-48), u8(-48), u8(-128), 5, 5);
}

// The colour lasts only until the fire cycle writes its own: in step 23 the 16, 16, 16 is replaced
// at once by row 0, 80, 64, 48.
static void SetBowlFire(const char* zone, u8 red, u8 green, u8 blue)
{
    TowerEffects& fx = gTowerFx;
    fx.bowlFireZone = trg_FindZone(zone);
    fx.bowlFireColour[0] = red, fx.bowlFireColour[1] = green, fx.bowlFireColour[2] = blue;
}

// The hall's own light again: the ghosts gone, the light fading, the fire's cycle ending.
static void EndTheRitualLight()
{
    TowerEffects& fx = gTowerFx;
    TowerRitual& r = gTowerRitual;
    scr_HideObjects(GHOST);
    scr_HideObjects(OLDGHOST);
    PrepareBlend("TW_INNER_RITUAL", "TW_INNER");
    // The light is told to fade and the pointer is then dropped, so nothing here touches it while
    // it goes out.
    if (r.light) r.light->flags |= lgf_FADING;
    r.light = nullptr;
    // With the cycle bit gone, twr_CycleBowlFire puts the fire out itself at its next steps.
    fx.hallEffects &= ~(twh_PILLARS | twh_FIRECYCLE);
    StartBlend();
    if (r.coal) snd_StopChannel(r.coal);
    r.coal = nullptr;
    twr_RestoreHeroLight();
}

// Step numbers are addresses, not an order: 52 is a side branch of 22. Each step of the main line
// must lead to exactly one successor, or the cut-scene stalls or runs twice.
void twr_RunRitual(int step)
{
    const StepRoutine self = twr_RunRitual;
    TowerEffects& fx = gTowerFx;
    TowerRitual& r = gTowerRitual;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        for (int c = 0; c < RITUAL_CHANNELS; c++) {
            // Far below GLOW_FROM, so no channel glows until the pattern has brightened it for a
            // while.
            r.intensity[c] = 4096;
            for (int k = 0; k < 3; k++) r.colour[c][k] = kChannelColours[c][k];
        }
        twr_HeroLightOff();
        PrepareBlend("TW_INNER", "TW_INNER_RITUAL");
        mus_Play("JTOWER");
        After(self, 1, 350);
        break;
    case 1: {
        StartBlend();
        const i32 view[3] = { 62464, 12288, 27648 };
        cam_MoveTo(view, 0, 90, 75);
        After(self, 2, 2500);
        break;
    }
    case 2:
        // Lightning reads these phases, so they are set before step 3 turns the pillars on.
        fx.wobblePhases[0] = 0, fx.wobblePhases[1] = 379, fx.wobblePhases[2] = 1024;
        fx.wobbleVelocities[0] = fx.wobbleVelocities[1] = 512, fx.wobbleVelocities[2] = 0;
        HeroWalk(60416, 36864, false, 3, 100);
        // He does not stop at this point, so the walk flows into the next one.
        break;
    case 3:
        HeroWalk(62464, 31232, true, 4, 0);
        fx.hallEffects |= twh_PILLARS;
        break;
    case 4:
        cam_TurnObject(HERO, 0);
        After(self, 5, 350);
        break;
    case 5:
        fx.hallEffects |= twh_PILLARS;
        // Entry 0 is set by hand and the chain starts at 1 after 250 ms, giving the first entry
        // the same time as the rest.
        fx.pillarMask = twr_RitualPattern(0);
        tim_Add(twr_StepRitualLights, 250, 1);
        // Equals 96 entries of 250 ms, so step 6 takes the pillars away as the chain reaches entry
        // 96.
        After(self, 6, 24000);
        break;
    case 6:
        // The cycle bit has to be set before twr_CycleBowlFire(0), which reads it to choose
        // between step 1 and putting the fire out.
        fx.hallEffects = (fx.hallEffects & ~twh_PILLARS) | twh_FIRECYCLE;
        LightOverTheBowl();
        twr_CycleBowlFire(0);
        After(self, 7, 3000);
        break;
    case 7: After(self, 8, 2000); break;
    case 8:
        scr_ShowObjects(GHOST);
        scr_ShowObjects(OLDGHOST);
        Fade(160, 20);
        Sound("TELEPORT", -1, sndf_AT_LISTENER, nullptr);
        After(self, 9, 1500);
        break;
    case 9: Line(OLDGHOST, "AS_RITUAL_OG_1TALK", 10); break;
    case 10: Line(GHOST, "AS_RITUAL_G_1TALK", 11); break;
    case 11: Line(OLDGHOST, "AS_RITUAL_OG_ODRICK", 12); break;
    case 12: Line(HERO, "!AS_RITUAL_QH_1TALK", 13); break;
    case 13: Line(GHOST, "AS_RITUAL_G_NOHELP", 14); break;
    case 14: Line(HERO, "AS_RITUAL_QH_PLEASE", 15); break;
    case 15:
        cam_ClearMarks();
        Fade(32, 20);
        After(self, 16, 750);
        break;
    case 16: Line(HERO, "!AS_RITUAL_QH_HELP", 17); break;
    case 17: Line(GHOST, "AS_RITUAL_G_HESRIGHT", 18); break;
    case 18: Line(OLDGHOST, "AS_RITUAL_OG_OKAY", 19); break;
    case 19:
        cam_ClearMarks();
        Fade(160, 10);
        After(self, 20, 750);
        break;
    case 20: Line(OLDGHOST, "AS_RITUAL_OG_BURNBOOK", 21); break;
    case 21: {
        cam_ClearMarks();
        const i32 view[3] = { 62464, 7168, 31232 };
        cam_MoveTo(view, 180, 75, 60);
        After(self, 22, 1500);
        break;
    }
    case 22:
        // The book burns in the bowl.
        SetBowlFire("E_SPELLBOOK", 16, 48, 96);
        fx.hallEffects = (fx.hallEffects & ~twh_FIRECYCLE) | twh_BOWLFIRE;
        // Long enough for the old fire cycle to run out, at most a second, before step 23 starts a
        // new one.
        After(self, 23, 2750);
        // A second booking beside the first: step 52 patches the level and books nothing, so the
        // main line stays single.
        After(self, 52, 250);
        break;
    case 52: lev_ApplyCellPatch("XDESK2"); break;
    case 23: {
        SetBowlFire("E_BOWL", 16, 16, 16);
        fx.hallEffects |= twh_BOWLFIRE | twh_FIRECYCLE;
        twr_CycleBowlFire(0);
        const i32 view[3] = { 62464, 12288, 27648 };
        cam_MoveTo(view, 0, 75, 60);
        After(self, 24, 2000);
        break;
    }
    case 24: Line(GHOST, "!AS_RITUAL_G_STORY", 25); break;
    case 25: Line(HERO, "!AS_RITUAL_QH_USTAND", 26); break;
    case 26: Line(OLDGHOST, "!AS_RITUAL_OG_STORY2", 27); break;
    case 27: Line(OLDGHOST, "!AS_RITUAL_OG_USEE", 28); break;
    case 28: Line(HERO, "AS_RITUAL_QH_OKAY", 29); break;
    case 29: Line(OLDGHOST, "!AS_RITUAL_OG_GL", 30); break;
    case 30:
        cam_ClearMarks();
        // The ghosts fade to nothing here; they are hidden only in step 31, 2500 ms later.
        Fade(0, 20);
        cam_MoveToObject(HERO, 0, 90, 75);
        After(self, 31, 2500);
        break;
    case 31:
        EndTheRitualLight();
        After(self, 32, 2000);
        break;
    case 32:
        quest_AddDone("QUESTLOG_RITUAL");
        quest_Add("QUESTLOG_GOTOLABOR");
        quest_Add("QUESTLOG_RESCUEARCAN");
        hero_AddExperience(-15000, 0);
        cam_EndCutScene();
        break;
    default: break;
    }
}
