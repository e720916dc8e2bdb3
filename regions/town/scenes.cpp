// regions/town/scenes.cpp — the town's two long cut-scenes: the messenger and the council at the
// fountain, and the mother's rescue past the guard on the night square.
#include "hero/hero.h"
#include "regions/town/town.h"
#include "render/screenfx.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"

// Plays two cut-scenes as state machines: a call runs one numbered step, starts its walks, turns,
// camera moves or spoken line, and books whatever follows. Delays go through the timer, while a
// line hands the scene function to the conversation queue with the next step as its argument. The
// walk helpers return a duration in milliseconds, and that figure paces the following step. Some
// steps book two followers, so a short side strand can run beside the main one and end by booking
// nothing. Step numbers are labels, not an order, and a number without a case ends the cut-scene.
constexpr int WALK_MARGIN = 100;   // a walk's next step waits this long past its arrival

// A null name stands for the hero in the walk, turn and mark calls, and also as a talk partner. It
// is not the same as the string "NONE", which is passed where a line has no particular partner.
static const char* const HERO = nullptr;
static const char* const MESSENGER = "DREAMER_MESSENGER";
static const char* const MAN = "ASMAN1";
static const char* const WOMAN1 = "ASWOMAN1";
static const char* const WOMAN2 = "ASWOMAN2";
static const char* const CHILD = "ASCHILD1";
static const char* const COUNCILLOR = "ASCOUNCILLOR";

static const char* const MOTHER = "DREAMER_FIRNA_NIGHT";
static const char* const SARIS = "DREAMER_SARIS_NIGHT";
static const char* const AMOUR = "DREAMER_AMOUR_NIGHT";
// A second figure for the walk past the guard, shown in step 15 and hidden in step 26. MOTHER
// stays where step 10 sent her until step 30 walks her back.
static const char* const ESCORTED = "AS_FIRNA";
static const char* const GUARD = "DREAMER_GUARD3";
static const char* const SLEEPER = "DREAMER_GUARDSLEEP";

// Returns the walk's duration, which callers pad, halve or shorten to time the next step. Where
// the result is dropped, nothing waits for that walker.
static int Walk(const char* name, i32 x, i32 y, i32 z, int speed)
{
    const i32 to[3] = { x, y, z };
    return cam_WalkObject(name, to, speed);
}

// Same arguments and result as Walk, for a leg that runs straight into another one, such as the
// councillor's steps 34 and 35 before the final Walk in 36.
static int WalkOn(const char* name, i32 x, i32 y, i32 z, int speed)
{
    const i32 to[3] = { x, y, z };
    return cam_WalkObjectNoStop(name, to, speed);
}

// Position and yaw have separate frame counts. Steps 16 and 50 of the rescue pass -1 for both, and
// they run while the picture is faded out.
static void Camera(i32 x, i32 y, i32 z, int yawDeg, int framesPos, int framesYaw)
{
    const i32 at[3] = { x, y, z };
    cam_MoveTo(at, yawDeg, framesPos, framesYaw);
}

// A pose is closed by npc_EndTalk in the step its line leads to. When a line is moved or its
// speaker changed, that EndTalk has to change with it.
static void Pose(const char* npc, const char* partner) { npc_BeginTalk(npc, partner); }

// --- the council at the fountain ----------------------------------------------------------

static void CouncilAfter(int step, int ms) { tim_Add(drm_CouncilScene, ms > 0 ? ms : 0, step); }
// Pads the walk so that its figure has arrived before the next step turns it or lets it speak: a
// walk of 1500 ms books the step after 1600 ms.
static void CouncilAfterWalk(int step, int walkMs) { CouncilAfter(step, walkMs + WALK_MARGIN); }
// No delay is given here, because the conversation and not the timer calls the scene again with
// next.
static void CouncilSay(const char* key, int next) { scr_QueueConversation(key, drm_CouncilScene, next); }

