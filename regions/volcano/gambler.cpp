// regions/volcano/gambler.cpp — the gambler's ball game across the pond: he throws the hero's blue
// ball and his own red one, and the magnet, when it is turned, draws the blue one into the cup; the
// hero wins the prayer coin, or after his first loss the gambler's wife leaves her place.
#include "audio/sound.h"
#include "foundation/random.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/decal.h"
#include "render/model.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

VolcanoGamble gVolcanoGamble;

static const char* const HERO = nullptr;
static const char* const GAMBLER = "ZOCKER";
static const char* const WIFE = "ZOCKERWOMAN";
static const char* const BLUE = "BLUEBALL";
static const char* const RED = "REDBALL";

static const i32 kGamblerPlace[3] = { 68136, 0, 174981 };   // G0
static const i32 kHeroPlace[3] = { 67194, 0, 171724 };      // G1
static const i32 kGamblerWalk[3] = { 63488, 0, 176128 };    // G2
static const i32 kGameView[3] = { 75776, 0, 176128 };       // G3
static const i32 kWifeLeaves[3] = { 91033, 0, 148480 };     // G4
static const i32 kWifeView[3] = { 89948, 0, 163614 };       // G5
// Start, via and end of each ball's throw.
static const i32 kBluePath[3][3] = { { 69365, 0, 175308 }, { 79216, 0, 175063 }, { 81694, 0, 175104 } };
static const i32 kRedPath[3][3] = { { 69365, 0, 176128 }, { 79216, 0, 176128 }, { 81694, 0, 176128 } };

// Where the hero stands in the gambler's way at the start: west of x and within z's band.
constexpr i32 IN_THE_WAY_X = 66764;
constexpr i32 IN_THE_WAY_Z0 = 173814, IN_THE_WAY_Z1 = 177991;
constexpr int ARRIVAL = 401;
constexpr int SLOWEST = 11;   // a slower leg flies at CREEP instead
constexpr int CREEP = 20;
constexpr i16 SPLASH_LIFE = 550;
constexpr u16 SPLASH_HALF = 1024;

static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static int Walk(const char* name, const i32 to[3], int speed) { return cam_WalkObject(name, to, speed); }
static VolcanoGambleBall* Ball(GameObject* o) { return vlc_Area<VolcanoGambleBall>(o); }

// A ball not yet thrown lies still until its throw is set up.
void vlc_InitGambleBall(GameObject* obj)
{
    *Ball(obj) = {};
    Ball(obj)->landed = 1;
    obj->flagsA |= ofa_CUTSCENE;
    obj->behave = vlc_UpdateGambleBall;
}

bool vlc_FlyBallLeg(GameObject* ball, const i32 from[3], const i32 to[3], int mode, SoundChannel* sound)
{
    if (obj_GetDistance(ball->pos, to) < ARRIVAL) {
        ball->speed = 0;
        return true;
    }
    const VolcanoGambleBall* b = Ball(ball);
    const int total = obj_GetDistance(b->start, b->end);
    int d = mode, volume = mode;
    if (mode == 1 || mode == 2) {
        d = obj_GetDistance(mode == 1 ? to : from, ball->pos);
        // A throw that starts at its end has no share to give.
        volume = total > 0 ? int(i64(d) * 100 / total) : 0;
    }
    snd_ModifyChannel(sound, 0, volume, -1);
    const int speed = d / 20;
    ball->speed = i16(speed < SLOWEST ? CREEP : speed);
    ball->yaw = u16(ai_GetHeading(from, to));
    return false;
}

static void Splash(const VolcanoGambleBall* b, const i32 at[3])
{
    Decal* d =
        dcl_Create(at, ren_FindTextureRect("FX_WATER_RIPPLE"), u16(mth_Rand()), SPLASH_HALF, SPLASH_HALF, dcf_GROWING);
    if (!d) return;
    d->life = SPLASH_LIFE;
    d->colour[0] = b->redSplash ? 255 : 0;
}

