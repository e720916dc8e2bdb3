// regions/steamtown/sequences.cpp — the story scenes of the town square (the workers' talk about the
// trapped miner, the explosion at the power plant with its quakes and falling rocks), of the graveyard
// and the crypt (the granny ghost) and of the mine (the injured miner led out past the hero).
#include <cstring>
#include <initializer_list>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "render/anim.h"
#include "ui/items.h"
#include "ui/mapscreen.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Runs story scenes as step machines: a routine is called with a step number, carries out that
// step at once and books its own next call, either after a time or at the end of a conversation.
// Nothing waits inside a step, so whatever must outlast it, such as a playing sound, is held in
// statics or game state. A step that books nothing ends its branch, and two bookings in one step
// run side by side. A scene opens with cam_BeginCutScene, and its last step must reach
// cam_EndCutScene. The plane geometry at the end decides whether the hero blocks the miner's walk.
static const char* const HERO = nullptr;
// Passed as the partner in some talks where others pass a null pointer, so the two are distinct
// arguments and not interchangeable.
static const char* const NO_PARTNER = "NONE";

static SteamTownState& State() { return gSteamTownState; }

// Negative times are raised to 0, so a caller may subtract a lead from a walk time. A walk of 60
// ms less 100 gives -40 and is booked as 0.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
// The given step is the continuation of the scene: it is handed over with the conversation, so no
// timer has to guess how long the speech lasts.
static void Say(const char* key, StepRoutine routine, int step) { scr_QueueConversation(key, routine, step); }
// The result is used as the walk's duration in milliseconds. Steps that pass it to After go on at
// arrival; steps that ignore it let the figure walk while the scene runs on.
static int Walk(const char* name, const i32 to[3], int speed) { return cam_WalkObject(name, to, speed); }
// Gives the same frame count for both of cam_MoveTo's last arguments; a shot that needs two
// different counts calls cam_MoveTo directly.
static void Camera(const i32 at[3], int yawDeg, int frames) { cam_MoveTo(at, yawDeg, frames, frames); }
// The mark outlives the step, so the step that follows the hero's line has to call cam_ClearMarks.
// A new hero line needs the same pair.
static void HeroSpeaks() { cam_MarkObject(HERO); }

// A sound of the bank without a position into a kept handle; the handle is given to the sound
// system, which clears it when the sound ends, so a later stop never reaches a channel that plays
// another sound by then.
static void PlayKept(const char* name, int pitch, int volume, u32 flags, SoundChannel** kept)
{
    *kept = snd_PlaySound(snd_FindSound(name), i16(pitch), volume, -1, flags, nullptr, kept);
}

// A null handle means nothing is playing, so a stop step may run after the sound has ended by
// itself. The handle is not cleared here; that is left to the sound system.
static void StopKept(SoundChannel** kept)
{
    if (*kept) snd_StopChannel(*kept);
}

// --- the workers' talk on the square ------------------------------------------------------------

static const char* const WORKER1 = "STEAMER_WORKER1";
static const char* const WORKER2 = "STEAMER_WORKER2";

// The bounds are inclusive. The strip in z, 83968 to 92160, has its middle at 88064, the z of the
// worker's walk to the inn, which leaves 4096 on either side of his line.
static bool HeroInWorkersWay()
{
    // Without a hero object the way counts as free, and the scene goes straight on to the worker's
    // walk.
    if (!gHeroObject) return false;
    const i32 x = gHeroObject->pos[0], z = gHeroObject->pos[2];
    return x >= 159744 && x <= 163840 && z >= 83968 && z <= 92160;
}