// Entered with 0, 1 or 2 according to the zone the hero stepped into. The three entries differ
// just in the hero's path and meet in step 3; from there the main strand runs to step 55.
void drm_CouncilScene(int step)
{
    switch (step) {
    case 0:
    case 1:
    case 2:   // messenger zone 1, 2 or 3
        cam_BeginCutScene();
        scr_ShowObjects(MESSENGER);
        Camera(61440, 0, 102400, 270, 80, 80);
        // Entry 0 goes to step 3, 1 to step 4 and 2 to step 5. Adding an entry means keeping this
        // offset in line with the cases below.
        CouncilAfter(step + 3, 500);
        break;
    case 3: CouncilAfterWalk(6, Walk(HERO, 61440, 0, 102400, 170)); break;
    // Entries 1 and 2 send the hero through a waypoint first, on either side of the meeting spot,
    // and then join step 3 for the shared last leg.
    case 4: CouncilAfterWalk(3, WalkOn(HERO, 71680, 0, 94208, 170)); break;
    case 5: CouncilAfterWalk(3, WalkOn(HERO, 71680, 0, 106496, 170)); break;
    case 6:
        cam_StopObject(HERO);
        cam_TurnObject(HERO, 270);
        Camera(40960, 0, 102400, 0, 60, 40);
        CouncilAfterWalk(7, WalkOn(MESSENGER, 40960, 0, 102400, 160));
        break;
    case 7:
        cam_ChaseObject(MESSENGER);
        // A flat 500 ms replaces the usual margin here, leaving a short pause between the
        // messenger's arrival and his first line.
        CouncilAfter(8, Walk(MESSENGER, 59392, 0, 102400, 160) + 500);
        break;
    case 8:
        Pose(MESSENGER, "NONE");
        CouncilSay("AS_MESSENGER_STEAMER_1", 9);
        break;
    case 9:
        npc_EndTalk(MESSENGER);
        scr_ShowObjects(MAN);
        // Continues at 11. There is no case 10, so booking it would end the cut-scene.
        CouncilAfterWalk(11, Walk(MAN, 53248, 0, 100352, 150));
        break;
    case 11:
        cam_TurnObject(MAN, 135);
        Pose(MAN, "NONE");
        CouncilSay("AS_MAN1_1", 12);
        break;
    case 12:
        npc_EndTalk(MAN);
        Camera(59392, 0, 102400, 10, 30, 30);
        scr_ShowObjects(WOMAN1);
        scr_ShowObjects(WOMAN2);
        // This duration is dropped: both women set off together, and step 13 is timed by the
        // second one's walk alone.
        Walk(WOMAN1, 67584, 0, 99328, 150);
        CouncilAfterWalk(13, WalkOn(WOMAN2, 49152, 0, 102400, 100));
        break;
    case 13: CouncilAfterWalk(14, Walk(WOMAN2, 61440, 0, 108544, 100)); break;
    case 14:
        cam_TurnObject(WOMAN2, 0);
        scr_ShowObjects(CHILD);
        CouncilAfterWalk(15, Walk(CHILD, 67584, 0, 104448, 100));
        break;
    case 15:
        Pose(MESSENGER, "NONE");
        CouncilSay("AS_MESSENGER_STEAMER_2", 16);
        break;
    case 16:
        npc_EndTalk(MESSENGER);
        Pose(WOMAN1, "NONE");
        CouncilSay("AS_WOMAN1_1", 17);
        break;
    case 17:
        npc_EndTalk(WOMAN1);
        Pose(MESSENGER, "NONE");
        CouncilSay("AS_MESSENGER_STEAMER_3", 18);
        break;
    case 18:
        npc_EndTalk(MESSENGER);
        Camera(59392, 0, 102400, 0, 30, 30);
        CouncilAfter(19, 1000);
        break;
    case 19:
        scr_SetWalkFlag(MESSENGER, 1);
        // Sends the messenger back to the point he passed in step 6. He is hidden in step 20, once
        // the walk time is over, so he does not vanish in mid-stride.
        CouncilAfterWalk(20, Walk(MESSENGER, 40960, 0, 102400, 160));
        break;
    case 20:
        scr_HideObjects(MESSENGER);
        Camera(59392, 0, 102400, 260, 50, 50);
        CouncilAfterWalk(21, Walk(WOMAN1, 65536, 0, 100352, 100));
        break;
    case 21:
        cam_TurnObject(WOMAN1, 225);
        cam_TurnObject(HERO, 45);
        Pose(WOMAN1, "NONE");
        CouncilSay("AS_WOMAN1_2", 22);
        break;
    case 22:
        npc_EndTalk(WOMAN1);
        CouncilAfterWalk(23, Walk(HERO, 57344, 0, 102400, 170));
        break;
    case 23:
        cam_TurnObject(HERO, 90);
        // The hero's lines use a mark instead of a talk pose, so the step after the line calls
        // cam_ClearMarks where other speakers need npc_EndTalk.
        cam_MarkObject(HERO);
        CouncilSay("AS_ODRICK_1", 24);
        break;
    case 24: {
        cam_ClearMarks();
        // The duration is kept in a variable so that the hero can turn while the man is still on
        // his way; the wait is booked after both have started.
        const int ms = Walk(MAN, 57344, 0, 100352, 100);
        cam_TurnObject(HERO, 315);
        CouncilAfterWalk(25, ms);
        break;
    }
    case 25:
        cam_TurnObject(MAN, 135);
        Pose(MAN, "NONE");
        CouncilSay("AS_MAN1_2", 26);
        break;
    case 26:
        npc_EndTalk(MAN);
        CouncilAfterWalk(27, Walk(HERO, 64512, 0, 104448, 170));
        break;
    case 27:
        cam_MarkObject(HERO);
        CouncilSay("AS_ODRICK_2", 28);
        break;
    case 28:
        cam_ClearMarks();
        cam_TurnObject(WOMAN1, 180);
        cam_TurnObject(WOMAN2, 45);
        cam_TurnObject(MAN, 90);
        Pose(CHILD, "NONE");
        CouncilSay("AS_CHILD1_1", 29);
        break;
    case 29:
        npc_EndTalk(CHILD);
        cam_TurnObject(WOMAN1, 225);
        cam_TurnObject(WOMAN2, 45);
        cam_TurnObject(MAN, 90);
        cam_TurnObject(HERO, 225);
        Pose(WOMAN2, "NONE");
        CouncilSay("AS_WOMAN2_1", 30);
        break;
    case 30:
        npc_EndTalk(WOMAN2);
        // Half the walk time and no margin, so the next figure sets off while this one is still
        // moving: a walk of 3000 ms starts step 31 after 1500 ms. Step 31 does the same.
        CouncilAfter(31, Walk(WOMAN2, 60416, 0, 104448, 100) / 2);
        break;
    case 31: CouncilAfter(32, Walk(MAN, 61440, 0, 103424, 100) / 2); break;
    case 32:
        cam_TurnObject(WOMAN2, 45);
        Walk(WOMAN1, 62464, 0, 102400, 100);
        CouncilAfter(33, 2000);
        break;
    case 33:
        scr_ShowObjects(COUNCILLOR);
        cam_SetObjectYaw(COUNCILLOR, 270);
        cam_TurnObject(WOMAN1, 135);
        cam_TurnObject(WOMAN2, 45);
        cam_TurnObject(MAN, 90);
        cam_TurnObject(CHILD, 90);
        cam_TurnObject(HERO, 90);
        Camera(83968, 0, 98304, 225, 50, 50);
        Pose(COUNCILLOR, "NONE");
        CouncilSay("AS_COUNCILLOR_1", 34);
        break;
    case 34:
        npc_EndTalk(COUNCILLOR);
        cam_ChaseObject(COUNCILLOR);
        CouncilAfterWalk(35, WalkOn(COUNCILLOR, 79872, 0, 100352, 100));
        break;
    case 35: CouncilAfterWalk(36, WalkOn(COUNCILLOR, 75776, 0, 106496, 100)); break;
    case 36:
        cam_TurnObject(WOMAN2, 90);
        cam_TurnObject(WOMAN1, 135);
        // The child leaves the square on its own strand while the councillor talks on.
        CouncilAfterWalk(100, WalkOn(CHILD, 57344, 0, 108544, 100));
        // The second booking of this step. From here two chains of timers call the same function:
        // 100 and 101 for the child, 37 onwards for the scene itself.
        CouncilAfterWalk(37, Walk(COUNCILLOR, 65536, 0, 104448, 100));
        break;
    case 37:
        Pose(COUNCILLOR, "NONE");
        CouncilSay("AS_COUNCILLOR_2", 38);
        break;
    case 38:
        npc_EndTalk(COUNCILLOR);
        CouncilAfter(39, 1000);
        break;
    case 39:
        cam_TurnObject(WOMAN2, 45);
        cam_TurnObject(HERO, 225);
        Pose(WOMAN2, "NONE");
        CouncilSay("AS_WOMAN2_2", 40);
        break;
    case 40:
        npc_EndTalk(WOMAN2);
        CouncilAfter(41, 1000);
        break;
    case 41:
        Walk(WOMAN2, 43008, 0, 106496, 100);
        CouncilAfter(42, 1000);
        break;
    case 42:
        Walk(WOMAN1, 43008, 0, 96256, 100);
        cam_TurnObject(HERO, 270);
        CouncilAfter(43, 1000);
        break;
    case 43: CouncilAfterWalk(44, Walk(MAN, 43008, 0, 102400, 100)); break;
    case 44:
        cam_TurnObject(HERO, 45);
        // All three leave the picture together. The man set off last, a second after the first
        // woman and two after the other, so his walk is the one step 43 waits for.
        scr_HideObjects(WOMAN1);
        scr_HideObjects(WOMAN2);
        scr_HideObjects(MAN);
        CouncilAfterWalk(45, WalkOn(COUNCILLOR, 67584, 0, 96256, 100));
        break;
    case 45: CouncilAfterWalk(46, Walk(COUNCILLOR, 71680, 0, 96256, 100)); break;
    case 46:
        cam_TurnObject(COUNCILLOR, 270);
        // Step 465 lies between 46 and 47 and gives the councillor 1200 ms after his turn before
        // he speaks.
        CouncilAfter(465, 1200);
        break;
    case 465:
        Pose(COUNCILLOR, HERO);
        CouncilSay("AS_COUNCILLOR_3", 47);
        break;
    case 47:
        npc_EndTalk(COUNCILLOR);
        Camera(67584, 0, 96256, 180, 80, 80);
        CouncilAfterWalk(48, Walk(HERO, 67584, 0, 96256, 170));
        break;
    case 48:
        cam_TurnObject(HERO, 90);
        Pose(COUNCILLOR, HERO);
        CouncilSay("AS_COUNCILLOR_4", 49);
        break;
    case 49:
        npc_EndTalk(COUNCILLOR);
        CouncilAfter(50, 500);
        break;
    case 50:
        cam_MarkObject(HERO);
        CouncilSay("AS_ODRICK_3", 51);
        break;
    case 51:
        cam_ClearMarks();
        CouncilAfter(52, 500);
        break;
    case 52:
        Pose(COUNCILLOR, HERO);
        CouncilSay("AS_COUNCILLOR_5", 53);
        break;
    case 53:
        npc_EndTalk(COUNCILLOR);
        CouncilAfterWalk(54, Walk(COUNCILLOR, 83968, 0, 98304, 100));
        break;
    case 54:
        cam_MoveToHero(60, 60);
        scr_HideObjects(COUNCILLOR);
        // Leaves the camera two seconds to travel back to the hero before the cut-scene is closed.
        CouncilAfter(55, 2000);
        break;
    case 100: CouncilAfterWalk(101, Walk(CHILD, 40960, 0, 102400, 100)); break;
    // Books nothing, which ends the child's strand. It must not run on into the default case,
    // since that would close the cut-scene while the main strand is still playing.
    case 101: scr_HideObjects(CHILD); break;
    default:   // 55 and every step not listed
        cam_EndCutScene();
        break;
    }
}

