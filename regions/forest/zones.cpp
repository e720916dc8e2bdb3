// regions/forest/zones.cpp — the forest's walk-in and action zones, map by map, and the sequences they
// start: the save hint before the toad, the bridge troll's quake, the guardian, the mantis silk hint,
// the ent's bow, shrinking into the tiny maps, the harp and the inn's trumpets.
#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/damage.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Turns the name of a zone the hero enters or acts on into game events. Two handlers switch on the
// map number, compare the name exactly, then change items, quests and the shared forest state or
// start a sequence. A sequence is a routine that takes a step number: each step does its part and
// hands the same routine, with the next step, to a timer or to a conversation as its callback.
// Between steps nothing survives on the stack, so sound channels, the shrink destination and the
// trumpet counters are file statics, and lasting results go into gForestState.
constexpr i16 TRAP_REARM_TICKS = 1440;
constexpr i16 SHRUNK_SCALE = 96;
constexpr int SHRINK_TRAVEL = 10000;
constexpr int TRUMPETS = 3;
constexpr int MELODY_NOTES = 4;
constexpr int RIPPLES = 16;

// The cam_ calls take an object name; the null name is used here for the hero, who is moved and
// turned through the same calls as named characters.
static const char* const HERO = nullptr;
// The address goes to frs_PlayAt when a loop starts and to frs_StopLoop in a later step, so the
// pointer has to outlive the step that filled it.
static SoundChannel* sQuakeLoop;
static SoundChannel* sShrinkLoop;
// A timer passes nothing but a step number, so ShrinkInto leaves the destination here and the
// travel step of frs_ShrinkSequence picks it up.
static int sShrinkMap, sShrinkEntry;
// Ripples already made in the current run of each trumpet, 0 to 15. Zero means that the next
// ripple starts a run.
static u8 sTrumpetRipples[TRUMPETS];
// The notes blown so far, filled from the front; gForestMelodyNotes tells how many of them count.
static u8 sMelody[MELODY_NOTES];

// The wait may be computed from a walk's duration, so a value below zero is raised to 0 before it
// reaches the timer.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }
static bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
static void Camera(const i32 at[3], int yawDeg, int frames) { cam_MoveTo(at, yawDeg, frames, frames); }

// --- shared actions --------------------------------------------------------------------------------

static void Trap(const char* attack)
{
    // A hit needs an object that carries the attack, so a short-lived one is made at the hero's
    // position, passed to hero_TakeHit and then flagged for removal. With no object to be had the
    // hero takes no hit.
    GameObject* o = obj_Create(okd_LOGIC);
    if (o) {
        o->attack = rul_FindAttack(attack);
        if (gHeroObject)
            for (int k = 0; k < 3; k++) o->pos[k] = gHeroObject->pos[k];
        hero_TakeHit(o);
        o->flagsA |= ofa_REMOVED;
    }
    // The timer is set even when no hit could be dealt, so the wait before the next trap is the
    // same either way.
    gForestState.trapTimer = TRAP_REARM_TICKS;
}

// The destination must be stored before step 0 runs. The entry is 0 for each map reached this way.
static void ShrinkInto(int map)
{
    sShrinkMap = map;
    sShrinkEntry = 0;
    frs_ShrinkSequence(0);
}

// The way back from a tiny map. No shrink sequence runs here; the flag is left behind as the
// request to grow the hero again.
static void Leave(int map, int entry, int camYaw)
{
    scr_TravelTo(4, map, entry, 180, camYaw);
    gForestState.flags |= frf_GROW_BACK;
}

static void ShowHeart(const char* patch, u8* byte)
{
    scr_ShowObjects(patch);
    *byte = 1;
}

// --- the sequences -----------------------------------------------------------------------------------