// Steps 0 to 4 are the talk, 10 to 13 the detour that moves the hero aside, and 20 to 22 the
// worker's walk to the inn. The detour joins the main path again at step 20.
void stm_RunWorkersTalk(int step)
{
    static const i32 kView[3] = { 176128, 0, 86016 };
    // Lies at x 157696, which is 2048 outside the lower x bound of the strip tested by
    // HeroInWorkersWay, so a hero who arrives here no longer blocks the worker.
    static const i32 kAside[3] = { 157696, 0, 83968 };
    static const i32 kPast[3] = { 151552, 0, 88064 }, kInn[3] = { 129024, 0, 88064 };
    const StepRoutine self = stm_RunWorkersTalk;
    // Stands before the switch, so it runs on every call of the routine and not just at step 0.
    quest_Add("QUESTLOG_FREEMINER");
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Camera(kView, 300, 50);
        After(self, 1, 2000);
        break;
    case 1:
        npc_BeginTalk(WORKER1, WORKER2);
        Say("STEAMER_WORKER1_AS1", self, 2);
        break;
    case 2:
        npc_EndTalk(WORKER1);
        npc_BeginTalk(WORKER2, WORKER1);
        Say("STEAMER_WORKER2_AS1", self, 3);
        break;
    case 3:
        npc_EndTalk(WORKER2);
        npc_BeginTalk(WORKER1, WORKER2);
        Say("STEAMER_WORKER1_AS2", self, 4);
        break;
    case 4:
        Camera(kView, 240, 30);
        npc_EndTalk(WORKER1);
        npc_BeginTalk(WORKER2, WORKER1);
        Say("STEAMER_WORKER2_AS2", self, 5);
        map_RevealArea("INN");
        break;
    // A direct call instead of a timer: the branch is chosen and its first step runs within this
    // same call.
    case 5: self(HeroInWorkersWay() ? 10 : 20); break;
    case 10:
    // Both steps give the same turn: 10 books 11, 11 books 12, each after 500 ms, so the hero has
    // a full second before he starts to walk.
    case 11:
        cam_TurnObject(HERO, 310);
        After(self, step + 1, 500);
        break;
    case 12: After(self, 13, Walk(HERO, kAside, 150)); break;
    case 13:
        cam_TurnObject(HERO, 90);
        After(self, 20, 500);
        break;
    case 20:
        npc_EndTalk(WORKER2);
        cam_ChaseObject(WORKER2);
        // The point on the way is passed without a stop, because step 21 sends him on along the
        // same z to the inn. An ordinary walk here would end at kPast first.
        After(self, 21, cam_WalkObjectNoStop(WORKER2, kPast, 180));
        break;
    case 21:
        cam_MoveToHero(70, 70);
        // Step 22 is timed by this walk, so the worker is hidden when he has reached the inn,
        // after the camera has been sent back to the hero.
        After(self, 22, Walk(WORKER2, kInn, 180));
        break;
    case 22:
        cam_ChaseObject(HERO);
        cam_MoveToHero(50, 50);
        scr_HideObjects(WORKER2);
        cam_EndCutScene();
        break;
    default: break;
    }
}


// --- the explosion at the power plant -----------------------------------------------------------

static const char* const SMITH = "ASSMITH1";
static const char* const WOMAN = "ASWOMAN1";
static const char* const COUNCILLOR = "ASCOUNCILLOR1";
// Outlives the step that starts the rumble, so that step 102 can stop it from a later timer call.
static SoundChannel* sQuake;

// The shake ends by its own frame count, but the rumble has no such limit here. Whoever starts a
// quake must also book step 102 to stop the sound.
static void Quake(int ampY, int ampXZ, int frames)
{
    cam_ShakeCutScene(ampY, ampXZ, frames);
    // A quake that starts while the last one still rumbles takes its place, so that no rumble is
    // left without a stop.
    StopKept(&sQuake);
    PlayKept("EARTHQUAKE", 2048, 64, 0, &sQuake);
}