// --- the mother's rescue on the night square ----------------------------------------------

static void RescueAfter(int step, int ms) { tim_Add(drm_NightRescueScene, ms > 0 ? ms : 0, step); }
static void RescueAfterWalk(int step, int walkMs) { RescueAfter(step, walkMs + WALK_MARGIN); }
// These helpers repeat the council's because the callback is fixed inside them. Using the wrong
// set would run the step number in the other scene.
static void RescueSay(const char* key, int next) { scr_QueueConversation(key, drm_NightRescueScene, next); }

// The main strand runs 0, 10 to 16, 20 to 24, 26, 50, 51, then 27 to 34. Steps 1 and 2 move the
// hero, and step 25 changes the guards on the side.
void drm_NightRescueScene(int step)
{
    switch (step) {
    case 0: {
        cam_BeginCutScene();
        Camera(147456, 0, 124928, 180, 70, 70);
        // Standing beyond the meeting point, the hero lets the mother go first.
        const bool motherFirst = gHeroObject && gHeroObject->pos[0] >= 145408 && gHeroObject->pos[2] >= 122880;
        // Both strands are booked in either case, and the test just decides which one gets the
        // head start of a second. With the hero at x 147456, z 124928 the mother's step 10 comes
        // after 2000 ms and his step 1 after 3000 ms. Without a hero object, step 1 goes first.
        RescueAfter(motherFirst ? 10 : 1, 2000);
        RescueAfter(motherFirst ? 1 : 10, 3000);
        break;
    }
    case 1: RescueAfterWalk(2, Walk(HERO, 143360, 0, 120832, 170)); break;
    case 2: cam_TurnObject(HERO, 180); break;
    case 10: RescueAfter(11, Walk(MOTHER, 126976, 0, 122880, 130) / 2); break;
    case 11:
        Camera(143360, 4096, 155648, 225, 120, 120);
        RescueAfter(12, 3000);
        break;
    case 12:
        Pose(SARIS, AMOUR);
        RescueSay("ASQ02_SARIS", 13);
        break;
    case 13:
        npc_EndTalk(SARIS);
        Pose(AMOUR, SARIS);
        RescueSay("ASQ02_AMOUR", 14);
        break;
    case 14:
        npc_EndTalk(AMOUR);
        RescueAfter(15, 1000);
        break;
    case 15:
        // The fade gets 1000 ms before step 16 moves the camera, which hides the change of place.
        // Steps 26, 50 and 51 use the same pattern for the way back.
        scrfx_Start(5);   // fade out
        scr_ShowObjects(ESCORTED);
        cam_TurnObject(ESCORTED, 45);
        scr_SetWalkFlag(ESCORTED, 1);
        RescueAfter(16, 1000);
        break;
    case 16:
        Camera(174080, 0, 47104, 225, -1, -1);
        RescueAfter(20, 500);
        break;
    case 20:
        scrfx_Start(4);   // fade in
        // The guard speaks a second before she arrives: a walk of 4000 ms gives 3000 ms. A walk
        // shorter than a second gives a negative delay, which RescueAfter raises to 0.
        RescueAfter(21, Walk(ESCORTED, 174080, 0, 47104, 130) - 1000);
        break;
    case 21:
        cam_SetObjectYaw(GUARD, 225);
        Pose(GUARD, "NONE");
        RescueSay("AS_GUARD_1", 22);
        break;
    case 22:
        npc_EndTalk(GUARD);
        Pose(ESCORTED, GUARD);
        RescueSay("AS_MOTHER_1", 23);
        break;
    case 23:
        npc_EndTalk(ESCORTED);
        cam_MarkObject(GUARD);
        RescueSay("AS_GUARD_2", 24);
        break;
    case 24: {
        cam_SetObjectYaw(GUARD, 270);
        cam_ClearMarks();
        const int ms = WalkOn(ESCORTED, 161792, 0, 63488, 130);
        // Two bookings from one walk: for 8000 ms the guards change after 4000 ms and the picture
        // fades after 8000 ms. Step 25 books nothing itself.
        RescueAfter(25, ms / 2);
        RescueAfter(26, ms);
        break;
    }
    case 25:
        scr_HideObjects(GUARD);
        scr_ShowObjects(SLEEPER);
        // drm_EnterMap marks this zone done as long as the mother is not rescued; resetting it
        // here opens it now that the guard sleeps.
        trg_ResetZone("ET_GUARD3SLEEP");
        break;
    case 26:
        scr_HideObjects(ESCORTED);
        scrfx_Start(5);
        RescueAfter(50, 1000);
        break;
    case 50:
        Camera(143360, 4096, 155648, 225, -1, -1);
        RescueAfter(51, 500);
        break;
    case 51:
        scrfx_Start(4);
        RescueAfter(27, 1000);
        break;
    case 27:
        Pose(SARIS, AMOUR);
        RescueSay("ASQ02_SARIS1", 28);
        break;
    case 28:
        npc_EndTalk(SARIS);
        Pose(AMOUR, SARIS);
        RescueSay("ASQ02_AMOUR1", 29);
        break;
    case 29:
        npc_EndTalk(AMOUR);
        RescueAfter(30, 2000);
        break;
    case 30: {
        scr_SetWalkFlag(MOTHER, 1);
        const int ms = Walk(MOTHER, 147456, 0, 124928, 130);
        Camera(147456, 0, 124928, 180, 120, 120);
        // The camera travels to the meeting point together with the mother, and the extra 2500 ms
        // lets both settle before the two turn to each other, 135 against 315 degrees.
        RescueAfter(31, ms + 2500);
        break;
    }
    case 31:
        cam_TurnObject(HERO, 135);
        cam_TurnObject(MOTHER, 315);
        RescueAfter(32, 1000);
        break;
    case 32:
        Pose(MOTHER, HERO);
        RescueSay("FIRNA_QUESTDONE", 33);
        break;
    case 33:
        npc_EndTalk(MOTHER);
        cam_SetObjectYaw(MOTHER, 315);
        cam_MoveToHero(70, 70);
        RescueAfter(34, 4000);
        break;
    default:   // 34 and every step not listed
        cam_EndCutScene();
        break;
    }
}