// Either answer brings the toad, whose coming forbids saving; a yes then allows it again for the
// load/save menu it opens (the lair's frame forbids it once the menu is closed).
void frs_SaveHintAnswer(int answer)
{
    static constexpr i32 kToadPoint[3] = { 90112, 3072, 10240 };
    // The routine runs again as the box its answer leads to closes: one toad comes.
    if (!frs_ToadHeld(gToadFight.toad)) crt_Create("F_ASQKROETE", kToadPoint, "STAND");
    // Saving is allowed on this path because the mode set here opens the load/save menu over the
    // running game; any answer other than 1 leaves saving forbidden.
    if (answer == 1) {
        gThumbnailCountdown = THUMBNAIL_COUNTDOWN;
        gGameMode = mode_LOADSAVE | mode_PLAY;
        gForestSaveHintPending = 1;
        app_SetSaveAllowed(1);
    } else {
        app_SetSaveAllowed(0);
    }
    trg_MarkZoneDone("W_SAVEHINT");
    // Both quack zones are reset so that they can fire again now that the toad has been brought
    // in.
    trg_ResetZone("W_QUACK1");
    trg_ResetZone("W_QUACK2");
}

// The steps run 0 to 6, with step 10 as a side branch. The hero walks up, the troll talks while
// the ground shakes, and the hero is then walked away over two legs before the camera returns to
// him.
void frs_BridgeQuakeSequence(int step)
{
    static constexpr i32 kTroll[3] = { 133120, 3072, 83968 };
    StepRoutine self = frs_BridgeQuakeSequence;
    switch (step) {
    case 0: {
        cam_BeginCutScene();
        Camera(kTroll, 290, 30);
        static constexpr i32 kTo[3] = { 126976, 2048, 83968 };
        cam_WalkObject(HERO, kTo, 120);
        After(self, 1, 2200);
        break;
    }
    case 1:
        npc_BeginTalk("JAKHUL", "NONE");
        scr_QueueConversation("ASBRIDGE_JAKHUL1", self, 2);
        frs_PlayAt("EARTHQUAKE", 4096, kTroll, &sQuakeLoop);
        cam_TurnObject(HERO, 90);
        cam_ShakeCutScene(819, 614, 40);
        // Step 10 runs beside the conversation and not after it: it ends the rumble after 1000 ms
        // and schedules nothing. The main line goes on at step 2 through the conversation's
        // callback.
        After(self, 10, 1000);
        break;
    case 10: frs_StopLoop(&sQuakeLoop); break;
    case 2:
        if (gHeroObject) Camera(gHeroObject->pos, 40, 30);
        After(self, 3, 1200);
        break;
    case 3: {
        npc_EndTalk("JAKHUL");
        cam_FollowHero();
        static constexpr i32 kTo[3] = { 118784, 2048, 86016 };
        // The value returned by the walk is used as the wait, so the second leg starts when the
        // first should be over. Step 4 adds 200 ms of slack.
        After(self, 4, cam_WalkObject(HERO, kTo, 390));
        break;
    }
    case 4: {
        static constexpr i32 kTo[3] = { 112640, 2048, 79872 };
        After(self, 5, cam_WalkObject(HERO, kTo, 300) + 200);
        break;
    }
    case 5:
        cam_MoveToHero(30, 30);
        After(self, 6, 1400);
        break;
    default: cam_EndCutScene(); break;
    }
}

static constexpr i32 kGuardianView[3] = { 169984, -3072, 77824 };

// Refuses the hero who has no ticket. The face mode is 2 while the guardian speaks and goes back
// to 1 as the hero is walked away, so a new step between them has to keep that pair.
void frs_GuardianSequence(int step)
{
    StepRoutine self = frs_GuardianSequence;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Camera(kGuardianView, 280, 40);
        After(self, 1, 1000);
        break;
    case 1:
        frs_SetGuardFaceMode("GUARDIAN", 2);
        scr_QueueConversation("!GUARDIAN_NOWAY", self, 2);
        break;
    case 2: {
        frs_SetGuardFaceMode("GUARDIAN", 1);
        static constexpr i32 kBack[3] = { 149504, 2048, 87040 };
        After(self, 3, cam_WalkObject(HERO, kBack, 160) + 100);
        break;
    }
    case 3:
        cam_MoveToHero(40, 40);
        After(self, 4, 1400);
        break;
    default: cam_EndCutScene(); break;
    }
}

static constexpr i32 kSilkPoint[3] = { 82944, 2048, 46080 };

// Shows the silk, comments on it and returns. The walk-in handler does the work of step 0 itself
// and enters at step 1, so a change to the opening shot belongs in both places.
void frs_SilkHintSequence(int step)
{
    StepRoutine self = frs_SilkHintSequence;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Camera(kSilkPoint, 225, 55);
        After(self, 1, 1800);
        break;
    case 1: scr_QueueConversation("HERE_IS_SILK", self, 2); break;
    case 2:
        cam_MoveToHero(55, 55);
        After(self, 3, 1800);
        break;
    default: cam_EndCutScene(); break;
    }
}