static SoundChannel* PlayAt(const char* name, const i32 at[3], SoundChannel** handle)
{
    const int index = snd_FindSound(name);
    return index >= 0 ? snd_PlaySound(index, 4096, -1, -1, sndf_3D, at, handle) : nullptr;
}

// A leg of a path between the throw's points (0 start, 1 via, 2 end, 3 half-way from via to end),
// or the splash at the end.
struct BallLeg {
    u8 from, to;
    u8 mode;   // SPLASH: no flight
};
constexpr u8 SPLASH = 0;
static const BallLeg kMagnetLegs[] = { { 0, 1, 1 }, { 0, 0, SPLASH }, { 1, 2, 1 } };
static const BallLeg kPlainLegs[] = { { 0, 2, 1 }, { 0, 0, SPLASH }, { 2, 3, 2 }, { 3, 1, 1 } };

// One frame of the path's current leg; true once its last leg has ended.
template <int N>
static bool FlyPath(GameObject* ball, VolcanoGambleBall* b, u8& leg, const BallLeg (&legs)[N])
{
    i32 half[3];
    for (int k = 0; k < 3; k++) half[k] = b->via[k] + (b->end[k] - b->via[k]) / 2;
    const i32* points[4] = { b->start, b->via, b->end, half };
    if (leg < N) {
        const BallLeg& l = legs[leg];
        if (l.mode == SPLASH) {
            Splash(b, b->end);
            leg++;
        } else if (vlc_FlyBallLeg(ball, points[l.from], points[l.to], l.mode, gVolcanoGamble.ballSound)) {
            leg++;
        }
    }
    return leg >= N;
}

void vlc_UpdateGambleBall(GameObject* ball)
{
    VolcanoGambleBall* b = Ball(ball);
    if (b->landed) return;
    VolcanoGamble& g = gVolcanoGamble;
    if (!g.ballSound) {
        PlayAt("BOMBFALL", b->via, nullptr);
        g.ballSound = PlayAt("MAGNET", b->via, &g.ballSound);
    }
    const bool done =
        b->magnetPath ? FlyPath(ball, b, g.magnetPathLeg, kMagnetLegs) : FlyPath(ball, b, g.plainPathLeg, kPlainLegs);
    if (!done) return;
    b->landed = 1;
    snd_StopChannel(g.ballSound);
    g.ballSound = nullptr;
}

// The thrown ball's landed byte only: clearing the other's too sent a ball lying in the pond off
// along its first leg again while this one flew.
static void SetUpThrow(const char* name, const i32 (&path)[3][3], u8 magnetPath, u8 redSplash)
{
    cam_PlaceObject(name, path[0]);
    gVolcanoGamble.magnetPathLeg = gVolcanoGamble.plainPathLeg = 0;
    GameObject* ball = obj_FindByName(name, 0);
    if (ball && ball->behave == vlc_UpdateGambleBall) {
        VolcanoGambleBall* b = Ball(ball);
        for (int k = 0; k < 3; k++) b->start[k] = path[0][k], b->via[k] = path[1][k], b->end[k] = path[2][k];
        b->magnetPath = magnetPath;
        b->redSplash = redSplash;
        b->landed = 0;
    }
    scr_ShowObjects(name);
}

static bool HeroInTheWay()
{
    const GameObject* hero = gHeroObject;
    return hero && hero->pos[0] < IN_THE_WAY_X && hero->pos[2] >= IN_THE_WAY_Z0 && hero->pos[2] < IN_THE_WAY_Z1;
}

// The result: the coin when the magnet drew the blue ball in, else the gambler's laugh.
static void Verdict(StepRoutine self)
{
    VolcanoState& s = gVolcanoState;
    cam_MarkObject(GAMBLER);
    if (!s.magnetTurned) {
        scr_QueueConversation("ASGAMBLER_YOULOOSE", self, s.gamblerWifeGone ? 180 : 150);
        return;
    }
    scr_QueueConversation("ASGAMBLER_YOUWIN", self, 180);
    inv_AddItem("Q_COIN_B", 1);
    s.coinsFound++;
    s.gamblerBeaten = 1;
    quest_AddDone("QUESTLOG_FINDZOCKERCHEAT");
    hero_AddExperience(-7000, 0);
}

