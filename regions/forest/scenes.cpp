// regions/forest/scenes.cpp — the forest's item uses and its story scenes: the ray glass filled with
// moonlight, Heliana woken by Smile's magic, the antidote poured into the river, the fairy gold that
// catches Jeck, Raga's attack at the kobold fort and Gwen's rescue, and the end after the toad.
#include <cstring>
#include <initializer_list>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/rules.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/npc.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/pickups.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Plays the forest's story scenes as numbered steps. A used item returns at once and sets a short
// timer; its place check then either queues a refusal line or starts a scene. Scenes are switches
// on a step number, where a step acts and then hands its successor to a timer through After or to
// a conversation through Say. Some steps set two or more timers, so strands can overlap. Progress
// that outlasts a scene is kept in gForestState, the inventory and the quest log.
constexpr int PLACE_CHECK_MS = 300;
constexpr u32 HERO_MASK = 1;

// Null stands for the hero wherever a call here takes an object's name. HeadingBetween passes it
// on to obj_FindByName as well, so do not compare or print it as text.
static const char* const HERO = nullptr;

// Takes the step before the delay, the reverse of tim_Add. A negative delay becomes 0, which
// matters where it is worked out from a walking time.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
// Hands the next step to the conversation instead of a timer, so a step that ends in Say needs no
// After.
static void Say(const char* key, StepRoutine routine, int step) { scr_QueueConversation(key, routine, step); }
static void Camera(const i32 at[3], int yawDeg, int framesPos, int framesYaw) { cam_MoveTo(at, yawDeg, framesPos, framesYaw); }
static void Place(const char* name, const i32 at[3], int deg)
{
    cam_PlaceObject(name, at);
    cam_SetObjectYaw(name, deg);
}
// Both the map and the zone must match, as the zone is counted on whichever map is loaded.
static bool HeroInside(const char* zone, int map)
{
    return gMapNumber == map && trg_CountObjectsInZone(zone, HERO_MASK) > 0;
}
// The hero speaks with his mark on, facing the one he speaks to.
static void HeroPose(const char* facing)
{
    cam_FaceObject(HERO, facing);
    cam_MarkObject(HERO);
}
static void HeroHold(u8 state)
{
    if (gHeroObject) gHeroObject->state = state;
}
// Called before a scene sets frf_BEAM_SHOW, so the beam's clock starts from 0 and no loop from an
// earlier show plays on.
static void BeamClocksReset()
{
    gForestBeamClock = 0;
    frs_StopLoop(&gForestBeamLoops[0]);
    frs_StopLoop(&gForestBeamLoops[1]);
}

// --- dust ---------------------------------------------------------------------------------------

struct DustCloud {
    const char* sprite;
    u8 colours[4][3];
    // reach limits the random distance from the centre, and rise is the lowest height above pos.
    // driftDiv divides that distance into a sideways speed, but its value 64 also selects the
    // vertical speed in EmitDust, so changing it alters both.
    i32 reach, life, rise, riseSpread, driftDiv, fadeSpeed;
};
static constexpr DustCloud kGoldDust = { "DUSTSTAR_YELLOW",
                                         { { 240, 240, 220 }, { 240, 220, 20 }, { 250, 250, 0 }, { 240, 120, 20 } },
                                         1433, 1933, 1024, 2048, 64, 440 };
static constexpr DustCloud kBlueDust = { "DUSTSTAR_BLUE",
                                         { { 180, 240, 20 }, { 40, 220, 20 }, { 10, 50, 210 }, { 0, 120, 220 } },
                                         3481, 2433, 3276, 2048, 32, 3000 };

