// regions/canyon/scenes.cpp — the canyon's story scenes: Talis in the mine, in her garden, leaving
// the canyon and in her vision; the Old One's favour, his lens and his rescue at the dead end; the
// rock fall that closes it; and the Old One's light, his coming, going and conjuring.
#include <cstring>

#include "audio/sound.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "render/light.h"
#include "shell/levelblob.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/motion.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

constexpr int WALK_MARGIN = 100;   // a walk's next step waits this long past its arrival

// The null name stands for the hero in the cam_ calls; in this code no scr_ or npc_ call is given
// it.
static const char* const HERO = nullptr;
static const char* const TALIS = "TALIS";
static const char* const TALIS1 = "TALIS1";
static const char* const OLDONE = "OLDONE";
static const char* const ROCK = "FELS";

// Takes the step before the delay, the reverse of tim_Add. A delay below zero becomes 0, so
// callers may subtract from a walk time without checking the result.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
// Hands the next step to the conversation queue, so a scene that speaks goes on from there and
// sets no timer of its own.
static void Say(const char* key, StepRoutine routine, int step) { scr_QueueConversation(key, routine, step); }

// The result is used as the walk's length in milliseconds; callers feed it to After to time the
// next step.
static int Walk(const char* name, const i32 to[3], int speed) { return cam_WalkObject(name, to, speed); }
static int WalkOn(const char* name, const i32 to[3], int speed) { return cam_WalkObjectNoStop(name, to, speed); }
static void Camera(const i32 at[3], int yawDeg, int frames) { cam_MoveTo(at, yawDeg, frames, frames); }

// The hero speaks with his mark on; an NPC with its talk pose.
static void HeroPose() { cam_MarkObject(HERO); }
static void Pose(const char* npc) { npc_BeginTalk(npc, "NONE"); }
static void PoseOff(const char* npc)
{
    // Ends the talk pose and clears the marks as well, so this also takes off the mark that
    // HeroPose set.
    npc_EndTalk(npc);
    cam_ClearMarks();
}

// --- Talis's first scene in the mine (map 6) ----------------------------------------------

void cny_TalisMineScene(int step)
{
    // Each call runs one step and returns at once; nothing here waits. A step must queue its
    // successor by timer or conversation, or its strand ends there.
    StepRoutine self = cny_TalisMineScene;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Say("AS1CMINE_QH1TALK", self, 1);
        break;
    case 1:
        Camera(kMineStage.camera, 270, 50);
        After(self, 2, 500);
        break;
    case 2:
        Walk(TALIS, kMineStage.talisIn, 180);
        Walk(HERO, kMineStage.heroIn, 180);
        After(self, 3, 2500);
        break;
    case 3: Say("!AS1CMINE_TALIS1TALK", self, 4); break;
    case 4: Say("!AS1CMINE_QH2", self, 5); break;
    case 5: Say("!AS1CMINE_TALIS2", self, 6); break;
    case 6:   // Talis leaves on one strand while the hero looks after her on the other
        After(self, 7, 300);
        After(self, 8, 800);
        break;
    case 7:
        // This strand stops here, as the step queues nothing. Step 8, set at the same moment as
        // this one, comes 500 ms later and carries the scene to its end.
        Walk(TALIS, kMineStage.talisOff, 200);
        Camera(kMineStage.camera, 180, 40);
        break;
    // The wait follows the walk: if it takes 1500 ms, step 9 comes after 1600 ms, when the hero
    // stands and can be turned.
    case 8: After(self, 9, Walk(HERO, kMineStage.heroOn, 190) + WALK_MARGIN); break;
    case 9:
        cam_TurnObject(HERO, 210);
        After(self, 10, 800);
        break;
    case 10:
        cam_TurnObject(HERO, 140);
        After(self, 11, 800);
        break;
    case 11: Say("AS1CMINE_QHLASTTALK", self, 12); break;
    case 12:
        cam_FollowHero();
        scr_HideObjects(TALIS);
        After(self, 13, 600);
        break;
    // Step 13 has no case and lands here on purpose; so would any other unlisted number.
    default: cam_EndCutScene(); break;
    }
}

// --- Talis in her garden (map 16) ---------------------------------------------------------