// Trades the willow for the bow. The items change hands in steps 2 and 3, as the matching lines
// are queued, and not at the end; the face mode alternates between 2 for the ent's lines and 1
// otherwise.
void frs_EntBowSequence(int step)
{
    StepRoutine self = frs_EntBowSequence;
    switch (step) {
    case 0: {
        cam_BeginCutScene();
        static constexpr i32 kEnt[3] = { 119808, 2048, 132096 };
        Camera(kEnt, 270, 40);
        cam_TurnObject(HERO, 90);
        After(self, 1, 2500);
        break;
    }
    case 1:
        frs_SetGuardFaceMode("ENT", 2);
        scr_QueueConversation("!ASGUARDIAN_MAKEBOW", self, 2);
        break;
    case 2:
        frs_SetGuardFaceMode("ENT", 1);
        scr_QueueConversation("ASODRICK_GIVESBRANCH", self, 3);
        inv_RemoveItem("Q_WILLOW", 1);
        break;
    case 3:
        frs_SetGuardFaceMode("ENT", 2);
        scr_QueueConversation("!ASGUARDIAN_GIVEBOW", self, 4);
        inv_AddItem("WP_BOW_BROAD", 1);
        inv_AddItem("WP_AMMO_BROAD", 10);
        break;
    case 4:
        frs_SetGuardFaceMode("ENT", 1);
        cam_MoveToHero(40, 40);
        After(self, 5, 2500);
        break;
    default: cam_EndCutScene(); break;
    }
}

// Runs once a frame on a timer of 0 ms, driven by gForestGrowProgress and not by the step. Up to
// 4096 a glow swells around the hero, from 4097 to 8192 he shrinks inside it, and beyond that the
// routine waits 600 ms and travels.
void frs_ShrinkSequence(int step)
{
    GameObject* hero = gHeroObject;
    i32& progress = gForestGrowProgress;
    // The travel step must be tested first: it gives the play mode back, while the code below
    // would switch it off again.
    if (step == SHRINK_TRAVEL) {
        gGameMode = (gGameMode & ~mode_SEQUENCE) | mode_PLAY;
        scr_TravelTo(4, sShrinkMap, sShrinkEntry, 180, 0);
        return;
    }
    if (step == 0) {
        progress = 0;
        // The shrinking half interpolates from this size, because hero->scale itself is
        // overwritten in each pass. Without a hero 256 stands in.
        gForestRememberedScale = hero ? hero->scale[0] : 256;
    }
    gGameMode = (gGameMode & ~mode_PLAY) | mode_SEQUENCE;
    // The mode stays on the sequence during the last 600 ms, so play does not resume between the
    // end of the shrinking and the journey.
    if (progress > 8192) {
        frs_StopLoop(&sShrinkLoop);
        After(frs_ShrinkSequence, SHRINK_TRAVEL, 600);
        return;
    }
    const u32 scale = hero ? hero->scale[0] : 256;
    const i32 middle[3] = { hero ? hero->pos[0] : 0, hero ? hero->pos[1] + i32(scale) * 8 : 0,
                            hero ? hero->pos[2] : 0 };
    if (progress <= 4096) {
        if (hero) scrfx_DrawGlowAt(middle, scale * u32(progress) / 4096, 90, 70, 120, 9, 7);
        if (progress == 0 && hero) frs_PlayAt("SPARKLE", 4096, hero->pos, &sShrinkLoop);
        progress += frm_Scale(100);
        if (progress >= 4096) {
            frs_StopLoop(&sShrinkLoop);
            if (hero) frs_PlayAt("SHRINK", 4096, hero->pos, &sShrinkLoop);
            // 4097 is the first value that fails the test for the glow half. Setting it exactly
            // makes the next pass start the shrinking from its beginning, however far the last
            // frame overshot.
            progress = 4097;
        }
    } else {
        if (hero) {
            scrfx_DrawGlowAt(middle, scale * u32(8192 - progress) / 8192, mth_RandBelow(128), 70, 120, 9, 7);
            // Goes in a straight line from the remembered scale to 96. From 256, progress 6144
            // gives 160 * 2048 / 4096 + 96 = 176, and 8192 gives 96. A hero who was already below
            // 96 is held at 96 by the next line.
            const i32 size = (i32(gForestRememberedScale) - SHRUNK_SCALE) * (8192 - progress) / 4096 + SHRUNK_SCALE;
            hero->scale[0] = hero->scale[1] = u16(size < SHRUNK_SCALE ? SHRUNK_SCALE : size);
            // The step counts passes, so bit 1 lets the stars out in two passes and holds them
            // back in the next two.
            if (step & 2) frs_EmitDustStars(hero, 3);
        }
        progress += frm_Scale(100);
        // The last increase usually jumps past 8192, where the formula above is no longer run, so
        // the final size is set outright.
        if (progress > 8192 && hero) hero->scale[0] = hero->scale[1] = SHRUNK_SCALE;
    }
    tim_Add(frs_ShrinkSequence, 0, step + 1);
}