// One dust particle round the point 2048 in front of heading from pos.
static void EmitDust(const DustCloud& d, const i32 pos[3], u16 heading)
{
    // When no particle is to be had the dust is just thinner; callers need not know.
    Particle* p = prt_Create(1);
    if (!p) return;
    const i32 front[2] = { pos[0] + 2048 * ang_Sin(heading) / 4096, pos[2] - 2048 * ang_Cos(heading) / 4096 };
    const u16 dir = u16(mth_RandBelow(4096));
    // Direction and distance are drawn separately, so the cloud is denser towards its centre.
    const i32 r = mth_RandBelow(d.reach);
    const i32 off[2] = { r * ang_Sin(dir) / 4096, r * ang_Cos(dir) / 4096 };
    p->pos[0] = front[0] + off[0];
    p->pos[1] = pos[1] + d.rise + mth_RandBelow(d.riseSpread);
    p->pos[2] = front[1] + off[1];
    // Particles farther out get shorter lives. For the gold dust the fixed part falls from 15464
    // at the centre to 4008 at the rim, with up to 4095 added at random.
    p->life = i16(mth_RandBelow(4096) + (d.life - r) * 8);
    p->fadeSpeed = i16(d.fadeSpeed);
    // Proportional to the offset, so the cloud spreads outwards: 1024 from the centre gives 16 for
    // the gold dust and 32 for the blue.
    p->vx = i16(off[0] / d.driftDiv);
    // Always negative: -16 to -79 for the gold dust, -8 to -71 for the blue.
    p->vy = i16(-(d.driftDiv == 64 ? 16 : 8) - mth_RandBelow(64));
    p->vz = i16(off[1] / d.driftDiv);
    const u8* c = d.colours[mth_RandBelow(4)];
    for (int k = 0; k < 3; k++) p->colour[k] = c[k];
    p->sprite = anm_FindSprite(d.sprite);
    p->size = 20;
}

void frs_EmitBlueDust(const i32 pos[3])
{
    EmitDust(kBlueDust, pos, gHeroObject ? gHeroObject->yaw : 0);
}

// Unlike frs_EmitBlueDust, which falls back to heading 0, this needs the hero for the position
// itself.
static void BlueDustAtHero(int n)
{
    if (!gHeroObject) return;
    for (int i = 0; i < n; i++) frs_EmitBlueDust(gHeroObject->pos);
}

// --- the item uses ------------------------------------------------------------------------------

u32 frs_UseFairyGold(const char*)
{
    ForestState& s = gForestState;
    GameObject* hero = gHeroObject;
    if (hero) {
        for (int i = 0; i < 32; i++) EmitDust(kGoldDust, hero->pos, hero->yaw);
        hero->state = hst_MAGIC;
    }
    // True when the hero is near Jeck and Jeck is not yet caught, since the mask keeps both bits
    // but just the second may be set. The dust and the return value are the same either way.
    if ((s.flags & (frf_JECK_CAUGHT | frf_NEAR_JECK)) == frf_NEAR_JECK && gMapNumber == 4) {
        npc_SetMode("TOLLEMCHEN", 10);
        s.flags |= frf_JECK_CAUGHT;
    }
    return 1;
}

// Entered by timer from frs_UseRayGlassE and also as step 0 of the sequence. It does the scene's
// opening itself, so the timer goes straight to step 1. The glass stays in the inventory until
// step 2.
void frs_FillRayGlass(int)
{
    if (!HeroInside("_FLOWER", 2)) {
        scr_QueueLine("BLUME_ODRICK_NOTHERE");
        return;
    }
    static constexpr i32 kFlowerView[3] = { 61440, 7168, 192512 };
    BeamClocksReset();
    cam_BeginCutScene();
    Camera(kFlowerView, 130, 40, 40);
    mus_Play("JFAIRY_MOON");
    trg_MarkZoneDone("_FLOWER");
    quest_AddDone("QUESTLOG_USEVESSEL");
    After(frs_MoonBeamSequence, 1, 2000);
}

// The beam is reset here, well before step 6 of the sequence turns it on. Step 0 runs directly and
// opens the cut scene.
void frs_WakeHeliana(int)
{
    if (!HeroInside("_HELIANA", 7)) {
        scr_QueueLine("BLUME_ODRICK_NOTPRINCESS");
        return;
    }
    BeamClocksReset();
    frs_SmileSequence(0);
    trg_MarkZoneDone("_HELIANA");
}

// A refusal leaves the antidote in the inventory, since the removal belongs to step 3 of the
// sequence.
void frs_PourAntidote(int)
{
    if (!HeroInside("_ANTIDOTE", 29)) {
        scr_QueueLine("CANNOT_USE_ANTIDOTE");
        return;
    }
    frs_AntidoteSequence(0);
    trg_MarkZoneDone("_ANTIDOTE");
}

u32 frs_UseRayGlassE(const char*)
{
    // The place is tested when the timer fires, 300 ms after the use, so what counts is where the
    // hero stands then.
    After(frs_FillRayGlass, 0, PLACE_CHECK_MS);
    return 1;
}

u32 frs_UseRayGlassF(const char*)
{
    After(frs_WakeHeliana, 0, PLACE_CHECK_MS);
    return 1;
}

u32 frs_UseAntidote(const char*)
{
    After(frs_PourAntidote, 0, PLACE_CHECK_MS);
    return 1;
}

