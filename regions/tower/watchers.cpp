// regions/tower/watchers.cpp — the eyes in the walls, which turn away and darken while the camera is
// near and twitch now and then, and the bridge pieces that shrink away in a snow of flakes as they fall.
#include <initializer_list>

#include "foundation/units.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/particle.h"
#include "world/object.h"

// --- the eyes ----------------------------------------------------------------------------------

constexpr i32 EYES_TURN = 4096;   // a turn away or back, in progress
constexpr i32 EYES_BRIGHT = 200;

TowerEyesArea* twr_Eyes(GameObject* eyes)
{
    static_assert(sizeof(TowerEyesArea) <= sizeof(ObjectClassArea));
    return reinterpret_cast<TowerEyesArea*>(eyes->area.raw);
}

static void SetColour(GameObject* o, i32 c) { o->colour[0] = o->colour[1] = o->colour[2] = u8(c); }

void twr_InitEyes(GameObject* eyes)
{
    eyes->behave = twr_UpdateEyes;
    TowerEyesArea& e = *twr_Eyes(eyes);
    e = {};
    e.baseHeading = eyes->yaw;
    e.baseHeightScale = eyes->scale[1] - 5;
    for (int k = 0; k < 3; k++) e.home[k] = eyes->pos[k];
    SetColour(eyes, EYES_BRIGHT);
}

// Half a turn away and dark while the camera is near; back and bright once it leaves.
static void LookAwayOrBack(GameObject* eyes, TowerEyesArea& e)
{
    e.progress += frm_Scale(32);
    const bool far = eyes->camDist >= EYES_FAR;
    if (!far && e.eyeState == 0) e.eyeState = 1, e.progress = 0;
    if (far && e.eyeState == 2) e.eyeState = 3, e.progress = 0;
    if (e.eyeState != 1 && e.eyeState != 3) return;
    e.progress += frm_Scale(256);
    if (e.progress >= EYES_TURN) {
        e.progress = EYES_TURN;
        e.eyeState = e.eyeState == 1 ? 2 : 0;
    }
    const i32 shade = e.progress * EYES_BRIGHT / EYES_TURN;
    const i32 turn = 2 * e.progress < 2048 ? 2 * e.progress : 2048;
    // The state just ended shows the last frame of its own turn.
    const bool away = e.eyeState == 1 || e.eyeState == 2;
    SetColour(eyes, away ? EYES_BRIGHT - shade : shade);
    eyes->yaw = u16(away ? e.baseHeading + turn : e.baseHeading - turn + 2048);
}

static bool TwitchDone(TowerEyesArea& e, i32 rate, i32 end)
{
    e.twitchProgress += frm_Scale(rate);
    if (e.twitchProgress < end) return false;
    e.twitchProgress = end;
    e.twitchMode = 0;
    return true;
}

static void Twitch(GameObject* eyes, TowerEyesArea& e)
{
    switch (e.twitchMode) {
    case 0:
        if (e.twitchWait >= 0) e.twitchWait -= frm_Scale(16);
        if (e.twitchWait < 1) {
            e.twitchProgress = 0;
            e.twitchMode = u8(1 + ((mth_Rand() >> 2) & 3));
            e.twitchWait = 1000 + (mth_Rand() & 1023);
        }
        break;
    case 1: {   // a blink: shut while the sine is positive
        TwitchDone(e, 84, 2048);
        const i32 open = (4096 - ang_Sin(e.twitchProgress)) >> 12;
        eyes->scale[1] = u16(e.baseHeightScale * open + 5);
        break;
    }
    case 2:   // a shake, now of the roll, now of the heading
        if (TwitchDone(e, 200, 4096)) {
            eyes->yaw = u16(e.baseHeading);
            eyes->roll = 0;
        } else if ((mth_Rand() & 4095) <= 2000) {
            eyes->roll = u16(ang_Cos(2 * e.twitchProgress) >> 4);
        } else {
            eyes->yaw = u16(e.baseHeading + (ang_Sin(e.twitchProgress) >> 3));
        }
        break;
    case 3:
    case 4:   // a hop, the last frame too
        if (TwitchDone(e, 200, 4096)) {
            for (int k = 0; k < 3; k++) eyes->pos[k] = e.home[k];
        }
        eyes->pos[1] = e.home[1] + ((((mth_Rand() & 511) - 255) * e.twitchProgress) >> 12);
        eyes->roll = u16(ang_Sin(2 * e.twitchProgress) >> 3);
        break;
    default: break;
    }
}

void twr_UpdateEyes(GameObject* eyes)
{
    TowerEyesArea& e = *twr_Eyes(eyes);
    LookAwayOrBack(eyes, e);
    Twitch(eyes, e);
}

// --- the falling bridge --------------------------------------------------------------------------

// A life run out below 0 leaves no size at all.
void twr_ShrinkByLife(GameObject* o, i32 fullLife)
{
    const i32 life = i16(o->life);
    const u16 s = u16(life > 0 ? life * 256 / fullLife : 0);
    o->scale[0] = o->scale[1] = o->scale[2] = s;
}

void twr_InitFallingBridge(GameObject* piece)
{
    piece->hitPoints = BRIDGE_STANDING;
    piece->behave = twr_UpdateFallingBridge;
    piece->draw = twr_DrawFallingBridge;
    piece->typeMask |= 0x2800000;
    piece->flagsA |= ofa_CUTSCENE;
}

// It shrinks to nothing over its life and tumbles; a piece that lands first is gone on landing.
void twr_UpdateFallingBridge(GameObject* piece)
{
    if (piece->hitPoints == BRIDGE_COLLAPSE) {
        piece->hitPoints = BRIDGE_FALLING;
        piece->flagsA = (piece->flagsA & ~(ofa_GROUND | ofa_CONTACTS | ofa_TERRAIN)) | ofa_GRAVITY;
        piece->gravity = 2048;
        piece->life = BRIDGE_LIFE;
        return;
    }
    if (piece->hitPoints != BRIDGE_FALLING) return;
    twr_ShrinkByLife(piece, BRIDGE_LIFE);
    for (u16* a : { &piece->yaw, &piece->pitch, &piece->roll }) *a = u16(*a + frm_Scale(mth_Rand() >> 9));
    if (piece->pos[1] == piece->ground) piece->flagsA |= ofa_REMOVED;
}

void twr_DrawFallingBridge(GameObject* piece)
{
    if (piece->fallSpeed <= 0) return;
    Sprite* flake = anm_FindSprite("W_SNOWFLAKE");
    for (int n = 0; n < 6; n++) {
        Particle* p = prt_Create(1);
        if (!p) return;
        p->pos[0] = piece->pos[0] + ((((mth_Rand() - 16384) >> 4) * piece->scale[0]) >> 8);
        p->pos[1] = piece->pos[1];
        p->pos[2] = piece->pos[2] + ((((mth_Rand() - 16384) >> 5) * piece->scale[1]) >> 8);
        p->sprite = flake;
        p->colour[0] = p->colour[1] = p->colour[2] = 160;
        p->life = 120;
        p->vx = p->vz = 0;
        p->vy = i16(-(piece->fallSpeed >> 8));
        p->fadeSpeed = 0;
        p->fade = 256;
        p->size = i16(16384 + (mth_Rand() >> 2));
    }
}