// Steps 0 to 21 are the story line. Steps 100 to 102 are effects booked beside it; they book
// nothing themselves, so they can't push the story on. Numbers without a case, such as 11 and 13,
// fall to the default and would end the chain if booked.
void stm_RunExplosion(int step)
{
    static const i32 kView[3] = { 90112, 0, 149504 };
    static const i32 kHeroIn[3] = { 75776, 0, 147456 }, kHeroUp[3] = { 90112, 0, 151552 };
    static const i32 kHeroBack[3] = { 90112, 0, 155648 };
    static const i32 kMostik[3] = { 96256, 0, 143769 };
    static const i32 kSmithUp[3] = { 90112, 0, 148480 }, kSmithBack[3] = { 90112, 0, 149504 };
    static const i32 kWomanUp[3] = { 86016, 0, 151552 }, kWomanOn[3] = { 90112, 0, 148480 };
    static const i32 kCouncillorUp[3] = { 93184, 0, 149504 }, kCouncillorOff[3] = { 93184, 0, 172032 };
    static const i32 kAway[3] = { 90112, 0, 137216 };
    static const i32 kRock1[3] = { 96256, 10240, 159744 }, kRock2[3] = { 83968, 10240, 155648 };
    const StepRoutine self = stm_RunExplosion;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        // The zone is marked at the start of this scene, before its first wait, rather than at the
        // end as in the graveyard and crypt scenes.
        trg_MarkZoneDone("WD_EXPLOSION");
        Camera(kView, 270, 60);
        Walk(HERO, kHeroIn, 170);
        After(self, 1, 1600);
        break;
    case 1:
        for (const char* npc : { COUNCILLOR, WOMAN, SMITH }) scr_ShowObjects(npc);
        Walk("STEAMER_MOSTIK", kMostik, 80);
        After(self, 2, Walk(HERO, kHeroUp, 170));
        // Two branches start here. Step 2 comes with the hero's arrival and only turns him and
        // sends the woman off; step 3 comes with the smith's arrival and alone carries the story
        // on.
        After(self, 3, Walk(SMITH, kSmithUp, 130));
        break;
    case 2:
        cam_TurnObject(HERO, 0);
        Walk(WOMAN, kWomanUp, 140);
        break;
    case 3:
        npc_BeginTalk(SMITH, nullptr);
        Say("ASSMITH1_TALK1", self, 4);
        break;
    case 4:
        npc_EndTalk(SMITH);
        HeroSpeaks();
        Say("ODRICK_TALK1", self, 5);
        break;
    case 5:
        cam_ClearMarks();
        npc_BeginTalk(SMITH, nullptr);
        Walk(COUNCILLOR, kCouncillorUp, 140);
        Say("ASSMITH1_TALK2", self, 6);
        break;
    case 6:
        npc_EndTalk(SMITH);
        cam_TurnObject(SMITH, 120);
        cam_TurnObject(HERO, 50);
        npc_BeginTalk(COUNCILLOR, nullptr);
        Say("ASCOUNCILLOR1_1TALK", self, 7);
        break;
    case 7:
        Say("ASCOUNCILLOR1_2TALK", self, 8);
        snd_PlaySound(snd_FindSound("EXPLO01"), 4096, 32, -1, 0, nullptr, nullptr);
        // The first quake follows the bang after 900 ms and its rumble is stopped at 2200 ms, so
        // it lasts at most 1300 ms, while the councillor's line runs independently.
        After(self, 100, 900);
        After(self, 102, 2200);
        break;
    case 8:
        npc_EndTalk(COUNCILLOR);
        cam_TurnObject(HERO, 270);
        cam_TurnTo(220, 45);
        // The second, stronger quake starts 1200 ms into this step and is stopped at 6000 ms,
        // which gives up to 4800 ms of rumble under the woman's line.
        After(self, 101, 1200);
        After(self, 102, 6000);
        npc_BeginTalk(WOMAN, NO_PARTNER);
        Say("ASWOMAN1_1TALK", self, 9);
        break;
    case 9:
        npc_EndTalk(WOMAN);
        stm_SpawnCrumblingRock(kRock1);
        After(self, 10, 300);
        break;
    case 10:
        cam_TurnObject(HERO, 190);
        Walk(SMITH, kSmithBack, 160);
        cam_TurnTo(140, 60);
        After(self, 12, 400);
        break;
    case 12:
        Walk(HERO, kHeroBack, 200);
        cam_SetObjectYaw(COUNCILLOR, 220);
        cam_ChaseObject(HERO);
        After(self, 14, 100);
        break;
    case 14:
        scr_SetWalkFlag(COUNCILLOR, 0);
        After(self, 15, 1400);
        break;
    case 15:
        npc_BeginTalk(COUNCILLOR, NO_PARTNER);
        stm_SpawnCrumblingRock(kRock2);
        Say("ASCOUNCILLOR1_3TALK", self, 16);
        break;
    case 16:
        npc_EndTalk(COUNCILLOR);
        cam_TurnTo(90, 40);
        After(self, 17, 800);
        break;
    case 17:
        Walk(SMITH, kAway, 140);
        After(self, 18, 1300);
        break;
    case 18:
        // The first leg of the woman's way out. Step 19 gives her the second leg after a fixed
        // 1300 ms, not at her arrival, so a change of speed or of kWomanOn needs that wait checked
        // too.
        cam_WalkObjectNoStop(WOMAN, kWomanOn, 140);
        cam_TurnTo(0, 40);
        After(self, 19, 1300);
        break;
    case 19:
        Walk(WOMAN, kAway, 140);
        Walk(COUNCILLOR, kCouncillorOff, 140);
        After(self, 20, 3200);
        break;
    case 20:
        cam_MoveToHero(60, 60);
        // The three were shown in step 1 and are put away here, 3200 ms after the last walks
        // began. That time is fixed and doesn't follow the length of the walks.
        for (const char* npc : { SMITH, WOMAN, COUNCILLOR }) scr_HideObjects(npc);
        After(self, 21, 1500);
        break;
    case 21: cam_EndCutScene(); break;
    case 100: Quake(102, 102, 60); break;
    case 101: Quake(409, 204, 160); break;
    case 102: StopKept(&sQuake); break;
    default: break;
    }
}