// The pair of nulls ends the table, so new items go above it.
ItemUseEntry gForestItemUses[] = {
    { "Q_FAIRYGOLD", frs_UseFairyGold },   { "Q_RAYGLASS_E", frs_UseRayGlassE },
    { "Q_RAYGLASS_F", frs_UseRayGlassF },  { "Q_ANTIDOTE_M", frs_UseAntidote },
    { nullptr, nullptr },
};

// --- the moon beam (map 2) ---------------------------------------------------------------------

void frs_MoonBeamSequence(int step)
{
    StepRoutine self = frs_MoonBeamSequence;
    switch (step) {
    case 0: frs_FillRayGlass(0); break;
    case 1:
        gForestState.flags |= frf_BEAM_SHOW;
        cam_TurnObject(HERO, 180);
        // Leaves 17000 ms for the beam before the camera returns. With the 2000 ms before step 1
        // and the 3000 ms after step 2, the scene lasts about 22 seconds.
        After(self, 2, 17000);
        break;
    case 2:
        cam_MoveToHero(40, 40);
        // The empty glass is exchanged for the full one, the item that leads to frs_WakeHeliana.
        inv_RemoveItem("Q_RAYGLASS_E", 1);
        inv_AddItem("Q_RAYGLASS_F", 1);
        After(self, 3, 3000);
        break;
    // Any step from 3 upwards ends the cut scene, so a wrong number cannot leave it open.
    default: cam_EndCutScene(); break;
    }
}

// --- Smile wakes Heliana (map 7) ---------------------------------------------------------------

static const char* const HELIANA = "HELIANA";

// Speeches alternate between the hero and the others. HeroPose sets a mark that the following step
// clears, and a talk begun with npc_BeginTalk is closed at the start of the next step, so steps
// cannot be dropped or reordered singly.
void frs_SmileSequence(int step)
{
    StepRoutine self = frs_SmileSequence;
    static constexpr i32 S[3] = { 37888, 5120, 60416 }, M[3] = { 35840, -1024, 68608 };
    static constexpr i32 I[3] = { 46080, 2048, 60825 }, W[3] = { 37888, 2048, 61849 };
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Camera(S, 345, 70, 70);
        cam_WalkObject(HERO, S, 140);
        gForestState.smile = 1;
        After(self, 1, 1500);
        break;
    case 1:
        cam_TurnObject(HERO, 180);
        cam_TurnObject("CORVINE", 210);
        After(self, 2, 800);
        break;
    case 2:
        HeroPose(HELIANA);
        Say("ASSMILE_QHHELPHELIANA", self, 3);
        break;
    case 3:
        cam_ClearMarks();
        Camera(M, 150, 50, 50);
        // Stays open during the conversation; step 4 ends it before IRWEN2 begins.
        npc_BeginTalk("MERIVEN2", "NONE");
        cam_FaceObject("MERIVEN2", HERO);
        Say("ASSMILE_MERIVEN", self, 4);
        break;
    case 4:
        npc_EndTalk("MERIVEN2");
        Camera(I, 240, 50, 50);
        npc_BeginTalk("IRWEN2", "NONE");
        cam_FaceObject("IRWEN2", HERO);
        Say("ASSMILE_IRWEN", self, 5);
        break;
    case 5:
        npc_EndTalk("IRWEN2");
        Camera(M, 180, 40, 40);
        HeroPose(HELIANA);
        Say("ASSMILE_QHBELIEVE", self, 6);
        break;
    case 6:
        cam_ClearMarks();
        cam_TurnTo(180, 50);
        // The beam gets 3600 ms before Heliana stirs in step 7.
        gForestState.flags |= frf_BEAM_SHOW;
        After(self, 7, 3600);
        break;
    case 7:
        npc_StartTalkAnim(HELIANA);
        After(self, 8, 1000);
        break;
    case 8: Say("ASSMILE_AWAKE", self, 9); break;
    case 9:
        cam_WalkObject(HELIANA, W, 40);
        After(self, 10, 1200);
        break;
    case 10: Say("ASSMILE_YOUHERO", self, 11); break;
    case 11:
        HeroPose(HELIANA);
        Say("!ASSMILE_QHANTIDOTE", self, 12);
        break;
    case 12:
        cam_ClearMarks();
        Camera(S, 320, 70, 70);
        Say("ASSMILE_DOMAGIC", self, 13);
        break;
    case 13:
        BlueDustAtHero(40);
        // Turns the antidote into the enchanted one, which is the item that gForestItemUses links
        // to the river scene.
        inv_RemoveItem("Q_ANTIDOTE_B", 1);
        inv_AddItem("Q_ANTIDOTE_M", 1);
        After(self, 14, 1500);
        break;
    case 14:
        // The rewards below are handed over as the farewell is queued, without waiting for its
        // end; step 15 is what waits for it.
        Say("!ASSMILE_FAREWELL", self, 15);
        inv_AddItem("DEF_CHAINMAIL", 1);
        inv_RemoveItem("Q_RAYGLASS_F", 1);
        frs_GiveQuestReward(13);
        break;
    case 15:
        cam_MoveToHero(50, 50);
        After(self, 16, 2000);
        break;
    default:
        cam_EndCutScene();
        quest_AddDone("QUESTLOG_GETSMILE");
        // Set in the closing step, so the flag appears after the whole scene has played.
        gForestState.flags |= frf_HELIANA_AWAKE;
        break;
    }
}