void cny_TalisGardenScene(int step)
{
    StepRoutine self = cny_TalisGardenScene;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Camera(kGardenStage.camera, 0, 40);
        After(self, 5, 1000);
        break;
    case 5:
        Camera(kGardenStage.camera, 270, 40);
        cam_TurnObject(TALIS, 180);
        After(self, 10, 1000);
        break;
    case 10:
        Pose(TALIS);
        Say("ASGARDEN_TALISHELLO", self, 15);
        break;
    case 15:
        PoseOff(TALIS);
        // The two legs are joined without a stop, so the next order is timed to the arrival with
        // no margin; step 25 then stops her explicitly.
        After(self, 20, WalkOn(TALIS, kGardenStage.talisWalk, 120));
        break;
    case 20:
        cam_FaceObject(HERO, TALIS);
        Camera(kGardenStage.camera, 190, 40);
        After(self, 25, WalkOn(TALIS, kGardenStage.talisPost, 120));
        break;
    case 25:
        cam_StopObject(TALIS);
        cam_TurnObject(TALIS, 180);
        After(self, 30, 1000);
        break;
    case 30:
        // She has walked on since step 20, so the hero must be turned to her again before she
        // speaks.
        cam_FaceObject(HERO, TALIS);
        Pose(TALIS);
        Say("!ASGARDEN_TALIS2TALK", self, 35);
        // Set as soon as the speech is queued, not when it has been heard.
        gCanyonState.scorpionTask = 1;
        break;
    case 35:
        PoseOff(TALIS);
        After(self, 40, 1000);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- Talis leaves the canyon (map 2) ------------------------------------------------------

void cny_TalisLeavesScene(int step)
{
    StepRoutine self = cny_TalisLeavesScene;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Camera(kLeaveStage.camera, 112, 50);
        After(self, 5, 1500);
        break;
    case 5: After(self, 10, Walk(TALIS1, kLeaveStage.talisWalk, 120)); break;
    case 10:
        cam_TurnObject(TALIS1, 200);
        After(self, 15, 2000);
        break;
    case 15:
        Camera(kLeaveStage.camera, 140, 40);
        cam_TurnObject(TALIS1, 50);
        After(self, 20, 1500);
        break;
    case 20:
        cam_TurnObject(TALIS1, 0);
        cam_ChaseObject(TALIS1);
        After(self, 25, 1200);
        break;
    case 25:
        Walk(TALIS1, kLeaveStage.talisAway, 70);
        cam_FaceObject(HERO, TALIS1);
        // A fixed wait, not the walk's own time. She is hidden in step 35, 6500 ms after this walk
        // begins, so a change of her speed or path must be checked against that.
        After(self, 30, 5000);
        break;
    case 30:
        // Without a hero object the camera falls back to the stage's own spot, so the scene still
        // runs on to its end.
        Camera(gHeroObject ? gHeroObject->pos : kLeaveStage.camera, 330, 40);
        After(self, 35, 1500);
        break;
    case 35:
        scr_HideObjects(TALIS1);
        cam_MoveToHero(30, 30);
        After(self, 40, 500);
        // The zone is marked and the flag set together, before the closing step, so both hold by
        // the time the cut scene ends.
        trg_MarkZoneDone("W_BABEASQ");
        gCanyonState.talisLeft = 1;
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- Talis's vision (map 2): seen from the first or the second zone -----------------------

static const char* const VISION1 = "HTALIS1";
static const char* const VISION2 = "HTALIS2";

// Steps 0 and 1 are two ways in, not a sequence: 0 leads to 2 and 1 leads to 3, and both meet at
// step 4. Start it with 1 for the second vision.
void cny_TalisVision(int step)
{
    StepRoutine self = cny_TalisVision;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveToObject(VISION1, 90, 50, 50);
        After(self, 2, 1000);
        break;
    case 1:
        cam_BeginCutScene();
        cam_MoveToObject(VISION2, 270, 50, 50);
        After(self, 3, 1000);
        break;
    case 2:
    case 3: {
        // The two cases differ only in figure and angles. For step 2 the vision looks to 90 and
        // the hero to 270, and for step 3 the reverse, so they face opposite ways.
        const char* vision = step == 2 ? VISION1 : VISION2;
        scr_ShowObjects(vision);
        npc_SetMode(vision, 2);
        cam_SetObjectYaw(vision, step == 2 ? 90 : 270);
        cam_TurnObject(HERO, step == 2 ? 270 : 90);
        After(self, 4, 2000);
        break;
    }
    case 4: Say("!TALIS_VISION1", self, 5); break;
    case 5:
        cam_MoveToHero(40, 40);
        // By now the step number no longer tells which way the scene began, so both figures are
        // switched here and both hidden at the end.
        npc_SetMode(VISION1, 3);
        npc_SetMode(VISION2, 3);
        After(self, 6, 1400);
        break;
    default:
        cam_EndCutScene();
        scr_HideObjects(VISION1);
        scr_HideObjects(VISION2);
        break;
    }
}

// --- the Old One's favour (map 3) ---------------------------------------------------------

static const char* const OLDONE2 = "ASOLDONETWO";
static const char* const OLDONE3 = "ASOLDONETHREE";

void cny_OldOneFavourScene(int step)
{
    StepRoutine self = cny_OldOneFavourScene;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        scr_ShowObjects(OLDONE2);
        Camera(kFavourStage.camera, 120, 50);
        After(self, 5, 1000);
        break;
    case 5:
        Pose(OLDONE2);
        Say("!OLDONE_WAIT", self, 10);
        break;
    case 10:
        PoseOff(OLDONE2);
        Walk(HERO, kFavourStage.heroWalk, 200);
        // The walk's time is not used: half a second later step 15 turns the hero, whatever the
        // length of his walk.
        After(self, 15, 500);
        break;
    case 15:
        cam_TurnObject(HERO, 90);
        cam_ChaseObject(OLDONE2);
        After(self, 20, Walk(OLDONE2, kFavourStage.oldOneWalk, 250) + WALK_MARGIN);
        break;
    case 20:
        Pose(OLDONE2);
        Say("!OLDONE_DOMEFAVOR", self, 25);
        break;
    case 25:
        PoseOff(OLDONE2);
        cam_ChaseObject(HERO);
        HeroPose();
        Say("QH_IDOFAVOR", self, 30);
        break;
    case 30:
        // Here it is called for the hero's mark, set in step 25; the Old One's own pose had
        // already ended there.
        PoseOff(OLDONE2);
        inv_AddItem("CNCRYSTAL_BLUE", 1);
        Pose(OLDONE2);
        Say("!OLDONE_HEREIS", self, 35);
        break;
    case 35:
        PoseOff(OLDONE2);
        After(self, 40, Walk(OLDONE2, kFavourStage.oldOneAway, 250) + WALK_MARGIN);
        break;
    case 40:
        // The second leg is not waited for. He is hidden 2700 ms after it starts, 700 here and
        // 2000 in step 45.
        Walk(OLDONE2, kFavourStage.oldOneGone, 250);
        After(self, 45, 700);
        break;
    case 45:
        cam_TurnObject(HERO, 20);
        After(self, 50, 2000);
        break;
    case 50:
        scr_HideObjects(OLDONE2);
        After(self, 55, 500);
        break;
    case 55:
        // This step closes the cut scene itself, so that the quest entries are added after it. It
        // queues nothing, and the default case serves only unlisted steps.
        cam_EndCutScene();
        quest_Add("QUESTLOG_HAMMER");
        quest_Add("QUESTLOG_MONSTERS");
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- the Old One's lens (map 3) -----------------------------------------------------------

void cny_OldOneLensScene(int step)
{
    StepRoutine self = cny_OldOneLensScene;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        scr_ShowObjects(OLDONE3);
        Camera(kLensStage.camera, 315, 50);
        After(self, 5, 1000);
        break;
    case 5:
        Pose(OLDONE3);
        Say("!OLDONE_WELLDONE", self, 10);
        break;
    case 10: {
        PoseOff(OLDONE3);
        cam_ChaseObject(OLDONE3);
        // One walk time feeds two strands: the hero sets off after 200 ms in step 15, which queues
        // nothing, while step 20 waits for the Old One's arrival and a second more. A walk of 3000
        // ms puts step 20 at 4000.
        const int ms = Walk(OLDONE3, kLensStage.oldOneWalk, 200);
        After(self, 15, 200);
        After(self, 20, ms + 1000);
        break;
    }
    case 15: Walk(HERO, kLensStage.heroWalk, 120); break;
    case 20:
        cam_FaceObject(HERO, OLDONE3);
        Pose(OLDONE3);
        Say("OLDONE_TAKELENS", self, 21);
        // The lens is given while the line is queued, not after it has been spoken.
        inv_AddItem("Q_LENS_RED", 1);
        break;
    case 21:
        PoseOff(OLDONE3);
        HeroPose();
        Say("!ODRICK_ACCEPT", self, 25);
        break;
    case 25:
        PoseOff(OLDONE3);
        After(self, 30, 200);
        break;
    case 30:
        cam_TurnObject(OLDONE3, 270);
        After(self, 35, 500);
        break;
    case 35:
        Camera(kLensStage.camera, 70, 50);
        // He is hidden in step 40, once he has arrived and the margin has passed.
        After(self, 40, Walk(OLDONE3, kLensStage.oldOneAway, 200) + WALK_MARGIN);
        break;
    case 40:
        scr_HideObjects(OLDONE3);
        After(self, 45, 500);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- the rock fall at the dead end (map 20) -----------------------------------------------

constexpr i32 ROCK_LIFT = 10240;
constexpr i16 ROCK_DROP = 1500;
// The rumble's channel: cny_RockFallScene fills it through cny_PlayAt, and the last step of
// cny_DropRock stops it.
static SoundChannel* sQuake;

// The rock shows high above its place on the ground and falls.
static void LiftAndDrop(GameObject* rock)
{
    rock->flagsA &= ~ofa_HIDDEN;
    // Only the height changes; the place on the map stays. Ground at 2000 puts the rock at 12240.
    // prevPos gets the same height, so that the two do not differ by the whole lift.
    rock->pos[1] = rock->prevPos[1] = obj_GetGroundHeight(rock->pos) + ROCK_LIFT;
    rock->flagsA |= ofa_GRAVITY | ofa_TERRAIN;
    // The fall begins with this speed rather than from rest.
    rock->fallSpeed = ROCK_DROP;
}

// Runs by itself from step 0, or is joined at step 1 by cny_RockFallScene, which has then lifted
// the rock already. Starting that scene's strand at 0 would lift it twice.
void cny_DropRock(int step)
{
    // The rock is looked up again at every step, so no pointer is kept between timers. If it is
    // not found, the chain ends without a further timer.
    GameObject* rock = obj_FindByName(ROCK, 0);
    if (!rock) return;
    switch (step) {
    case 0:
        LiftAndDrop(rock);
        After(cny_DropRock, 1, 500);
        break;
    case 1:
        // Noise and dust are timed, not triggered by the landing: they come 500 ms after the drop,
        // so lift, speed and delay have to be tuned together.
        cny_PlayAt("EXPLO01", 3072, rock->pos, nullptr);
        obj_SpawnDustPuffs(rock->pos, 32, 556, 656, 12);
        After(cny_DropRock, 2, 2000);
        break;
    case 2:
        // Null when the rock was dropped without the scene, as no rumble was started then.
        if (sQuake) snd_StopChannel(sQuake);
        break;
    default: break;
    }
}

void cny_RockFallScene(int step)
{
    StepRoutine self = cny_RockFallScene;
    // May be null. Only the rock's sound and fall are then left out; camera, cell patch and flag
    // still take their course.
    GameObject* rock = obj_FindByName(ROCK, 0);
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Camera(kDeadEnd.camera, 180, 35);
        cam_ShakeCutScene(1228, 1433, 140);
        if (rock) cny_PlayAt("EARTHQUAKE", 4096, rock->pos, &sQuake);
        After(self, 1, 1000);
        break;
    case 1:
        if (rock) LiftAndDrop(rock);
        // The rock's strand runs beside the scene's. It stops the rumble 2500 ms from here, 500
        // and then 2000, which is 300 ms after step 2 has sent the camera back.
        After(cny_DropRock, 1, 500);
        After(self, 2, 2200);
        break;
    case 2:
        cam_MoveToHero(30, 30);
        After(self, 3, 1200);
        break;
    case 3:
        // The patch waits until the camera has had 1200 ms to return to the hero; the flag is set
        // in the same step.
        lev_ApplyCellPatch("DOORCLOSE");
        gCanyonState.rockFall = 1;
        After(self, 4, 500);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- the Old One's light, coming and going ------------------------------------------------

static Light* sOldOneLight;
// The type that lights the lamp. Between coming and going the type is 0, and cny_OldOneVanish
// writes this value back.
constexpr u8 OLDONE_LIGHT_TYPE = 6;

// Timers pass a step number, so these two adapters drop it and call the second half with a null
// position.
static void AppearLater(int) { cny_OldOneAppear(nullptr); }
static void VanishLater(int) { cny_OldOneVanish(nullptr); }

// Works in two halves told apart by the argument. With a position it sets up the light and sound
// and books the second half; with null, 700 ms later, it shows the figure. Callers pass a
// position.
void cny_OldOneAppear(const i32 pos[3])
{
    if (pos) {
        if (!sOldOneLight) sOldOneLight = lgt_Create(pos, 4096, 812, 3548, OLDONE_LIGHT_TYPE);
        if (sOldOneLight) {
            lgt_SetColor(sOldOneLight, 50, 150, 200, 0, 0, 200);
            lgt_SetFlicker(sOldOneLight, 100, 1524);
        }
        cny_PlayAt("FIRECAST", 4096, pos, nullptr);
        After(AppearLater, 0, 700);
        return;
    }
    // The light is switched off but kept, since cny_OldOneVanish turns the same one on again.
    if (sOldOneLight) sOldOneLight->type = 0;
    scr_ShowObjects(OLDONE);
    cam_SetObjectYaw(OLDONE, 135);
    npc_PlaySpecialAnim(OLDONE, 600);
}

void cny_OldOneVanish(const i32 pos[3])
{
    // The mirror of cny_OldOneAppear: with a position the light returns and the animation starts;
    // with null, 700 ms later, the light is freed and the figure hidden.
    if (pos) {
        if (sOldOneLight) sOldOneLight->type = OLDONE_LIGHT_TYPE;
        npc_PlaySpecialAnim(OLDONE, 600);
        cny_PlayAt("FIRECAST", 4096, pos, nullptr);
        After(VanishLater, 0, 700);
        return;
    }
    if (sOldOneLight) lgt_Free(sOldOneLight);
    // Cleared after freeing, so that the next appearance creates a new light instead of writing to
    // the old one.
    sOldOneLight = nullptr;
    scr_HideObjects(OLDONE);
}

// --- the Old One conjures the enemies away ------------------------------------------------

struct Conjured {
    GameObject* object;
    // Copied when the creature is taken and compared later, so that another object found at the
    // same address is not mistaken for it.
    u32 serial;
    u16 creatureId;
};
static Conjured sConjured[CONJURED_SLOTS];

// The conjured object of slot n (1..4) while it still is the creature he took; else null.
GameObject* cny_ConjuredObject(int n)
{
    if (n < 1 || n > CONJURED_SLOTS) return nullptr;
    const Conjured& c = sConjured[n - 1];
    GameObject* o = c.object;
    // The check reads through the stored pointer, so that must still lead to object memory. Serial
    // and creature id must both match, and a removed object counts as gone.
    if (!o || o->serial != c.serial || o->creatureId != c.creatureId || (o->flagsA & ofa_REMOVED)) return nullptr;
    return o;
}

static void Collect()
{
    // All slots are emptied first, so with fewer creatures than slots the rest stay null and are
    // passed over.
    for (Conjured& c : sConjured) c = {};
    int n = 0;
    // Takes creatures in the order of the live list and stops when the slots are full; further
    // ones are left untouched.
    for (int i = 0; i < gLiveCount && n < CONJURED_SLOTS; i++) {
        GameObject* o = gCurrentLive[i];
        if (!(o->typeMask & otm_CREATURE) || (o->flagsA & ofa_REMOVED)) continue;
        // Clears every contact bit at once, for all the taken creatures, well before their turn to
        // fade comes.
        o->contactMask = 0;
        sConjured[n++] = { o, o->serial, o->creatureId };
    }
}

// Taken from each colour channel per round. A channel at 128 needs 64 rounds, about 6.4 seconds at
// FADE_MS.
constexpr int FADE_STEP = 2;
constexpr int FADE_MS = 100;

// The step carries both phase and slot: 0 collects, 1 and up strike a slot, 11 and up fade it.
// Slot 2 is struck by step 2 and fades in step 12. CONJURED_SLOTS must not exceed 10, or the two
// ranges would overlap.
void cny_OldOneConjure(int step)
{
    if (step == 0) {
        Collect();
        return;
    }
    if (step >= 1 && step <= CONJURED_SLOTS) {
        GameObject* o = cny_ConjuredObject(step);
        if (!o) return;
        npc_PlaySpecialAnim(OLDONE, 500);
        cny_CreateArcEffect(0, o);
        cny_PlayAt("SWOOSH", 4096, o->pos, nullptr);
        After(cny_OldOneConjure, step + 10, 300);
        return;
    }
    if (step >= 11 && step <= 10 + CONJURED_SLOTS) {
        GameObject* o = cny_ConjuredObject(step - 10);
        if (!o) return;
        // Stops at 0, because a plain subtraction would wrap the byte round to a bright value: 1
        // less 2 would give 255.
        for (u8& c : o->colour) c = u8(c > FADE_STEP ? c - FADE_STEP : 0);
        // Removed only when all three channels are dark; until then the same step books itself
        // again. Each slot has its own timer, so several creatures can fade at once.
        if (o->colour[0] == 0 && o->colour[1] == 0 && o->colour[2] == 0)
            o->flagsA |= ofa_REMOVED;
        else
            After(cny_OldOneConjure, step, FADE_MS);
    }
}

// --- the Old One's rescue at the dead end (map 20) ----------------------------------------

void cny_OldOneRescue(int step)
{
    StepRoutine self = cny_OldOneRescue;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        // Must come before steps 4 to 7, which strike the slots filled here.
        cny_OldOneConjure(0);
        cam_PlaceObject(OLDONE, kRescue.spot);
        Camera(kRescue.spot, 0, 45);
        After(self, 1, 1500);
        break;
    case 1:
        cny_OldOneAppear(kRescue.spot);
        // Leaves room for the 700 ms until he is shown, and 1100 ms more before he speaks.
        After(self, 2, 1800);
        break;
    case 2: Say("!OLDONE_1TALK", self, 3); break;
    case 3: After(self, 4, 600); break;
    case 4:
    case 5:
    case 6:
    case 7: {
        // An empty slot, or a creature gone meanwhile, is passed over at once.
        const int n = step - 3;
        // Step 4 strikes slot 1 and step 7 slot 4; a change in the number of slots needs matching
        // cases here.
        GameObject* o = cny_ConjuredObject(n);
        if (!o) {
            After(self, step + 1, 0);
            break;
        }
        cam_MoveTo(o->pos, 0, 15, 15);
        // Only starts the strike. The fade goes on by its own timers while the scene moves to the
        // next creature.
        cny_OldOneConjure(n);
        After(self, step + 1, step == 7 ? 1500 : 1000);
        break;
    }
    case 8:
        Camera(kRescue.spot, 0, 30);
        After(self, 9, 2000);
        break;
    case 9: Say("!OLDONE_2TALK", self, 10); break;
    case 10: {
        const int ms = WalkOn(HERO, kRescue.heroWalk, 210);
        cam_MoveToHero(30, 30);
        After(self, 100, 1600);
        // Comes 200 ms before the first leg ends, so the hero gets his next walk while still
        // moving: 3000 ms gives 2800. Step 100, booked beside it, only moves the camera.
        After(self, 11, ms - 200);
        break;
    }
    case 11: After(self, 12, Walk(HERO, kRescue.heroStop, 210) + 200); break;
    case 12:
        cam_FaceObject(HERO, OLDONE);
        Say("!ODRICK_HEY_DUDE", self, 13);
        break;
    case 13: Say("!OLDONE_TAKETHAT", self, 14); break;
    case 14: Say("!ODRICK_THANKS", self, 15); break;
    case 15:
        inv_AddItem("TL_CLAW", 1);
        inv_AddItem("COMBI_POTION_B", 1);
        After(self, 16, 800);
        break;
    case 16:
        cny_OldOneVanish(kRescue.spot);
        // Longer than the 700 ms that cny_OldOneVanish needs, so he is hidden before the camera
        // returns to the hero.
        After(self, 17, 800);
        break;
    case 17:
        cam_MoveToHero(30, 30);
        After(self, 18, 1200);
        break;
    // A side strand, numbered apart from the main steps; it queues nothing, so it cannot run into
    // the closing step.
    case 100: cam_MoveToObject(OLDONE, 0, 30, 30); break;
    default: cam_EndCutScene(); break;
    }
}

// Only drops the pointers; it frees no light and stops no sound. If they stayed, the next
// appearance would reuse the old light and a rock drop would stop an old channel.
void cny_ForgetScenes()
{
    sOldOneLight = nullptr;
    sQuake = nullptr;
    for (Conjured& c : sConjured) c = {};
}