// Steps 0 and 1 are the talk at the harp, 10 to 13 bring the fairies and place the hero, 14 to 17
// send the sparkle and show its effect, and the default step ends the scene and tidies the quest
// log.
void frs_HarpSequence(int step)
{
    StepRoutine self = frs_HarpSequence;
    static constexpr i32 kFrom[3][3] = { { 98304, 4096, 69632 }, { 106496, 4096, 65536 }, { 102400, 4096, 69632 } };
    static constexpr i32 kPlace[3][3] = { { 118784, 4096, 94208 }, { 114688, 4096, 92160 }, { 121856, 4096, 94208 } };
    static const char* const kFairies[3] = { "HARPFAIRY1", "HARPFAIRY2", "HARPFAIRY3" };
    static constexpr i32 kHarp[3] = { 131072, 8192, 81920 };
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_TurnObject(HERO, 315);
        After(self, 1, 1000);
        break;
    case 1: scr_QueueConversation("ASODRICK_HARPFIXED", self, 10); break;
    case 10: {
        // Each fairy is shown, put at its starting point and only then sent off, so the walk
        // begins from kFrom and not from wherever the object stood before.
        for (int i = 0; i < 3; i++) {
            scr_ShowObjects(kFairies[i]);
            cam_PlaceObject(kFairies[i], kFrom[i]);
            cam_WalkObjectNoStop(kFairies[i], kPlace[i], 140);
        }
        static constexpr i32 kView[3] = { 116736, 2048, 90112 };
        Camera(kView, 90, 45);
        cam_TurnObject("JAKHUL", 270);
        After(self, 11, cam_WalkObject(HERO, kView, 140) + 100);
        break;
    }
    case 11:
        cam_TurnObject(HERO, 135);
        After(self, 12, 2000);
        break;
    case 12:
        cam_TurnObject(HERO, 0);
        After(self, 13, 1500);
        break;
    case 13:
        cam_TurnObject(HERO, 135);
        Say("ASHARP_FAIRY1");
        Say("ASHARP_FAIRY2");
        scr_QueueConversation("ASHARP_FAIRY3", self, 14);
        break;
    case 14: {
        ForestHarpSparkle& h = gForestHarp;
        const i32 start[3] = { 122880, 8192, 94208 };
        // Shifts each coordinate by -1023 to 1024, so the sparkle leaves from a slightly different
        // point each time.
        for (int k = 0; k < 3; k++) h.start[k] = start[k] + mth_RandBelow(2048) - 1023;
        // Steps 14 to 17 never move the sparkle: phase and progress are the signal that starts it,
        // and h.loop keeps the channel of its sound.
        h.phase = 1;
        h.progress = 0;
        frs_PlayAt("HARP", 4096, h.start, nullptr);
        frs_PlayAt("SPARKLE", 4096, h.start, &h.loop);
        After(self, 15, 600);
        break;
    }
    case 15:
        cam_MoveTo(kHarp, 260, 80, 80);
        After(self, 16, 4900);
        break;
    case 16:
        npc_PlaySpecialAnim("JAKHUL", -2);
        frs_PlayAt("FALL", 4096, kHarp, nullptr);
        After(self, 17, 1500);
        break;
    case 17:
        cam_MoveToHero(45, 45);
        frs_GiveQuestReward(7);
        After(self, 18, 2400);
        break;
    default: {
        cam_EndCutScene();
        static const char* const kDone[] = { "QUESTLOG_FINDBASKET",  "QUESTLOG_GOMEADOW", "QUESTLOG_FINDBUCKET",
                                             "QUESTLOG_FINDBUCKETF", "QUESTLOG_FINDHERB", "QUESTLOG_FINDSEALS",
                                             "QUESTLOG_FINDTOOLS",   "QUESTLOG_FREEGWEN", "QUESTLOG_REAGENTS",
                                             "QUESTLOG_TUNEHARP",    "QUESTLOG_WINRACE" };
        // Mending the harp closes these quests whether or not each was still open, so the list may
        // name entries that are not in the log.
        for (const char* q : kDone) quest_Remove(q);
        break;
    }
    }
}