// Returns null when no object can be made; the explosion scene ignores the result, so it then
// simply runs without the rock. From here on the rock is driven by stm_UpdateCrumblingRock through
// its behave pointer, and no scene step has to look after it.
GameObject* stm_SpawnCrumblingRock(const i32 point[3])
{
    GameObject* rock = obj_Create(okd_SPRITE);
    if (!rock) return nullptr;
    rock->colour[0] = rock->colour[1] = rock->colour[2] = 32;
    rock->flagsA |= 0x4006121;
    rock->behave = stm_UpdateCrumblingRock;
    rock->range = 0;
    const int set = anm_FindSet("ROCK");
    rock->visual.sprite.anim.set = i8(set);
    const int anim = anm_FindAnim(set, "ROCK");
    // A negative result from the search falls back to animation 0 of the set instead of being
    // stored as an index.
    rock->visual.sprite.anim.anim = i8(anim < 0 ? 0 : anim);
    rock->scale[0] = rock->scale[1] = 400;
    rock->speed = 204;
    rock->yaw = 0;
    rock->spin = 97;
    rock->gravity = 120;
    rock->fallSpeed = -1000;
    // Both positions start at the same point, so the first update sees no movement from a stale
    // previous position.
    for (int k = 0; k < 3; k++) rock->pos[k] = rock->prevPos[k] = point[k];
    rock->parent = nullptr;
    return rock;
}

// A trail of dark smoke until the first hit, where the rock crumbles.
void stm_UpdateCrumblingRock(GameObject* rock)
{
    // A puff is asked for on every update. If none can be made, that piece of the trail is left
    // out and the rock goes on as before.
    if (GameObject* puff = obj_CreateSmokePuff(rock->pos, 264, 164)) {
        puff->flagsA |= ofa_CUTSCENE;
        puff->blend = 2;
        puff->colour[0] = puff->colour[1] = puff->colour[2] = 64;
    }
    // Until the blocked flag is set the update ends here, so the sound and the removal come with
    // the first hit.
    if (!(rock->flagsA & ofa_BLOCKED)) return;
    // The rock is only flagged for removal, not deleted in its own update.
    rock->flagsA |= ofa_REMOVED;
    snd_PlaySound(snd_FindSound("CRUMBLE"), 2048, 32, -1, 0, nullptr, nullptr);
}

// --- the granny ghost ---------------------------------------------------------------------------

static const char* const GHOST = "STEAMER_GHOST";
// Carries the door sound from step 16, where it starts, to step 17, where it is stopped.
static SoundChannel* sCryptDoor;