// --- the antidote in the river (map 29) --------------------------------------------------------

static void NothingYet(int) {}

// The hero throws the antidote into the river, fairies appear, and a raft carries him off. The
// raft is steered by the same calls as in ordinary play, and these do nothing unless an object
// named RAFT has been set up as a raft.
void frs_AntidoteSequence(int step)
{
    StepRoutine self = frs_AntidoteSequence;
    static constexpr i32 kPour[3] = { 54272, 2048, 121856 }, kView[3] = { 49152, 2048, 117760 };
    static constexpr i32 kRaftPoint[3] = { 50176, 2048, 121856 }, kRiverEnd[3] = { 29696, 2048, 121856 };
    static constexpr i32 kFollow[3] = { 33792, 6144, 117760 };
    static constexpr const char* kFairies[3] = { "ASFAIRY1", "ASFAIRY2", "ASFAIRY3" };
    static constexpr i32 kFairyPoints[3][3] = { { 36864, 2048, 111616 }, { 43008, 1843, 105472 },
                                                { 38912, 3891, 118784 } };
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_WalkObject(HERO, kPour, 130);
        Camera(kView, 190, 100, 150);
        After(self, 1, 5000);
        break;
    case 1:
        cam_TurnObject(HERO, 300);
        After(self, 2, 600);
        break;
    case 2:
        HeroHold(hst_THROW);
        // One step sets two timers. Step 3 pours at 600 ms and schedules nothing; step 4 ends the
        // throwing pose at 1000 ms and carries the scene on. If both went on, the later steps
        // would run twice.
        After(self, 3, 600);
        After(self, 4, 1000);
        break;
    case 3:
        BlueDustAtHero(40);
        mus_Play("JFAIRY_FOG");
        inv_RemoveItem("Q_ANTIDOTE_M", 1);
        break;
    case 4:
        HeroHold(hst_STAND);
        After(self, 5, 1500);
        break;
    case 5:
        for (int i = 0; i < 3; i++) {
            scr_ShowObjects(kFairies[i]);
            npc_SetWalkTarget(kFairies[i], kFairyPoints[i]);
            npc_SetMode(kFairies[i], 1);
        }
        scr_ShowObjects("RAFT");
        // frs_InitRaft clears this flag, so the scene has to set it again.
        if (GameObject* raft = obj_FindByName("RAFT", 0)) raft->flagsA |= ofa_CUTSCENE;
        // Also drops any old trip, which matters because frs_MoveRaft in step 8 is ignored while
        // one is running.
        frs_PlaceRaft("RAFT", kRaftPoint);
        After(self, 6, 4000);
        break;
    case 6:
        frs_TurnRaft("RAFT", 0);
        After(self, 7, 5600);
        After(NothingYet, 99, 4700);
        break;
    // The walk's return value serves as the delay, with 300 ms to spare, so the raft does not
    // leave before the hero has boarded.
    case 7: After(self, 8, cam_WalkObject(HERO, kRaftPoint, 100) + 300); break;
    case 8:
        // Sets the turn before the trip. The raft's update finishes this turn first and then aims
        // along the route itself.
        frs_TurnRaft("RAFT", 1024);
        // The trip runs 20480 along x, from 50176 to 29696, well above the shortest length
        // accepted.
        frs_MoveRaft("RAFT", kRiverEnd, 1);
        After(self, 9, 2000);
        break;
    case 9:
        Camera(kFollow, 190, 140, 140);
        After(self, 10, 5200);
        break;
    case 10:
        // The travel and the removals happen once, whichever of the two closing steps runs.
        scr_TravelTo(4, 26, 0, 180, 0);
        inv_RemoveItem("Q_ANTIDOTE_M", 1);
        inv_RemoveItem("Q_SHRINKPOTION", 1);
        quest_Add("QUESTLOG_KILLTOAD");
        cam_EndCutScene();
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- fairy gold, Raga and Gwen (map 5) -----------------------------------------------------------

void frs_RagaSequence(int step)
{
    // Two separate scenes share this switch: steps 0 to 8 are Raga's attack, and 50 to 58 are
    // Gwen's rescue, entered from frs_CheckKoboldDoor. Step 8 ends without a successor, so the
    // first does not run into the second.
    StepRoutine self = frs_RagaSequence;
    static constexpr i32 kFortView[3] = { 106496, -3072, 108544 }, kHeroAt[3] = { 109568, 2048, 82944 };
    static constexpr i32 kAttackView[3] = { 108544, 0, 77824 }, kCageView[3] = { 89088, 3481, 111616 };
    static constexpr i32 kHeroFreed[3] = { 99328, 2048, 109568 }, kGwenAt[3] = { 96256, 2048, 109568 };
    static constexpr i32 kGwenOff[3] = { 81920, 2048, 109568 };
    ForestState& s = gForestState;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Camera(kFortView, 130, 55, 55);
        After(self, 1, 2600);
        break;
    case 1:
        npc_PlaySpecialAnim("RAGA", 2000);
        cam_PlaceObject(HERO, kHeroAt);
        After(self, 2, 200);
        break;
    case 2: Say("RAGA_ATTACK", self, 3); break;
    case 3:
        cam_ZoomTo(2200, 400, 80);
        Camera(kAttackView, 8, 50, 80);
        After(self, 4, 2600);
        break;
    // Steps 4 to 6 share one body. The hero is turned to 172 degrees three times, 1000 ms apart,
    // which holds him in that direction for the length of the shot.
    case 4:
    case 5:
    case 6:
        cam_TurnObject(HERO, 172);
        After(self, step + 1, 1000);
        break;
    case 7:
        cam_ZoomBack(60);
        cam_MoveToHero(60, 60);
        After(self, 8, 1800);
        break;
    case 8:
        cam_EndCutScene();
        scr_HideObjects("RAGA");
        s.flags |= frf_RAGA_GONE;
        break;
    case 50:
        cam_BeginCutScene();
        Camera(kCageView, 100, 60, 60);
        After(self, 51, 1000);
        break;
    case 51:
        // Comes 3000 ms before the cage's collision box goes in step 52.
        s.flags |= frf_GWEN_FREED;
        After(self, 52, 3000);
        break;
    case 52:
        if (gForestCage) col_RemoveBox(gForestCage);   // without a cage there is nothing to free
        // Effect 5 here and effect 4 in step 54 enclose the moment when the hero and Gwen are put
        // in their new places.
        scrfx_Start(5);
        After(self, 53, 600);
        break;
    case 53:
        Place(HERO, kHeroFreed, 270);
        Place("GWEN", kGwenAt, 90);
        // Two frames instead of the usual 50 or more, so the camera is already in place when step
        // 54 follows 300 ms later.
        Camera(kHeroFreed, 180, 2, 2);
        After(self, 54, 300);
        break;
    case 54:
        scrfx_Start(4);
        After(self, 55, 5000);
        break;
    case 55:
        // The items and the quest entry are given while the conversation is still queued; step 56
        // waits for its end.
        Say("!ASRAGA_GWEN1", self, 56);
        inv_AddItem("Q_TUNINGFORK", 1);
        inv_AddItem("SP_VORTEX", 1);
        quest_AddDone("QUESTLOG_FREEGWEN");
        break;
    case 56:
        // Gwen walks on by herself while the camera returns to the hero; no step waits for her to
        // arrive.
        cam_WalkObjectNoStop("GWEN", kGwenOff, 120);
        After(self, 57, 1500);
        break;
    case 57:
        cam_MoveToHero(30, 30);
        After(self, 58, 1800);
        break;
    case 58:
        cam_EndCutScene();
        // From now on frs_CheckKoboldDoor works the door instead of starting the rescue.
        s.gwenFreed = 1;
        s.siniver = 4;
        frs_GiveQuestReward(6);
        break;
    default: cam_EndCutScene(); break;
    }
}