// --- the trumpets of the inn ------------------------------------------------------------------------

static constexpr i32 kTrumpets[TRUMPETS][3] = { { 102809, 2867, 137625 },
                                                { 95846, 2867, 131481 },
                                                { 101990, 2867, 124518 } };
static constexpr u8 kTrumpetColours[TRUMPETS][3] = { { 32, 255, 32 }, { 32, 32, 255 }, { 255, 32, 32 } };
static constexpr int kTrumpetPitches[TRUMPETS] = { 3072, 4096, 5120 };
// Trumpet indices counted from 0: the right song is the first trumpet, the third twice, then the
// first again.
static constexpr u8 kMelody[MELODY_NOTES] = { 0, 2, 2, 0 };

// Scatters up to ten blobs in a cone that opens upwards from the given point, and stops early when
// no more particles can be had.
static void Blobs(const i32 at[3])
{
    Sprite* blob = anm_FindSprite("PARTICLE_BLOB");
    for (int i = 0; i < 10; i++) {
        Particle* p = prt_Create(1);
        if (!p) return;
        // One random factor scales both height and spread, which gives the cone: r = 2048 puts a
        // blob 2560 up and at most 1280 to each side, r near 4096 nearly 5120 up and 2560 to the
        // side.
        const i32 r = mth_RandBelow(4096);
        p->pos[0] = at[0] + (mth_RandBelow(5121) - 2560) * r / 4096;
        p->pos[1] = at[1] + 5120 * r / 4096;
        p->pos[2] = at[2] + (mth_RandBelow(5121) - 2560) * r / 4096;
        p->life = i16(9000 + (mth_Rand() & 2047));
        p->fadeSpeed = i16(440 + (mth_Rand() & 511));
        p->vx = i16(mth_RandBelow(103) - 51);
        p->vy = i16(-10 - (mth_Rand() & 63));
        p->vz = i16(mth_RandBelow(103) - 51);
        p->colour[0] = 160, p->colour[1] = 160, p->colour[2] = 80;
        p->sprite = blob;
    }
}

// Makes one ripple and puts itself on a timer until sixteen are done. The timer's step argument
// carries the trumpet number, hence the range check on entry.
void frs_TrumpetRipple(int n)
{
    if (n < 0 || n >= TRUMPETS) return;
    u8& count = sTrumpetRipples[n];
    // The height climbs by 409 for eight ripples, from 0 to 2863, then starts again, so a run of
    // sixteen rises twice.
    const i32 at[3] = { kTrumpets[n][0], kTrumpets[n][1] + 409 * (count & 7), kTrumpets[n][2] };
    if (Decal* d = dcl_Create(at, anm_FindSprite("FX_WATER_RIPPLE"), u16(mth_Rand() & 4095), 16, 16, 32)) {
        d->life = 1000;
        for (int k = 0; k < 3; k++) d->colour[k] = kTrumpetColours[n][k];
    }
    if (count == 0) Blobs(at);
    // After the sixteenth ripple the count wraps to 0, which both ends the timer chain and readies
    // the next run with its burst of blobs.
    count = u8((count + 1) % RIPPLES);
    if (count != 0) tim_Add(frs_TrumpetRipple, 1, n);
}