static void Fade(int stepMs, int level) { npc_FadeColour(GHOST, stepMs, level, nullptr); }

// Holds two separate scenes: 0 to 20 in the graveyard and 50 to 56 in the crypt. Step 20 books
// nothing, so the crypt scene has to be started from outside with step 50. The first scene adds
// the crypt quest that the second one completes.
void stm_RunGrannyGhost(int step)
{
    static const i32 kGrave[3] = { 49152, 2048, 61440 };
    static const i32 kHeroView[3] = { 53248, 2048, 61849 };
    static const i32 kCryptView[3] = { 43008, -2048, 61440 }, kEntrance[3] = { 43008, 2048, 61440 };
    static const i32 kLeave[3] = { 38912, 2048, 61440 };
    static const i32 kHall[3] = { 87040, 0, 27648 }, kHeroHall[3] = { 87040, 0, 31744 };
    const StepRoutine self = stm_RunGrannyGhost;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        // Set for the length of the graveyard scene and taken back in step 20, together with the
        // stop of the grave sound's channel.
        gSteamGraveSound = 1;
        cam_TurnObject(HERO, 225);
        Walk(GHOST, kGrave, 60);
        After(self, 1, 800);
        break;
    case 1:
        Camera(kHeroView, 25, 30);
        Walk(HERO, kHeroView, 1);
        After(self, 2, 1200);
        break;
    case 2:
        cam_TurnObject(HERO, 270);
        HeroSpeaks();
        Say("ASCEMETERY_QH1", self, 3);
        break;
    case 3:
        cam_TurnObject(GHOST, 92);
        cam_ClearMarks();
        After(self, 4, 400);
        break;
    case 4:
        // The ghost is halted before she speaks and is sent towards the same grave point again in
        // step 5; step 8 halts her in the same way.
        cam_StopObject(GHOST);
        Fade(100, 10);
        Say("ASCEMETERY_GRANNY1", self, 5);
        break;
    case 5:
        Fade(100, 0);
        Walk(GHOST, kGrave, 60);
        After(self, 6, 400);
        break;
    case 6:
        Say("ASCEMETERY_QH2", self, 7);
        HeroSpeaks();
        break;
    case 7:
        Camera(kCryptView, 80, 50);
        cam_ClearMarks();
        Fade(50, 96);
        snd_PlaySound(snd_FindSound("GRANNY_APPEAR"), 4096, -1, -1, 0, nullptr, nullptr);
        After(self, 8, 800);
        break;
    case 8:
        cam_StopObject(GHOST);
        Say("ASCEMETERY_GRANNY2", self, 9);
        break;
    case 9:
        Walk(GHOST, kGrave, 60);
        After(self, 10, 600);
        break;
    case 10:
        Say("ASCEMETERY_QH3", self, 11);
        HeroSpeaks();
        break;
    case 11:
        cam_ClearMarks();
        After(self, 12, 400);
        break;
    case 12: Say("!ASCEMETERY_GRANNY3", self, 13); break;
    case 13:
        Say("ASCEMETERY_QH4", self, 14);
        HeroSpeaks();
        break;
    case 14:
        Say("ASCEMETERY_GRANNY4", self, 15);
        cam_ClearMarks();
        break;
    case 15:
        Camera(kEntrance, 45, 30);
        // The extra 200 ms leave a short pause between her arrival and the opening of the door.
        After(self, 16, Walk(GHOST, kEntrance, 60) + 200);
        break;
    case 16:
        obj_OpenByName("CRYPT ENTRANCE DOOR");
        PlayKept("CRYPTA", 4096, -1, sndf_AT_LISTENER, &sCryptDoor);
        cam_TurnObject(GHOST, 92);
        After(self, 17, 2400);
        break;
    case 17:
        Say("!SPELL_FIREBALL", self, 18);
        // The item is given as the message is queued, not after it, so it doesn't depend on step
        // 18 being reached.
        inv_AddItem("SP_FIREBALL", 1);
        StopKept(&sCryptDoor);
        break;
    case 18: Say("ASCEMETERY_GRANNY5", self, 19); break;
    case 19:
        cam_MoveToHero(40, 40);
        // The walk time decides when the scene ends: step 20 hides the ghost once she has reached
        // kLeave, and the mode change and fade below take place during the walk.
        After(self, 20, Walk(GHOST, kLeave, 60));
        npc_SetMode(GHOST, 2);
        Fade(50, 0);
        break;
    case 20:
        cam_EndCutScene();
        StopKept(&gSteamGraveChannel);
        gSteamGraveSound = 0;
        trg_MarkZoneDone("W_SPOOKY");
        scr_HideObjects(GHOST);
        quest_Add("QUESTLOG_CRYPT");
        quest_AddDone("QUESTLOG_GRANNY");
        break;
    case 50:
        cam_BeginCutScene();
        Camera(kHall, 95, 60);
        Walk(GHOST, kHall, 60);
        Fade(50, 63);
        // The hero's walk sets the pace here; the ghost's own walk time is ignored.
        After(self, 51, Walk(HERO, kHeroHall, 120) + 200);
        break;
    case 51:
        cam_TurnObject(GHOST, 180);
        Say("ASCRYPTA_GRANNY1", self, 52);
        break;
    case 52:
        Say("ASCRYPTA_QH1", self, 53);
        HeroSpeaks();
        break;
    case 53:
        Fade(100, 0);
        cam_ClearMarks();
        Say("ASCRYPTA_GRANNY2", self, 54);
        break;
    case 54: After(self, 55, 1200); break;
    case 55:
        cam_MoveToHero(40, 40);
        After(self, 56, 1500);
        break;
    case 56:
        cam_EndCutScene();
        hero_AddExperience(-1200, 0);
        quest_AddDone("QUESTLOG_CRYPT");
        scr_HideObjects(GHOST);
        trg_MarkZoneDone("W_SPOOKY2");
        break;
    default: break;
    }
}



