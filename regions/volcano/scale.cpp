// regions/volcano/scale.cpp — the POPOP stomping on the village's scale: its random stomps, the
// bucket the hero puts on the scale, crushed by the next stomp and handed back flat.
#include "audio/sound.h"
#include "foundation/random.h"
#include "regions/volcano/volcano.h"
#include "render/weather.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"

// Runs the POPOP's stomps and takes the bucket through them. vlc_PlaceBucketOnScale plays the
// scene and raises the state from 0 to 1; vlc_RunStompRule then asks for a stomp, whose frames
// reach vlc_HandleStomp. Foot up queues vlc_CrushBucket, foot down sets the state to 2. The
// following stomp queues vlc_ReturnFlatBucket, which hands over the flat bucket and puts the state
// back to 0. The step routines continue by queueing themselves with the next step number.
VolcanoScale gVolcanoScale;

static const char* const HERO = nullptr;
static const char* const BUCKET = "EIMERKORBATT";
static const char* const FLAT_BUCKET = "VS EIMER -PLATT-";

static const i32 kStompSound[3] = { 157020, 0, 164413 };
static const i32 kWalkPoint[3] = { 157880, 0, 160768 };
static const i32 kScaleView[3] = { 157224, 0, 164433 };
static const i32 kHighView[3] = { 157880, -6144, 169164 };

constexpr i32 STOMP_CHANCE = 317;   // one random stomp in so many frames
constexpr u8 FRAME_LIFT = 3;        // the foot is up: the bucket shows, the POPOP holds
constexpr u8 FRAME_DOWN = 4;        // the foot comes down
constexpr u8 POPOP_RUN = 0, POPOP_STOMP = 1, POPOP_HOLD = 2;

static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }

static void PlayStomp(const char* sound)
{
    snd_PlaySound(snd_FindSound(sound), 4096, -1, -1, sndf_3D, kStompSound, nullptr);
}

void vlc_RunStompRule()
{
    VolcanoScale& c = gVolcanoScale;
    if (c.state == 0) {
        if (!c.stompRunning && gVolcanoState.stompZone && !c.bucketSequence && mth_Rand() % STOMP_CHANCE == 0) {
            crt_SetPopopMode(POPOP_STOMP);
            c.stompRunning = 1;
        } else {
            c.releaseLatch = 1;
        }
    } else if (c.state == 1) {
        c.releaseLatch = 1;
    }
    // A bucket on the scale starts the next stomp at once.
    if (c.state != 0 && !c.stompRunning && gVolcanoLastStompFrame == FRAME_DOWN) {
        // Overwriting the frame keeps this branch from asking again before the foot has come down
        // once more; stompRunning is not set for these stomps.
        gVolcanoLastStompFrame = 1;
        crt_SetPopopMode(POPOP_STOMP);
    }
}

void vlc_HandleStomp(u8 frame)
{
    VolcanoScale& c = gVolcanoScale;
    // A frame that lasts several calls is acted on once, so the item is removed and the follow-up
    // queued a single time.
    if (frame == gVolcanoLastStompFrame) return;
    gVolcanoLastStompFrame = frame;
    if (frame == FRAME_LIFT) {
        if (c.state == 1) {
            scr_ShowObjects(BUCKET);
            inv_RemoveItem("Q_EIMER", 1);
            crt_SetPopopMode(POPOP_HOLD);
            // tim_Add takes the delay before the step, the reverse of After: step 10 runs after
            // 1200 ms.
            tim_Add(vlc_CrushBucket, 1200, 10);
        } else if (c.state == 2) {
            crt_SetPopopMode(POPOP_HOLD);
            tim_Add(vlc_ReturnFlatBucket, 500, 10);
        }
        return;
    }
    if (frame != FRAME_DOWN) return;
    if (c.state == 0) {
        wth_ShakeScreen(1, 2);
        PlayStomp("STEP");
    } else if (c.state == 1) {
        wth_ShakeScreen(2, 3);
        PlayStomp("CRASH");
        c.state = 2;
    }
    c.stompRunning = 0;
    // The latch is set by vlc_RunStompRule on calls that start no random stomp, including those
    // while one is running.
    if (c.releaseLatch) crt_SetPopopMode(POPOP_RUN);
}

void vlc_CrushBucket(int step)
{
    switch (step) {
    case 10:
        crt_SetPopopMode(POPOP_STOMP);
        After(vlc_CrushBucket, 20, 150);
        break;
    case 20:
        scr_HideObjects(BUCKET);
        After(vlc_CrushBucket, 30, 550);
        break;
    case 30: scr_ShowObjects(FLAT_BUCKET); break;
    default: break;
    }
}

void vlc_ReturnFlatBucket(int step)
{
    switch (step) {
    case 10:
        scr_HideObjects(FLAT_BUCKET);
        inv_AddItem("Q_EIMERP", 1);
        After(vlc_ReturnFlatBucket, 20, 500);
        break;
    case 20:
        crt_SetPopopMode(POPOP_STOMP);
        gVolcanoScale.state = 0;
        break;
    default: break;
    }
}

void vlc_PlaceBucketOnScale(int step)
{
    StepRoutine self = vlc_PlaceBucketOnScale;
    VolcanoScale& c = gVolcanoScale;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        // The state stays 0 until step 20, so this flag is what holds off random stomps while the
        // hero walks.
        c.bucketSequence = 1;
        gVolcanoState.bucketOnScale = 1;
        cam_MoveTo(kScaleView, 199, 60, 60);
        vlc_FaceHeroTowards(kWalkPoint);
        After(self, 10, 800);
        break;
    case 10: {
        const int d = cam_WalkObject(HERO, kWalkPoint, 180);
        // The walk's result serves as a delay: with d = 1000 the hero is stopped after 1000 ms and
        // step 20 follows at 1700.
        After(self, 15, d);
        After(self, 20, d + 700);
        break;
    }
    case 15: cam_StopObject(HERO); break;
    case 20:
        vlc_FaceHeroTowards(kScaleView);
        cam_MoveTo(kHighView, 199, 50, 30);
        c.state = 1;
        After(self, 30, 1000);
        break;
    case 30: After(self, 50, 2000); break;
    case 50:
        cam_MoveToHero(60, 60);
        After(self, 60, 1500);
        break;
    case 60:
        // The conversation is given step -1, which lands in the default branch and ends the cut
        // scene.
        scr_QueueConversation("ASPOPHOP_QH1TALK", self, -1);
        c.bucketSequence = 0;
        break;
    default: cam_EndCutScene(); break;
    }
}