// The horn sounds at any time, but notes are recorded only while amberMet is 1 and the melody is
// unsolved. The fourth note decides: a match sets the solved flag, anything else empties the
// record.
static void Trumpet(int n)
{
    frs_TrumpetRipple(n);
    if (gHeroObject) frs_PlayAt("HORN", kTrumpetPitches[n], gHeroObject->pos, nullptr);
    ForestState& s = gForestState;
    if ((s.flags & frf_MELODY_SOLVED) || s.amberMet != 1) return;
    u8& index = gForestMelodyNotes;
    // The count is kept outside this file's statics, so a value of 4 or more is brought back to 0
    // before it indexes the four-byte array.
    if (index >= MELODY_NOTES) index = 0;
    sMelody[index] = u8(n);
    if (index < MELODY_NOTES - 1) {
        index++;
        return;
    }
    // Nothing is judged before four notes are in. Blowing 0, 1, 2, 0 fails only at the end, and
    // its last 0 does not count as the start of the next try.
    if (std::memcmp(sMelody, kMelody, MELODY_NOTES) != 0) {
        index = 0;
        Say("!AMBER_WRONGSONG");
        return;
    }
    index = MELODY_NOTES;
    s.flags |= frf_MELODY_SOLVED;
    Say("AMBER_YOUGENIUS");
}

// The unused argument gives it the shape of a step routine, so that TargetSwitch can hand it to
// scr_ViewAction as the callback.
void frs_ApplyTargetPatch(int) { lev_ApplyCellPatch("TARGET"); }

// --- walk-in zones ------------------------------------------------------------------------------

static void Guardian()
{
    ForestState& s = gForestState;
    if (inv_GetCount("Q_TICKET") > 0) {
        Say("GUARDIAN_QHHASPASS");
        frs_SetGuardFaceMode("GUARDIAN", 1);
        inv_RemoveItem("Q_TICKET", 1);
        frs_RaiseGuardianArm("GUARDIANARM");
        trg_MarkZoneDone("W_GUARDIAN");
        s.guardianPasses = 1;
        return;
    }
    // Same opening as step 0 of frs_GuardianSequence, which is then entered at step 1. The zone is
    // not marked done on this path, so the hero can come back with a ticket.
    cam_BeginCutScene();
    Camera(kGuardianView, 280, 40);
    After(frs_GuardianSequence, 1, 1000);
}

// Looks through the objects called RAFT2 for one that behaves as a raft. The behaviour is tested
// first because frs_Raft reads data that only rafts keep.
static void SendRiverRaft(int marker)
{
    for (GameObject* o = obj_FindByName("RAFT2", 0); o; o = obj_FindByName("RAFT2", 1))
        if (o->behave == frs_UpdateRaft || o->behave == frs_UpdateRaft2) {
            // Only a raft whose progress is -1 is sent. In any other case the call ends here
            // without trying another object.
            if (frs_Raft(o)->progress == -1) frs_MoveRaft("RAFT2", gForestRiverMarkers[marker], 0);
            return;
        }
}