// --- the injured miner --------------------------------------------------------------------------

static const char* const MINER = "STEAMER_INJURED";
// Used by both the way test and the walk in step 85, so the line that is tested is the one the
// miner takes.
static const i32 kMinerGoal[3] = { 68608, 0, 89088 };
// Measured to each side of the miner's line, so the tested strip is 2048 wide.
constexpr i32 WAY_HALF_WIDTH = 1024;
constexpr u32 HERO_KEEPS_TERRAIN = ofa_TERRAIN;

// The hero stands within the half width of the miner's line to his goal, between the two.
static bool HeroInMinersWay()
{
    // If the miner or the hero is missing the way counts as free, and step 85 goes on to the
    // miner's walk.
    GameObject* miner = obj_FindByName(MINER, 0);
    if (!miner || !gHeroObject) return false;
    const i32 ix = miner->pos[0], iz = miner->pos[2], tx = kMinerGoal[0], tz = kMinerGoal[2];
    const i32 hx = gHeroObject->pos[0], hz = gHeroObject->pos[2];
    // The two points lie on either side of the miner, square to his line. With the miner at z
    // 89088 and the goal at the same z, they are at z 90112 and 88064, so a hero at z 89500 is
    // inside the width.
    const SteamPlanePoint s1 = stm_OffsetSideways(WAY_HALF_WIDTH, 1, ix, iz, tx, tz);
    const SteamPlanePoint s0 = stm_OffsetSideways(WAY_HALF_WIDTH, 0, ix, iz, tx, tz);
    // The first test limits the distance across the line, the second the position along it. Either
    // alone would accept an endless strip; together they give a rectangle.
    return stm_IsWithinSpan(hx, hz, s1.x, s1.z, s0.x, s0.z) && stm_IsWithinSpan(hx, hz, ix, iz, tx, tz);
}

// Calls come in pairs: step 20 or 40 clears the flag for the hero's scripted walk, and step 21 or
// 41 sets it again. A path that skipped the second call would leave the hero without it.
static void HeroTerrain(bool on)
{
    if (gHeroObject)
        gHeroObject->flagsA = on ? gHeroObject->flagsA | HERO_KEEPS_TERRAIN : gHeroObject->flagsA & ~HERO_KEEPS_TERRAIN;
}

