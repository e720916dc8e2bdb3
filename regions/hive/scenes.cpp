// regions/hive/scenes.cpp — the hive's scripted sequences: the arrival talk, the father's greeting
// and his long sequence with the bomb wall, the exit to the fairy forest, the crystal vision and its
// movie, the riddle-door and terminal helpers, the big spider's prelude with its save question,
// and the sequence after the spider's death.
#include "audio/movie.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/experience.h"
#include "regions/hive/hive.h"
#include "render/screenfx.h"
#include "shell/modes.h"
#include "ui/hud.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"

// Runs the hive's cut scenes as routines that are called again and again with a step number. Each
// step starts its moves and then queues the same routine with the next number, through a timer or
// at the end of a conversation. A step that queues nothing must close the scene itself, or play
// stays in the cut scene; a number without a case falls to the default, which does the closing.
// Progress is left in gHiveState and the quest log. The spider's prelude differs in running
// several strands of steps side by side.
static const char* const HERO = nullptr;
// Object functions take the father by name, while the hero goes by the null name above.
static const char* const FATHER = "HIVE_FATHER";

// Also the camera's first place in the prelude and the source of the jump sound.
const i32 kHiveSpiderSpawn[3] = { 69632, -2048, 55296 };
// All eight start equal, which is how hiv_SpreadWebPoints knows the ring is not made yet. The
// middle is written out again in that function, so the two must change together.
i32 gHiveWebPoints[HIVE_WEB_POINTS][3] = {
    { 79872, -2048, 55296 }, { 79872, -2048, 55296 }, { 79872, -2048, 55296 }, { 79872, -2048, 55296 },
    { 79872, -2048, 55296 }, { 79872, -2048, 55296 }, { 79872, -2048, 55296 }, { 79872, -2048, 55296 },
};

struct Point {
    i32 x, y, z;
};

// The father's room.
constexpr Point F1{ 188416, 8192, 161792 }, F2{ 190464, 8192, 153600 }, F3{ 188416, 4096, 150118 };
// In hiv_FatherAutoScene A0, A8, A9, A12 and A13 are places for the camera; the others are places
// the hero or the father walks to.
constexpr Point A0{ 188416, 8192, 159744 }, A1{ 202752, 4096, 162816 }, A2{ 188416, 4096, 162816 };
constexpr Point A3{ 193536, 4096, 162816 }, A4{ 188416, 4096, 163430 }, A5{ 184320, 4096, 162816 };
constexpr Point A6{ 188416, 4096, 157696 }, A7{ 200704, 4096, 162816 }, A8{ 190464, 4096, 160768 };
constexpr Point A9{ 192512, 8192, 157696 }, A10{ 190464, 8192, 161792 }, A11{ 191488, 8192, 161792 };
constexpr Point A12{ 178176, 0, 162816 }, A13{ 198656, 14336, 159744 }, A14{ 206848, 4096, 161792 };
// The way out of the spider's arena.
constexpr Point E0{ 26624, 4096, 49152 }, E1{ 32768, 4096, 49152 }, E2{ 23552, 4096, 49152 };
// E0 is for the camera; E1, E2 and E3 are the hero's walk in hiv_ExitScene.
constexpr Point E3{ 28672, 4096, 53248 };
// The camera's place in hiv_SpiderDeathScene while the exit opens.
constexpr Point D{ 45056, 4096, 50176 };

// A negative wait becomes zero. This matters where a step takes time off a walk, as step 170 of
// the father's sequence does.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static void Say(const char* key, StepRoutine routine, int step) { scr_QueueConversation(key, routine, step); }

// Returns the walk's time, which the scenes pass to After, mostly with a little added, so that the
// next step finds the walker in place.
static int Walk(const char* name, Point p, int speed)
{
    const i32 to[3] = { p.x, p.y, p.z };
    return cam_WalkObject(name, to, speed);
}