void frs_HandleWalkIn(const char* zone)
{
    if (!zone) return;
    ForestState& s = gForestState;
    switch (gMapNumber) {
    case 3:
        if (Is(zone, "BDX_BOMBGROUND3")) ShowHeart("HEART A", &s.bombGround[2]);
        break;
    case 4:
        if (Is(zone, "BDX_BOMBGROUND2")) ShowHeart("HEART B", &s.bombGround[1]);
        if (Is(zone, "W_GUARDIAN")) Guardian();
        break;
    case 6:
        if (Is(zone, "W_BRIDGETROLL")) frs_BridgeQuakeSequence(0);
        if (Is(zone, "BDX_BOMBGROUND1")) ShowHeart("HEART C", &s.bombGround[0]);
        if (Is(zone, "W_MANTISCOUNT") && !(s.flags & frf_MANTIS_SCENE)) {
            cam_BeginCutScene();
            Camera(kSilkPoint, 225, 55);
            After(frs_SilkHintSequence, 1, 1800);
            // Keeps the silk hint to one showing, since the test above needs this flag clear.
            s.flags |= frf_MANTIS_SCENE;
        }
        if (Is(zone, "WD_TRAP")) Trap("W_FTRAP");
        break;
    case 5:
        if (Is(zone, "BD_KOBOLDDOOR")) {
            obj_OpenByName("KDOOR1");
            obj_OpenByName("KDOOR2");
            s.koboldDoorOpen = 1;
            // With both doors open, the action zone that only says how to open them has served its
            // purpose.
            trg_MarkZoneDone("E_KOBOLDDOOR");
        }
        if (Is(zone, "WD_KOBOLDCHEF")) {
            frs_RagaSequence(0);
            s.flags |= frf_RAGA_GONE;
        }
        break;
    case 28:
        if (Is(zone, "W_SAVEHINT")) {
            // Saving is switched on before the question is asked; frs_SaveHintAnswer then sets the
            // permission that fits the answer.
            app_SetSaveAllowed(1);
            scr_QueueConversation("SAVE_HINT", frs_SaveHintAnswer, -1);   // a question: yes 1, no -1
            s.saveHintSeen = 1;
        }
        if (Is(zone, "W_QUACK1")) frs_SetQuackZone(1);
        if (Is(zone, "W_QUACK2")) frs_SetQuackZone(2);
        break;
    case 29:
        if (Is(zone, "W_RAFT1")) SendRiverRaft(0);
        if (Is(zone, "W_RAFT2")) SendRiverRaft(1);
        if (Is(zone, "W_ENT") && inv_GetCount("Q_WILLOW") > 0) {
            trg_MarkZoneDone("W_ENT");
            frs_EntBowSequence(0);
        }
        if (Is(zone, "WD_TRAP")) Trap("W_FSPIKETRAP");
        break;
    case 1:
        // No zone name is tested here: the first zone of any name on this map empties the log, and
        // the byte prevents a second time.
        if (s.questLogEmptied1 == 0) {
            quest_Clear();
            s.questLogEmptied1 = 1;
            // The clearing also took the bucket quest, so it is put back when irwenBucket shows it
            // as running.
            if (s.irwenBucket == 1) quest_Add("QUESTLOG_FINDBUCKET");
        }
        break;
    case 26:
        if (s.questLogEmptied26 == 0) {
            quest_Clear();
            s.questLogEmptied26 = 1;
        }
        break;
    case 27:
        // The target flag splits this map's two zones: before the hit one of them asks for a
        // respawn, after it the other requests route 4.
        if (Is(zone, "W_RESPAWNPOINT") && !(s.flags & frf_TARGET_HIT)) s.lakeRespawn = 1;
        if (Is(zone, "W_TRIGGERON") && (s.flags & frf_TARGET_HIT)) s.routeRequest = 4;
        break;
    default: break;
    }
}

// --- action zones -----------------------------------------------------------------------------------

static void Shrink(int map)
{
    // Only possession is checked; the potion is not taken from the inventory here.
    if (inv_GetCount("Q_SHRINKPOTION") > 0)
        ShrinkInto(map);
    else
        Say("ODRICK_NEEDSSHRINKER");
}

// Two places share this code, with i choosing which flag is its own and which is the other's. A
// filled place only comments; otherwise a basket is used up, and the line spoken depends on
// whether the other place is already filled.
static void Basket(int i)
{
    ForestState& s = gForestState;
    const u32 mine = i ? frf_BASKET2 : frf_BASKET1, other = i ? frf_BASKET1 : frf_BASKET2;
    if (s.flags & mine) {
        Say("ODRICK_BEEBASKET");
    } else if (inv_GetCount("Q_BEEBASKET") <= 0) {
        Say("ODRICK_NEEDBEEBASKET");
    } else {
        inv_RemoveItem("Q_BEEBASKET", 1);
        scr_ShowObjects(i ? "BASKET2" : "BASKET1");
        s.flags |= mine;
        Say(s.flags & other ? "ODRICK_ALLBEEBASKETS" : "ODRICK_MISSINGBEEBASKET");
    }
}

static void Harp()
{
    ForestState& s = gForestState;
    if (s.flags & frf_HARP_STRINGS) {
        Say("ODRICK_HARPDONE");
    } else if (inv_GetCount("Q_STRINGS") > 0) {
        scr_ShowObjects("STRINGS");
        frs_HarpSequence(0);
        s.flags |= frf_HARP_STRINGS;
        // The harp scene sends the hero around this same map, so the troll's walk-in zone is
        // retired and cannot start the quake sequence any more.
        trg_MarkZoneDone("W_BRIDGETROLL");
        inv_RemoveItem("Q_STRINGS", 1);
        s.aruna = 3;
    } else {
        Say("QH_NEEDSSTRINGS");
    }
}

static void Switch(const char* zone, const char* objects, i8 route)
{
    gForestState.routeRequest = route;
    trg_MarkZoneDone(zone);
    obj_ToggleAllByName(objects);
}