// Steps 20 and 40 lead into the same meeting, so both zones are marked whichever way the hero
// came. The rescue's last step marks them again.
static void FindingDone()
{
    trg_MarkZoneDone("W_ALDER_B");
    trg_MarkZoneDone("W_ALDER_C");
}

// Holds three scenes: 0 to 8 the call for help, 20 or 40 to 65 the finding of the miner, and 80 to
// 95 his way out. Each ends without booking a next step, so the next one needs a fresh call with
// its own first step.
void stm_RunMineRescue(int step)
{
    static const i32 kHint[3] = { 45056, 0, 37888 };
    static const i32 kViewB[3] = { 52224, 0, 70656 }, kHeroB[3] = { 49152, 0, 62464 };
    static const i32 kViewC[3] = { 54272, 0, 70656 }, kHeroC[3] = { 61440, 0, 63488 };
    static const i32 kViewOut[3] = { 53248, 0, 76800 }, kAside[3] = { 54886, 0, 83148 };
    const StepRoutine self = stm_RunMineRescue;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Say("AS_MINESTEAMER1", self, 1);
        break;
    case 1:
        cam_BeginCutScene();
        if (gHeroObject) Camera(gHeroObject->pos, 25, 40);
        cam_TurnObject(HERO, 145);
        After(self, 2, 2000);
        break;
    case 2:
        Say("AS_MINEQH1", self, 3);
        HeroSpeaks();
        break;
    case 3:
        cam_FollowHero();
        cam_ClearMarks();
        // Step 4 is booked 100 ms before the walk is due to end, so the turn follows without a
        // pause. After turns a negative result into 0.
        After(self, 4, Walk(HERO, kHint, 200) - 100);
        break;
    case 4:
        cam_TurnObject(HERO, 180);
        After(self, 5, 600);
        break;
    case 5:
        Say("AS_MINEQH2", self, 6);
        HeroSpeaks();
        break;
    case 6:
        Say("AS_MINESTEAMER2", self, 7);
        cam_ClearMarks();
        break;
    case 7:
        cam_MoveToHero(30, 30);
        After(self, 8, 1000);
        break;
    case 8:
        cam_EndCutScene();
        trg_MarkZoneDone("W_ALDER");
        break;
    case 20:
    case 40: {
        const bool fromB = step == 20;
        cam_BeginCutScene();
        Camera(fromB ? kViewB : kViewC, fromB ? 315 : 45, 40);
        HeroTerrain(false);
        // Adding 1 keeps the two approaches apart for one more step, as 21 and 41, because the
        // turns there depend on the side. Both then go on to step 60.
        After(self, step + 1, Walk(HERO, fromB ? kHeroB : kHeroC, 200));
        break;
    }
    case 21:
    case 41:
        cam_TurnObject(MINER, step == 21 ? 315 : 45);
        // The hero's angle is the miner's plus 180, so that they face each other: 315 + 180 = 495
        // and 45 + 180 = 225.
        cam_TurnObject(HERO, step == 21 ? 495 : 225);
        HeroTerrain(true);
        After(self, 60, 1500);
        break;
    case 60:
        npc_PlaySpecialAnim(MINER, 1600);
        After(self, 61, 2500);
        break;
    case 61:
        npc_BeginTalk(MINER, nullptr);
        Say("AS_MINESTEAMER3", self, 62);
        break;
    case 62:
        npc_EndTalk(MINER);
        HeroSpeaks();
        Say("AS_MINEQH3", self, 63);
        break;
    case 63:
        npc_BeginTalk(MINER, nullptr);
        cam_ClearMarks();
        Say("AS_MINESTEAMER4", self, 64);
        break;
    case 64:
        npc_EndTalk(MINER);
        cam_MoveToHero(30, 30);
        npc_PlaySpecialAnim(MINER, 2500);
        After(self, 65, 1000);
        break;
    case 65:
        cam_EndCutScene();
        FindingDone();
        break;
    case 80:
        cam_BeginCutScene();
        After(self, 81, 10);
        break;
    case 81:
        // Called directly because the two frame counts differ, 40 and 60, which Camera can't
        // express.
        cam_MoveTo(kViewOut, 45, 40, 60);
        cam_FaceObject(MINER, HERO);
        cam_FaceObject(HERO, MINER);
        After(self, 82, 1500);
        break;
    case 82:
        npc_BeginTalk(MINER, nullptr);
        Say("AS2_MINESTEAMER1", self, 83);
        break;
    case 83:
        npc_EndTalk(MINER);
        HeroSpeaks();
        Say("AS2_MINEQH1", self, 84);
        break;
    case 84:
        npc_BeginTalk(MINER, nullptr);
        cam_ClearMarks();
        Say("AS2_MINESTEAMER2", self, 85);
        break;
    // May run several times: while the hero is in the way he is sent aside and this step is booked
    // again. Only a clear way starts the miner's walk and leads on to step 90.
    case 85: {
        npc_EndTalk(MINER);
        if (HeroInMinersWay()) {
            // He steps aside and the check runs again where he stands then.
            const int ms = Walk(HERO, kAside, 140);
            After(self, 85, ms);
            // Comes 25 ms after the renewed check and only turns the hero. With a walk of 800 ms
            // the check runs at 800 and the turn at 825, when the miner may already be walking.
            After(self, 86, ms + 25);
        } else {
            After(self, 90, Walk(MINER, kMinerGoal, 140));
        }
        break;
    }
    case 86: cam_TurnObject(HERO, 30); break;
    case 90:
        cam_MoveToHero(30, 30);
        After(self, 95, 1500);
        break;
    case 95:
        cam_EndCutScene();
        // The rescue is recorded, rewarded and closed in the quest log only here, after the
        // miner's walk and the camera's return, so a scene that stops earlier leaves the quest
        // open.
        State().minerRescued = 1;
        hero_AddExperience(-1200, 0);
        quest_AddDone("QUESTLOG_FREEMINER");
        scr_HideObjects(MINER);
        FindingDone();
        break;
    default: break;
    }
}