// As Walk, but the walker is not halted at the point; a later step stops or hides him.
static int WalkOn(const char* name, Point p, int speed)
{
    const i32 to[3] = { p.x, p.y, p.z };
    return cam_WalkObjectNoStop(name, to, speed);
}

// The place and the yaw have frame counts of their own, so one can settle before the other.
static void Camera(Point p, int yawDeg, int framesPos, int framesYaw)
{
    const i32 at[3] = { p.x, p.y, p.z };
    cam_MoveTo(at, yawDeg, framesPos, framesYaw);
}

static Point At(const i32 p[3]) { return { p[0], p[1], p[2] }; }

// --- the arrival -----------------------------------------------------------------------------

void hiv_StartHiveTalk(int)
{
    inv_RemoveItem("Q_KORK", 100);
    scr_QueueConversation("!QH_STARTHIVE", nullptr, 0);
}

// --- the father's greeting (map 2) ---------------------------------------------------------

void hiv_FatherGreetingScene(int step)
{
    StepRoutine self = hiv_FatherGreetingScene;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Camera(F1, 180, 50, 50);
        After(self, 5, 3000);
        break;
    case 5:
        npc_BeginTalk(FATHER, HERO);
        Say("ASQ1_HELLOSON", self, 6);
        break;
    case 6:
        // Each step closes the talk of the last speaker before it opens the next one's, so that
        // one figure talks at a time.
        npc_EndTalk(FATHER);
        After(self, 10, Walk(HERO, F3, 160) + 300);
        break;
    case 10:
        Camera(F2, 90, 60, 60);
        npc_BeginTalk(HERO, FATHER);
        Say("ASQ1_QHHELLO", self, 12);
        break;
    case 12:
        npc_EndTalk(HERO);
        npc_BeginTalk(FATHER, HERO);
        Say("ASQ1_SOMEBODYTHERE", self, 15);
        break;
    case 15:
        npc_EndTalk(FATHER);
        npc_BeginTalk(HERO, FATHER);
        Camera(F1, 180, 60, 60);
        Say("ASQ1_QHYES", self, 18);
        break;
    case 18:
        npc_EndTalk(HERO);
        npc_BeginTalk(FATHER, HERO);
        Say("ASQ1_COMEOVER", self, 20);
        break;
    case 20:
        npc_EndTalk(FATHER);
        cam_MoveToHero(60, 60);
        // Step 25 has no case of its own, so it lands in the default and ends the scene.
        After(self, 25, 3000);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- the father's sequence and the bomb wall (map 2) ----------------------------------------

// The father talks; the hero's lines go with his mark.
static void FatherSays(const char* key, int next)
{
    // Takes away the mark that HeroSays put on the hero. The two helpers are meant to alternate,
    // each undoing what the other began.
    cam_ClearMarks();
    npc_BeginTalk(FATHER, HERO);
    Say(key, hiv_FatherAutoScene, next);
}

static void HeroSays(const char* key, int next)
{
    // Ends the talk opened by FatherSays; the hero gets a mark on him instead of a talk of his
    // own.
    npc_EndTalk(FATHER);
    cam_MarkObject(HERO);
    Say(key, hiv_FatherAutoScene, next);
}

// Closes the cut scene itself, because step 200 queues no further step and the default is never
// reached from there.
static void FatherDone()
{
    gHiveState.fatherDone = 1;
    hero_AddExperience(-3000, 0);
    quest_AddDone("QUESTLOG_FATHER");
    quest_Add("QUESTLOG_EXITHIVE");
    trg_MarkZoneDone("WD_NOTICEFATHER");
    scr_HideObjects(FATHER);
    cam_EndCutScene();
}

// The step numbers are labels with gaps, not a count: 26 goes to 35 and 85 to 100. Each step up to
// 190 queues exactly one successor, so a new step needs the number before it changed as well.
void hiv_FatherAutoScene(int step)
{
    StepRoutine self = hiv_FatherAutoScene;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Camera(A0, 315, 50, 50);
        // The walk does not stop by itself, so step 3 halts the hero 100 after the reckoned
        // arrival.
        After(self, 3, WalkOn(HERO, A1, 150) + 100);
        break;
    case 3:
        cam_StopObject(HERO);
        After(self, 5, Walk(HERO, A2, 150) + 300);
        cam_SetObjectYaw(FATHER, 180);
        break;
    case 5:
        cam_TurnObject(HERO, 0);
        After(self, 10, 500);
        break;
    case 10:
        npc_BeginTalk(FATHER, HERO);
        Say("!ASQ2_FATHER1TALK", self, 15);
        break;
    case 15: HeroSays("ASQ2_ODRICK1TALK", 17); break;
    case 17: FatherSays("!ASQ2_FATHERINFOTALK1", 18); break;
    case 18: HeroSays("!ASQ2_ODRICKINFOTALK1", 20); break;
    case 20: FatherSays("!ASQ2_FATHER2TALK", 22); break;
    case 22: HeroSays("ASQ2_ODRICKINFOTALK2", 23); break;
    case 23: FatherSays("!ASQ2_FATHERINFOTALK2", 25); break;
    case 25: HeroSays("ASQ2_ODRICK2TALK", 26); break;
    case 26: FatherSays("ASQ2_FATHER3TALK", 35); break;
    case 35: HeroSays("ASQ2_ODRICK3TALK", 36); break;
    case 36: FatherSays("!ASQ2_FATHER4TALK", 37); break;
    case 37: HeroSays("ASQ2_ODRICK4TALK", 38); break;
    case 38:
        // Needed because the last line was the hero's, and his mark would otherwise stay on
        // through the walk.
        cam_ClearMarks();
        cam_TurnObject(HERO, 90);
        After(self, 39, 500);
        break;
    case 39: After(self, 40, Walk(HERO, A3, 150) + 200); break;
    case 40:
        cam_TurnObject(HERO, 270);
        After(self, 47, Walk(FATHER, A4, 150) + 200);
        break;
    case 47: After(self, 48, Walk(FATHER, A5, 150) + 200); break;
    case 48:
        cam_SetObjectYaw(FATHER, 90);
        After(self, 50, 1000);
        break;
    case 50:
        npc_BeginTalk(FATHER, HERO);
        Camera(A8, 90, 60, 60);
        Say("ASQ2_FATHER4ATALK", self, 53);
        // This mark stays on through the walks and the bomb until step 80 clears it.
        cam_MarkZone("_HILIGHTBWALL");
        break;
    case 53:
        npc_EndTalk(FATHER);
        cam_TurnObject(FATHER, 90);
        After(self, 60, 700);
        break;
    case 60:
        npc_EndTalk(FATHER);
        After(self, 61, 100);
        break;
    // Three legs, A4, A2 and A6, bring the hero to his place before the father throws the bomb in
    // step 70.
    case 61: After(self, 63, Walk(HERO, A4, 150) + 200); break;
    case 63: After(self, 65, Walk(HERO, A2, 150) + 100); break;
    case 65: After(self, 67, Walk(HERO, A6, 150) + 100); break;
    case 67:
        cam_TurnObject(HERO, 190);
        After(self, 70, 600);
        break;
    case 70:
        cam_ThrowBomb(FATHER, 15);
        After(self, 75, 1000);
        break;
    // From A5 to A7 only x changes, so the father walks in a straight line.
    case 75: After(self, 80, Walk(FATHER, A7, 150) + 450); break;
    case 80:
        cam_ClearMarks();
        // Three camera places follow one another here, held for 3000, 1600 and 1000 before step
        // 100 adds another 2000.
        Camera(A12, 90, 20, 60);
        cam_TurnObject(FATHER, 270);
        After(self, 82, 3000);
        break;
    case 82:
        Camera(A13, 90, 20, 40);
        After(self, 85, 1600);
        break;
    case 85:
        Camera(A9, 330, 30, 40);
        After(self, 100, 1000);
        break;
    case 100: After(self, 110, 2000); break;
    case 110: After(self, 120, Walk(HERO, A10, 150) + 50); break;
    case 120: After(self, 130, Walk(HERO, A11, 150) + 100); break;
    case 130:
        // Marked by hand and not through HeroSays, since no talk of the father's is open at this
        // point.
        cam_MarkObject(HERO);
        Say("ASQ2_ODRICKINFOTALK3", self, 135);
        break;
    case 135: FatherSays("!ASQ2_FATHER5TALK", 140); break;
    case 140: HeroSays("ASQ2_ODRICK5TALK", 160); break;
    case 160:
        cam_ClearMarks();
        cam_SetObjectYaw(FATHER, 270);
        After(self, 170, 500);
        break;
    // The next step comes 300 before the father would arrive, so he is still walking as the hero
    // turns. He is hidden at the end, in FatherDone.
    case 170: After(self, 180, WalkOn(FATHER, A14, 150) - 300); break;
    case 180:
        cam_SetObjectYaw(HERO, 90);
        After(self, 190, 250);
        break;
    case 190:
        cam_MoveToHero(30, 30);
        After(self, 200, 1000);
        break;
    case 200: FatherDone(); break;
    default: cam_EndCutScene(); break;
    }
}