// With gwenFreed 0 the rescue starts at step 50 after 500 ms. With 1 the door's zone is reset and
// fired at a fixed point, without a scene. Other values do nothing.
void frs_CheckKoboldDoor()
{
    static constexpr i32 kDoorPoint[3] = { 109772, 2560, 74547 };
    if (gForestState.gwenFreed == 0) {
        After(frs_RagaSequence, 50, 500);
    } else if (gForestState.gwenFreed == 1) {
        trg_ResetZone("BD_KOBOLDDOOR");
        trg_FireZonesAt("B", kDoorPoint);
    }
}

// --- the end, after the toad -----------------------------------------------------------------------

static const char* const FP = "FAIRY PRINCESS";
static const char* const S1 = "FFOREST SHACH 1";
static const char* const S2 = "FFOREST SHACH 2";
static const char* const kEndFairies[4] = { "FAIRY 1", "FAIRY 2", "FAIRY 3", "FAIRY 4" };
// The bursts stop by this flag: a timer already set still fires once, finds it 0 and sets no
// other.
static u8 sBurstsOn;

// Converts 4096 units per turn into degrees: 1024 * 45 / 512 is 90. Returns -1 when either object
// is missing, so callers test for a negative result before using it.
static int HeadingBetween(const char* a, const char* b)
{
    GameObject* o = obj_FindByName(a, 0);
    GameObject* p = obj_FindByName(b, 0);
    if (!o || !p) return -1;
    return ai_GetHeading(o->pos, p->pos) * 45 / 512;
}
// Two objects turn to face each other, smoothly or at once.
static void FaceEachOther(const char* a, const char* b, bool smooth)
{
    const int deg = HeadingBetween(a, b);
    if (deg < 0) return;
    // The second object gets the opposite direction, which may be negative: 90 for the first gives
    // -90 for the second.
    if (smooth) {
        cam_TurnObject(a, deg);
        cam_TurnObject(b, deg - 180);
    } else {
        cam_SetObjectYaw(a, deg);
        cam_SetObjectYaw(b, deg - 180);
    }
}
static void CameraToHero()
{
    if (gHeroObject) Camera(gHeroObject->pos, 315, 90, 75);
}
static void MarkAndSay(const char* who, const char* key, int next)
{
    // Clearing first leaves the mark on the new speaker alone. The next step is one of
    // frs_EndSequence, so other scenes cannot use this helper.
    cam_ClearMarks();
    cam_MarkObject(who);
    Say(key, frs_EndSequence, next);
}