// --- the ground-plane geometry ------------------------------------------------------------------

// |(|P - A|^2 - |P - B|^2)| <= |A - B|^2, in 64 bits: squares of map coordinates pass 32 bits.
bool stm_IsWithinSpan(i32 px, i32 pz, i32 ax, i32 az, i32 bx, i32 bz)
{
    // The squares of P cancel out, which leaves 2(B - A)·P + |A|^2 - |B|^2. The test holds when P
    // lies between the lines square to AB through A and B, however far off to the side. For A
    // (0,0) and B (10,0), P (4,7) gives -20, within 100, while P (12,0) gives 140 and is outside.
    const i64 difference =
        2 * ((i64(bx) - ax) * px + (i64(bz) - az) * pz) + i64(ax) * ax + i64(az) * az - i64(bx) * bx - i64(bz) * bz;
    const i64 dx = i64(ax) - bx, dz = i64(az) - bz;
    // The ends themselves count as inside. If A and B coincide, this compares 0 with 0 and every
    // point passes.
    return (difference < 0 ? -difference : difference) <= dx * dx + dz * dz;
}

// Gives the point at the given distance from the line's start, square to the line; sides 0 and 1
// lie opposite each other. From (0,0) towards (300,400) with distance 100 the length is 500, so
// side 0 is (-80,60) and side 1 is (80,-60).
SteamPlanePoint stm_OffsetSideways(i32 dist, int side, i32 x0, i32 z0, i32 x1, i32 z1)
{
    const i64 dx = i64(x1) - x0, dz = i64(z1) - z0;
    const i64 len = gm_Sqrt64(u64(dx * dx + dz * dz));
    if (len == 0) return { x0, z0 };   // no line, no side
    const i64 s = side == 0 ? 1 : -1;
    // Multiplying before dividing keeps the fraction that whole-number division would lose, and
    // the 64-bit operands leave room for the product.
    if (dz != 0) return { i32(x0 + -dz * s * dist / len), i32(z0 + dx * s * dist / len) };
    return { x0, i32(z0 + -dx * s * dist / len) };
}