// --- the exit to the fairy forest (map 10) -------------------------------------------------

void hiv_ExitScene(int step)
{
    StepRoutine self = hiv_ExitScene;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Camera(E0, 90, 50, 50);
        After(self, 3, Walk(HERO, E1, 150));
        break;
    // The hero goes back past his first place, from x 32768 to 23552, and throws the bomb from
    // there.
    case 3: After(self, 5, Walk(HERO, E2, 150) + 300); break;
    case 5:
        cam_ThrowBomb(HERO, 10);
        After(self, 10, 300);
        break;
    case 10:
        cam_TurnObject(HERO, 133);
        After(self, 15, 200);
        break;
    case 15: After(self, 20, Walk(HERO, E3, 150) + 50); break;
    case 20:
        cam_TurnObject(HERO, 315);
        After(self, 23, 7000);
        break;
    case 23:
        cam_ZoomTo(800, 1000, 30);
        // Closes the quest that FatherDone opened, and does so before the journey is asked for.
        quest_AddDone("QUESTLOG_EXITHIVE");
        After(self, 25, 3000);
        break;
    case 25:
        scr_TravelTo(4, 3, 0, 270, 270);
        // Step 30 has no case; it ends the cut scene 500 after the journey was asked for.
        After(self, 30, 500);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- the crystal vision and its movie (map 7) ----------------------------------------------

static GameObject* VisionField() { return scr_FindTypedObject("VISIONFX", otm_AMBIENT); }

// The field is looked up afresh on every step and may be missing each time; the timing is the same
// either way.
void hiv_CrystalVisionScene(int step)
{
    StepRoutine self = hiv_CrystalVisionScene;
    GameObject* v = VisionField();
    switch (step) {
    case 0:
        cam_BeginCutScene();
        // Without the field there is nothing to look at; the scene runs on without its view.
        if (v) Camera({ v->pos[0] + 3072, v->pos[1] - 4096, v->pos[2] - 1024 }, 30, 90, 90);
        After(self, 1, 4000);
        break;
    case 1:
        cam_TurnBy(720, 150);
        After(self, 2, 3250);
        break;
    case 2:
        // Only the off bit is set. hiv_DrawVisionField then lets the energy run down and no longer
        // strikes the hero, while the 7500 below gives the fading its time on screen.
        if (v) v->hitPoints |= HIVE_FIELD_OFF;
        After(self, 3, 7500);
        break;
    case 3:
        cam_MoveToHero(90, 90);
        if (GameObject* c = scr_FindTypedObject("CRYSTAL GREEN", otm_ITEM)) c->hitPoints = 1;
        After(self, 4, 4000);
        break;
    default: cam_EndCutScene(); break;
    }
}

void hiv_VisionMovieScene(int step)
{
    StepRoutine self = hiv_VisionMovieScene;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        // Must follow cam_BeginCutScene, so that the start of the scene cannot overrule it.
        gCutSceneBars = 0;
        After(self, 1, 250);
        break;
    case 1:
        scrfx_Start(8);
        After(self, 2, 4000);
        break;
    case 2:
        // This only asks for the movie; the screen effect of step 3 waits for the next step.
        mov_Request("VISION1", 0);
        After(self, 3, 250);
        break;
    case 3:
        scrfx_Start(10);
        After(self, 4, 4000);
        break;
    case 4: After(self, 5, 1000); break;
    case 5: Say("!ODRICK_POSTVISION", self, 6); break;
    default: cam_EndCutScene(); break;
    }
}