// Sets off one burst of eight glows near a corner of a square around the camera's focus, so the
// show stays in view wherever the camera goes. The low two bits of n choose the corner, which
// makes any n valid.
void frs_FairyBurst(int n)
{
    static constexpr i32 kCorners[4][2] = { { -3072, 3072 }, { -3072, -3072 }, { 3072, -3072 }, { 3072, 3072 } };
    const int c = n & 3;
    const u16 dir = u16(mth_RandBelow(4096));
    const i32 r = mth_RandBelow(4096);
    // Up to 4095 away from the corner in a random direction, at a height of 5734 to 6757.
    const i32 at[3] = { gCameraFocus[0] + kCorners[c][0] + r * ang_Sin(dir) / 4096, 5734 + mth_RandBelow(1024),
                        gCameraFocus[2] + kCorners[c][1] + r * ang_Cos(dir) / 4096 };
    // About half of the bursts are silent.
    if (mth_RandBelow(2) == 0) frs_PlayAt("BURST", 4096, at, nullptr);
    const i32 red = mth_RandBelow(4096), green = mth_RandBelow(4096);
    // Blue is the counterpart of red, so the two add up to about 200: red 1024 gives 50 and 150.
    // Green is independent, and no channel exceeds 200.
    const u8 colour[3] = { u8(red * 25 / 512), u8(green * 25 / 512), u8((4096 - red) * 25 / 512) };
    for (int i = 0; i < 8; i++) {
        Glow* g = glw_Create(at, u16(80 + mth_RandBelow(32)), 16, 0);
        // With no glow to be had the burst ends with those already made.
        if (!g) return;
        const u16 a = u16(mth_RandBelow(4096));
        g->velocity[0] = i16(ang_Sin(a) / 128);
        // At least 127 upwards against at most 32 sideways, so the glows shoot up in a narrow
        // spray.
        g->velocity[1] = i16(127 + mth_RandBelow(64));
        g->velocity[2] = i16(ang_Cos(a) / 128);
        g->life = 3000;
        g->lifeRate = 80;
        for (int k = 0; k < 3; k++) g->colour[k] = colour[k];
    }
}

// Keeps itself going by setting its own timer again every 200 ms, with one burst at each corner.
void frs_FairyBurstTick(int)
{
    if (!sBurstsOn) return;
    for (int n = 0; n < 4; n++) frs_FairyBurst(n);
    tim_Add(frs_FairyBurstTick, 200, 0);
}