static void TargetSwitch()
{
    Switch("E_S4", "S4", 3);
    i32 at[1][3] = {};
    // The literal's own terminator follows the written one, so two zero bytes stand after the
    // name. The array starts zeroed, so at[0] has a defined value before the call.
    obj_GetMarkerPositions(at, "W22\0");
    scr_ViewAction(at[0], 40, 270, 2000, frs_ApplyTargetPatch, 0);
    gForestState.flags |= frf_TARGET_LOWERED;
}

void frs_HandleAction(const char* name)
{
    if (!name) return;
    ForestState& s = gForestState;
    switch (gMapNumber) {
    case 24:
        if (Is(name, "E_VILLAGE")) Shrink(1);
        if (Is(name, "E_BASKET1")) Basket(0);
        if (Is(name, "E_BASKET2")) Basket(1);
        if (Is(name, "E_BASKET3")) Say("ODRICK_INFOBEEBASKET");
        break;
    case 25:
        if (Is(name, "E_VILLAGE")) Shrink(9);
        break;
    case 6:
        if (Is(name, "E_MANTIS")) {
            inv_AddItem("Q_MANTISSILK", 1);
            trg_MarkZoneDone("E_MANTIS");
            s.flags |= frf_SILK_TAKEN;
            Say("ODRICK_GOTSILK");
        }
        if (Is(name, "E_HARP")) Harp();
        break;
    case 5:
        if (Is(name, "E_KOBOLDDOOR")) Say("ODRICK_OPENFORTDOOR");
        break;
    case 9:
        if (Is(name, "E_OUTSIDE")) Leave(25, 2, 0);
        break;
    case 11:
        if (Is(name, "E_OUTSIDE2")) Leave(29, 2, 0);
        // Runs for any action on this map, not just for the exit, because no name is tested.
        if (s.horpach >= 5) scr_HideObjects("MERIVEN");
        break;
    case 1:
        if (Is(name, "E_OUTSIDE")) Leave(24, 2, 270);
        break;
    case 2:
        if (Is(name, "E_OUTSIDE")) Leave(29, 1, 135);
        if (Is(name, "E_NOBELL")) Say("ODRICK_NOBELL");
        break;
    case 29:
        // These two entrances shrink the hero without asking for the potion, unlike the villages
        // on maps 24 and 25.
        if (Is(name, "E_TOWN")) ShrinkInto(2);
        if (Is(name, "E_SUMMER")) ShrinkInto(11);
        if (Is(name, "E_ENT")) {
            // Refills only below five arrows: four become nine, while a hero with five gets none.
            if (inv_GetCount("WP_AMMO_BROAD") < 5) {
                Say("ASGUARDIAN_MOREARROWS");
                inv_AddItem("WP_AMMO_BROAD", 5);
            } else {
                Say("ASGUARDIAN_ENOUGHARROWS");
            }
        }
        break;
    case 7:
        if (Is(name, "ET_BOOK_HORPACH02")) s.flags |= frf_BOOK2;
        if (Is(name, "ET_BOOK_HORPACH03")) s.flags |= frf_BOOK3;
        // Is compares whole strings, so the trailing space belongs to the name and has to stay.
        if (Is(name, "E_ZAUBERMASCHINE ")) {
            if (s.horpach == 7) {
                Say("ODRICK_COGWHEELINSIDE");
            } else {
                Say("!ODRICK_STRANGEMACHINE");
                if (inv_GetCount("Q_ZAHNRAD") > 0) Say("QH_NOTYET");
            }
        }
        if (Is(name, "EDS_Q_ZAHNRAD#C_LEER") && inv_GetCount("Q_ZAHNRAD") <= 0 && s.horpach < 7)
            Say("!ODRICK_COGWHEEL");
        break;
    case 8:
        if (Is(name, "E_TROETE1")) Trumpet(0);
        if (Is(name, "E_TROETE2")) Trumpet(1);
        if (Is(name, "E_TROETE3")) Trumpet(2);
        break;
    case 27:
        if (Is(name, "E_S1")) Switch("E_S1", "S1", 1);
        if (Is(name, "E_S2")) Switch("E_S2", "S2", 2);
        if (Is(name, "E_S3")) Switch("E_S3", "S3", 3);
        if (Is(name, "E_S4")) TargetSwitch();
        break;
    default: break;
    }
}