// --- small helpers -------------------------------------------------------------------------

void hiv_RiddleDoorToggle(int door) { scr_ViewToggleObject(door ? "DOORRIDDLE2" : "DOORRIDDLE1"); }

// The step is not used; the parameter lets this serve where a step routine is wanted. The terminal
// slows down from its present speed and does not stop at once.
void hiv_InfoTermEnd(int) { hiv_SetTerminalSpin("INFOTERM1", 0); }

// --- the big spider's prelude (map 10) -----------------------------------------------------

// A ring of radius 8192 round the arena's middle, made once a run: until then all eight points
// stand together.
void hiv_SpreadWebPoints()
{
    // Once spread, point 0 has x 79872 and point 1 about 74080, so a second call returns here.
    if (gHiveWebPoints[0][0] != gHiveWebPoints[1][0]) return;
    for (int i = 0; i < HIVE_WEB_POINTS; i++) {
        // 512 is an eighth of a turn, and twice the sine gives the radius. Point 2 has angle 1024
        // and lands at x 71680, z 55296.
        gHiveWebPoints[i][0] = 79872 - 2 * ang_Sin(512 * i);
        gHiveWebPoints[i][1] = -2048;
        gHiveWebPoints[i][2] = 55296 - 2 * ang_Cos(512 * i);
    }
}