// Each call with true starts another chain of ticks, so it should not be repeated while the bursts
// are on. Switching off just clears the flag.
static void Bursts(bool on)
{
    sBurstsOn = on;
    if (on) tim_Add(frs_FairyBurstTick, 250, 0);
}

int frs_FairyBurstsOn() { return sBurstsOn; }

void frs_EndSequence(int step)
{
    // Steps 0 to 19 run as a single chain. From 20 on some steps set several timers, so the
    // camera, the hero and S2 move on their own clocks; check which strand a step belongs to
    // before changing a delay.
    StepRoutine self = frs_EndSequence;
    static constexpr i32 kHeroAt[3] = { 167936, 4096, 53248 }, kView[3] = { 178176, 2048, 53248 };
    static constexpr i32 kFpAt[3] = { 184320, 2048, 53248 }, kHeroIn[3] = { 174080, 2048, 53248 };
    static constexpr i32 kFairiesAt[4][3] = { { 174080, 2048, 61440 }, { 174080, 2048, 45056 },
                                              { 180224, 2048, 45056 }, { 180224, 2048, 61440 } };
    static constexpr i32 kFairiesTo[4][3] = { { 174080, 2048, 59392 }, { 174080, 2048, 47104 },
                                              { 180224, 2048, 47104 }, { 180224, 2048, 59392 } };
    static constexpr int kFairySpeeds[4] = { 50, 70, 66, 62 };
    static constexpr i32 kFpTo[3] = { 178176, 2048, 53248 }, kHeroToFp[3] = { 183296, 2048, 53248 };
    static constexpr i32 kHeroBack[3] = { 177152, 2048, 53248 }, kShachView[3] = { 152576, 2048, 45056 };
    static constexpr i32 kS2Path[3][3] = { { 163840, 2048, 37888 }, { 174080, 2048, 40960 }, { 177152, 0, 49152 } };
    static constexpr int kS2Turns[2] = { 200, 270 };
    switch (step) {
    case 0: {
        cam_BeginCutScene();
        gForestQuake = 768;
        if (gHeroObject) obj_DamageArea(gHeroObject->pos, 61440, rul_FindAttack("W_EQUAKE"), 2, 8192, 2);
        FaceEachOther(S1, S2, false);
        After(self, 1, 2500);
        break;
    }
    case 1:
        // The step sets itself again every 500 ms until the quake has died down, so the scene's
        // length depends on gForestQuake.
        if (gForestQuake > 0) {
            After(self, 1, 500);
            break;
        }
        cam_FaceObject(HERO, "KROETE");
        After(self, 2, 500);
        break;
    case 2: Say("QH_KILLED_KROETE", self, 3); break;
    case 3:
        scrfx_Start(5);
        After(self, 4, 500);
        break;
    case 4:
        // As in the rescue scene, the cast is placed between effect 5 and effect 4, and the camera
        // moves within two frames.
        Place(HERO, kHeroAt, 90);
        Camera(kView, 270, 2, 2);
        cam_PlaceObject(FP, kFpAt);
        for (int i = 0; i < 4; i++) cam_PlaceObject(kEndFairies[i], kFairiesAt[i]);
        Bursts(true);
        After(self, 5, 500);
        break;
    case 5:
        scrfx_Start(4);
        After(self, 6, 500);
        break;
    case 6:
        cam_WalkObject(HERO, kHeroIn, 80);
        After(self, 7, 250);
        break;
    case 7:
        cam_WalkObject(FP, kFpTo, 60);
        for (int i = 0; i < 4; i++) cam_WalkObject(kEndFairies[i], kFairiesTo[i], kFairySpeeds[i]);
        mus_Play("JFAIRY_END1");
        After(self, 8, 4500);
        break;
    case 8:
        FaceEachOther(FP, HERO, true);
        MarkAndSay(FP, "FP_ENDSEQ_1", 9);
        break;
    case 9:
        cam_TurnTo(225, 75);
        cam_ClearMarks();
        After(self, 10, 1000);
        break;
    // The next step waits for the walk's own time plus 200 ms, so a change of speed or distance
    // needs no new delay.
    case 10: After(self, 11, cam_WalkObject(HERO, kHeroToFp, 80) + 200); break;
    case 11:
        FaceEachOther(FP, HERO, true);
        MarkAndSay(FP, "FP_ENDSEQ_2", 12);
        break;
    case 12: MarkAndSay(HERO, "QH_ENDSEQ_1", 13); break;
    case 13:
        cam_ClearMarks();
        cam_TurnObject(HERO, 270);
        After(self, 14, 250);
        break;
    case 14: After(self, 15, cam_WalkObject(HERO, kHeroBack, 80)); break;
    case 15:
        cam_TurnObject(HERO, 90);
        for (const char* s : { S1, S2 }) {
            const int deg = HeadingBetween(s, HERO);
            // A missing object gives -1 and is not turned.
            if (deg >= 0) cam_TurnObject(s, deg);
        }
        Camera(kShachView, 45, 80, 55);
        mus_Play("JFAIRY_END2");
        After(self, 16, 3700);
        break;
    case 16:
        FaceEachOther(S1, S2, true);
        After(self, 17, 500);
        break;
    case 17: MarkAndSay(S1, "S1_ENDSEQ_1", 18); break;
    case 18: MarkAndSay(S2, "S2_ENDSEQ_1", 19); break;
    case 19:
        cam_ClearMarks();
        cam_ChaseObject(S2);
        cam_TurnObject(S2, 280);
        After(self, 20, 250);
        break;
    case 20:
    case 22:
    case 24: {
        // Steps 20, 22 and 24 are legs 0, 1 and 2 of one path. If a leg takes 2000 ms, the odd
        // step comes after 500 ms to swing the camera and the next even step after 2000 ms. The
        // first two legs use the walk without a stop, so S2 does not halt at the corners.
        const int leg = (step - 20) / 2;
        const int t = leg < 2 ? cam_WalkObjectNoStop(S2, kS2Path[leg], 120) : cam_WalkObject(S2, kS2Path[leg], 120);
        if (step == 24) CameraToHero();
        After(self, step + 1, t / 4);
        After(self, step + 2, t);
        break;
    }
    case 21:
    // Step 21 takes the first angle, 200, and step 23 the second, 270.
    case 23: cam_TurnTo(kS2Turns[(step - 21) / 2], 75); break;
    case 25: CameraToHero(); break;
    case 26:
        cam_StopObject(S2);
        FaceEachOther(S2, HERO, true);
        After(self, 27, 250);
        break;
    case 27: MarkAndSay(S2, "!S2_ENDSEQ_2", 28); break;
    case 28: MarkAndSay(HERO, "QH_ENDSEQ_2", 29); break;
    case 29:
        cam_ClearMarks();
        FaceEachOther(FP, HERO, true);
        After(self, 30, 250);
        break;
    case 30: MarkAndSay(FP, "FP_ENDSEQ_3", 31); break;
    case 31: MarkAndSay(HERO, "QH_ENDSEQ_3", 32); break;
    case 32:
        cam_ClearMarks();
        FaceEachOther(HERO, S2, true);
        After(self, 33, 250);
        break;
    case 33: MarkAndSay(HERO, "QH_ENDSEQ_4", 34); break;
    case 34: {
        cam_ClearMarks();
        mus_Play("JFAIRY_END3");
        // The scene splits here: steps 35 and 37 lead the hero away, 36 and 38 handle S2, and 39
        // leaves the map.
        After(self, 39, 4500);
        // S2 goes back along its path, to point 1 now and to point 0 in step 36.
        const int t = cam_WalkObjectNoStop(S2, kS2Path[1], 90);
        After(self, 35, 100);
        After(self, 36, t);
        break;
    }
    case 35:
        cam_ChaseObject(HERO);
        // The hero takes the same path back, from its last point to the middle one in step 37.
        After(self, 37, cam_WalkObjectNoStop(HERO, kS2Path[2], 80));
        break;
    case 36:
        cam_WalkObject(S2, kS2Path[0], 90);
        After(self, 38, 0);
        break;
    case 37: After(self, 39, cam_WalkObject(HERO, kS2Path[1], 90) / 4); break;
    case 38: cam_StopObject(S2); break;
    case 39:
        // The bursts are switched off before the travel, so their timer does not set itself again
        // afterwards.
        Bursts(false);
        scr_TravelTo(5, 1, 0, 0, 0);
        break;
    case 1000: cam_EndCutScene(); break;
    // A step without a case of its own closes the scene on the spot: the camera returns to the
    // hero, and step 1000 ends the cut scene 2000 ms later, with no travel.
    default:
        cam_MoveToHero(90, 75);
        After(self, 1000, 2000);
        Bursts(false);
        break;
    }
}

void frs_OnToadKilled()
{
    // The quest entry is closed at once, while the scene waits 2500 ms after the kill.
    After(frs_EndSequence, 0, 2500);
    quest_AddDone("QUESTLOG_KILLTOAD");
}