void vlc_RunGamblerGame(int step)
{
    StepRoutine self = vlc_RunGamblerGame;
    VolcanoState& s = gVolcanoState;
    switch (step) {
    case 0:
        quest_Add("QUESTLOG_FINDZOCKERCHEAT");
        cam_BeginCutScene();
        cam_MoveTo(kGamblerPlace, 230, 30, 100);
        if (HeroInTheWay()) After(self, 15, Walk(HERO, kHeroPlace, 230));
        After(self, 10, 600);
        break;
    case 10:
        cam_TurnObject(GAMBLER, 270);
        After(self, 20, 1000);
        break;
    case 15:
        cam_StopObject(HERO);
        cam_TurnObject(HERO, 180);
        break;
    case 20: After(self, 30, Walk(GAMBLER, kGamblerWalk, 110)); break;
    case 30:
        cam_StopObject(GAMBLER);
        cam_MoveTo(kGameView, 270, 40, 80);
        cam_TurnObject(GAMBLER, 90);
        After(self, 40, 800);
        break;
    case 40: After(self, 50, Walk(HERO, kGamblerPlace, 180)); break;
    case 50:
        cam_TurnObject(HERO, 90);
        After(self, 60, 1000);
        break;
    case 60:
        SetUpThrow(BLUE, kBluePath, s.magnetTurned ? 1 : 0, 0);
        After(self, 65, 6000);
        break;
    case 65:
        vlc_FaceHeroTowards(kHeroPlace);
        After(self, 67, 700);
        break;
    case 67: After(self, 68, Walk(HERO, kHeroPlace, 180)); break;
    case 68:
        cam_StopObject(HERO);
        cam_TurnObject(HERO, 125);
        cam_MarkObject(GAMBLER);
        if (s.magnetTurned)
            After(self, 70, 800);
        else
            scr_QueueConversation("ASGAMBLER_SHOWYAHOW", self, 70);
        break;
    case 70:
        cam_ClearMarks();
        After(self, 80, Walk(GAMBLER, kGamblerPlace, 110));
        break;
    case 80:
        cam_StopObject(GAMBLER);
        After(self, 90, 500);
        break;
    case 90:
        SetUpThrow(RED, kRedPath, s.magnetTurned ? 0 : 1, 1);
        npc_PlaySpecialAnim(GAMBLER, 800);
        After(self, 100, 5000);
        break;
    case 100: After(self, 110, Walk(GAMBLER, kBluePath[1], 180)); break;
    case 110:
        cam_StopObject(GAMBLER);
        scr_HideObjects(RED);
        cam_TurnObject(GAMBLER, 270);
        After(self, 125, 200);
        After(self, 120, 1000);
        break;
    case 120: After(self, 130, Walk(GAMBLER, kGamblerPlace, 110)); break;
    case 125: scr_HideObjects(BLUE); break;
    case 130:
        cam_StopObject(GAMBLER);
        cam_TurnObject(GAMBLER, 336);
        After(self, 140, 1000);
        break;
    case 140: Verdict(self); break;
    case 150:
        cam_ClearMarks();
        trg_MarkZoneDone("W_ZOCKERWOMAN");
        s.gamblerWifeGone = 1;
        cam_MoveTo(kWifeView, 169, 60, 70);
        After(self, 160, 1300);
        break;
    case 160: {
        const int d = Walk(WIFE, kWifeLeaves, 180);
        After(self, 170, d);
        After(self, 165, 2 * (d / 3));
        break;
    }
    case 165: break;
    case 170:
        cam_StopObject(WIFE);
        scr_HideObjects(WIFE);
        After(self, 180, 400);
        break;
    case 180:
        cam_ClearMarks();
        cam_MoveToHero(60, 60);
        After(self, -1, 2000);
        break;
    default: cam_EndCutScene(); break;
    }
}