// Leaves a request and an animation number in shared variables; nothing is played here.
static void Dummy(u8 anim)
{
    gHiveDummyRequest = 1;
    gHiveDummyAnim = anim;
}

static void FlashOff() { gHiveFlashLevel = HIVE_FLASH_OFF; }

static void PreludeEnd()
{
    cam_EndCutScene();
    // Has to be cleared here, since hiv_SpiderPreludeScene sets it on each call, the one that
    // leads here included.
    gHivePreludeRunning = 0;
    hiv_CreateBigSpider(0, kHiveSpiderSpawn);
    mus_Play("FIGHT_I");
    // Saving is opened before the question, so that a yes can lead to the save menu;
    // hiv_SaveHintAnswer deals with closing it again.
    app_SetSaveAllowed(1);
    scr_QueueConversation("SAVE_HINT", hiv_SaveHintAnswer, -1);   // a question: yes 1, no -1
    gHiveState.fightStarted = 1;
}

// Steps 0 to 7 are the main strand. Steps 20 to 27 move the camera, 40 shakes it and 50 lights the
// flash; these queue nothing and end by themselves.
void hiv_SpiderPreludeScene(int step)
{
    StepRoutine self = hiv_SpiderPreludeScene;
    gHivePreludeRunning = 1;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        Camera(At(kHiveSpiderSpawn), 90, 60, 60);
        scr_ViewOpenObject("SPIDERDOOR");
        Dummy(0);
        mus_Play("JSPIDER_PRELUDE");
        After(self, 1, 500);
        break;
    case 1:
        cam_ZoomTo(1500, -1, 40);
        After(self, 2, 4200);
        break;
    case 2:   // the camera, the quake and the flash each on a strand of their own
        Dummy(1);
        After(self, 40, 300);
        After(self, 50, 1100);
        After(self, 24, 2200);
        // The main strand goes on at 2600, after the quake at 300, the flash at 1100 and the
        // camera at 2200, all counted from this step.
        After(self, 3, 2600);
        break;
    case 3:
        FlashOff();
        After(self, 50, 400);
        After(self, 21, 1200);
        After(self, 4, 1500);
        break;
    case 4:
    case 5:
        Dummy(2);
        FlashOff();
        After(self, 50, 800);
        // Steps 4 and 5 share their code: 4 sends the camera to point 7 and goes on to 5, while 5
        // sends it to point 2 and goes on to 6.
        After(self, step == 4 ? 27 : 22, 1600);
        After(self, step + 1, 1900);
        break;
    case 6:
        Dummy(3);
        FlashOff();
        // By the time step 8 ends the prelude, the side strands have long run out: the last one is
        // due 1600 after step 5, and step 6 comes 1900 after it.
        After(self, 7, 2500);
        break;
    case 7:
        cam_MoveToHero(40, 40);
        cam_ZoomBack(40);
        After(self, 8, 4000);
        break;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    // Step 24 means point 4 and a yaw of 180 degrees. hiv_SpreadWebPoints must have run before, or
    // each of these is the arena's middle.
    case 27: Camera(At(gHiveWebPoints[step - 20]), (step - 20) * 45, 50, 50); break;
    case 40:
        cam_ShakeCutScene(614, 614, 10);
        snd_PlaySound(snd_FindSound("BSPIDER_JUMP"), 4096, -1, -1, sndf_3D, kHiveSpiderSpawn, nullptr);
        break;
    case 50:
        gHiveFlashSpeed = 1;
        // The flash starts at its full level here; FlashOff in the next step of the main strand
        // puts it out.
        gHiveFlashLevel = 4095;
        break;
    // Step 8 comes here, and so would any number without a case, which would create the spider as
    // well.
    default: PreludeEnd(); break;
    }
}

// Yes opens the load/save menu over play; once it closes, saving is forbidden for the fight.
void hiv_SaveHintAnswer(int answer)
{
    if (answer == 1) {
        gThumbnailCountdown = THUMBNAIL_COUNTDOWN;
        // Both mode bits are set together, so the menu is added to play and does not replace it.
        gGameMode = mode_LOADSAVE | mode_PLAY;
        gHiveSaveLockPending = 1;
    } else {
        // With no menu to wait for, the ban takes effect at once.
        app_SetSaveAllowed(0);
    }
}

// --- after the spider's death (map 10) -----------------------------------------------------

void hiv_SpiderDeathScene(int step)
{
    StepRoutine self = hiv_SpiderDeathScene;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        After(self, 1, 500);
        break;
    case 1: Say("ODRICK_SPIDERDEAD", self, 2); break;
    case 2:
        Camera(D, 90, 60, 60);
        After(self, 3, 2500);
        break;
    case 3:
        scr_ViewOpenObject("EXIT_FAIRY");
        // Set as the way out opens, while spiderDeathDone waits for the last step, so the two
        // flags tell a scene under way from a finished one.
        gHiveState.spiderDead = 1;
        hiv_MakeSpiderCorpse();
        After(self, 4, 1500);
        break;
    case 4:
        cam_MoveToHero(100, 100);
        After(self, 5, 2500);
        break;
    case 5:
        // Step 5 closes the scene itself and queues nothing, so the default serves only numbers
        // outside the chain.
        cam_EndCutScene();
        gHiveState.spiderDeathDone = 1;
        break;
    default: cam_EndCutScene(); break;
    }
}
