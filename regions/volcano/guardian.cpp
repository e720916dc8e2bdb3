// regions/volcano/guardian.cpp — the monolith hall: the chain of twelve monoliths and the crystals
// they brighten, the guardian's beam show, eyes and power-up, and his riddle of six questions.
#include <cstdio>
#include <initializer_list>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/light.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "shell/levelblob.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"

// The same start values stand in vlc_ResetBeams, so a change here belongs there too. The last
// three numbers are the hub from which the beams leave.
VolcanoBeams gVolcanoBeams = { 0, 3, 0, 0, nullptr, nullptr, 10, 10, 0, 0, 0, 0, { 221736, 18432, 109649 } };
VolcanoRiddle gVolcanoRiddle = { 0, 1, 0, {}, 0, {} };

// Indexed by the number in the question's key. An entry of 1 makes step -55 of
// vlc_RunGuardianRiddle the right reply, and 0 makes it step 55; question 0 holds 1, so -55 is
// right.
const u8 kGuardianAnswers[GUARDIAN_QUESTIONS] = { 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0 };

// Crystal c is brightened by the monoliths of its row and hums at one of them.
static const u8 kCrystalMonoliths[4][3] = { { 1, 9, 12 }, { 2, 5, 8 }, { 3, 7, 11 }, { 4, 6, 11 } };
// Numbers count from one here and in the rows above, so the lookup subtracts one: 11 reads
// kVolcanoMonoliths[10].
static const u8 kCrystalHumAt[4] = { 1, 6, 8, 11 };

static const i32 kEyeA[3] = { 245698, 17612, 111718 };
static const i32 kEyeB[3] = { 245698, 17612, 107315 };
static const i32 kShieldHum[3] = { 241664, 17612, 109588 };
static const i32 kPowerPoint[3] = { 225177, 9728, 118865 };
static const i32 kPowerSound[3] = { 243752, 16179, 116756 };
static const i32 kGuardianView[3] = { 240742, 13066, 109834 };
static const i32 kApproachView[3] = { 249548, 10752, 113418 };
static const i32 kHallCentre[3] = { 222924, 9728, 108339 };
static const i32 kBeamViews[4][3] = {
    { 218071, 17920, 117678 }, { 226467, 17920, 117678 }, { 226467, 17920, 101294 }, { 218071, 17920, 101294 } };
static const i32 kHubY = 18432;

// Shared by two timers that run at different rates: the beam show adds frm_Scale(7) per call, the
// power-up frm_Scale(10). Changing it alters both.
constexpr i32 BEAM_PERIOD = 150;
// A crystal's row names three monoliths, so a full chain adds 3 * 1365 = 4095 to its light.
constexpr i32 CRYSTAL_STEP = 1365;
constexpr int HUM_STEP = 40;
constexpr int QUESTIONS_PER_RUN = 6;
constexpr int BONUS = 12000;

// With mth_Rand below 32768 the result runs from 0 to n - 1: for n = 3 the largest draw gives
// 32767 * 3 / 32768 = 2.
static i32 R(i32 n) { return mth_Rand() * n / 32768; }
// Takes the step before the delay, the reverse of tim_Add, and turns a negative delay into zero.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static void Sound(const char* name, i16 pitch, const i32 at[3], int volume = -1, SoundChannel** handle = nullptr)
{
    snd_PlaySound(snd_FindSound(name), pitch, volume, -1, sndf_3D, at, handle);
}
// A blue lightning ribbon; its wave values drawn in order, which a call's arguments do not keep.
static void Ribbon(const i32 from[3], const i32 to[3], i32 width, i32 p = 300)
{
    const i32 phase1 = R(500), step1 = R(500), phase2 = R(500), step2 = R(900);
    gVolcanoArcCalls.drawBeam(from, to, gVolcanoDungeon.beamLightning, width, u32(phase1), p, step1, u32(phase2), p,
                              step2, 0, nullptr, 0, 16, 100);
}
static void DrawGlow(const i32 at[3], i32 size, int r, int g, int b, u32 flags, int style)
{
    gVolcanoCalls.drawGlow(at, u32(size), r, g, b, flags, style);
}

// Since both hum handles become null, the next call of vlc_RunMonolithBeams or
// vlc_DrawGuardianEyes starts its hum anew.
void vlc_ResetBeams()
{
    gVolcanoBeams = { 0, 3, 0, 0, nullptr, nullptr, 10, 10, 0, 0, 0, 0, { 221736, kHubY, 109649 } };
}

// --- The chain ---------------------------------------------------------------------------------

void vlc_TouchMonolith(i8 n)
{
    // The chain must be touched in order. With progress at 4, touching 3 does nothing, 5 moves
    // progress to 5, and 7 is a wrong touch that throws the hero back.
    VolcanoState& s = gVolcanoState;
    // Only the twelve monoliths have points: any other number touches nothing.
    if (n < 1 || n > VOLCANO_MONOLITHS || n <= i8(s.monolithProgress)) return;
    if (n == i8(s.monolithProgress) + 1) {
        s.monolithProgress = u8(n);
        vlc_UpdateCrystalLights(u8(n));
    } else if (s.wrongMonolith == 0 && gHeroObject) {
        GameObject* hero = gHeroObject;
        const i32* point = kVolcanoMonoliths[n - 1];
        // Holds the wrong monolith counted from zero. A wrong touch skips at least one number, so
        // from a progress of 0 the lowest is 2, stored as 1; the nonzero value then bars a second
        // punishment until it is cleared.
        s.wrongMonolith = u8(n - 1);
        for (int i = 0; i < 16; i++) Ribbon(point, hero->pos, 409);
        hero->flagsB = 0;
        const i8 blood = hero->bloodColour;
        // Set to -1 just for the knock-back and put back straight after, so the hero keeps his own
        // blood colour.
        hero->bloodColour = -1;
        obj_KnockBack(hero, nullptr, point, 1024);
        hero->bloodColour = blood;
        hero->flagsB |= 0x80000;
        Sound("LIGHTNING", 4096, hero->pos, 10);
        scr_QueueLine("QH_THEWRONGONE");
    }
    // Stage 3 keeps the beam show, which touches the same monoliths while the stage is 2, from
    // starting the closing scene. With progress at twelve the early return above catches further
    // touches, so the scene starts on the completing touch alone.
    if (s.guardianStage == 3 && s.monolithProgress == VOLCANO_MONOLITHS) vlc_RunRiddleSolved(0);
}

// Takes a monolith number, or 254 and 255, which match no row: they switch the flicker on and off
// and leave the stored light unchanged.
void vlc_UpdateCrystalLights(u8 n)
{
    VolcanoFrame& f = gVolcanoFrame;
    Light* const* lights = gVolcanoDungeon.crystalLights;
    if (n == 255 || n == 254)
        for (int c = 0; c < 4; c++)
            if (lights[c]) lgt_SetFlicker(lights[c], n == 255 ? 0 : 80, i16(n == 255 ? 0 : 1524));
    // Monolith 11 stands in two rows and brightens two crystals at once; 10 stands in none, so
    // touching it changes no light.
    for (int c = 0; c < 4; c++) {
        bool lit = false;
        for (u8 m : kCrystalMonoliths[c]) lit = lit || m == n;
        if (!lit) continue;
        f.crystalLight[c] += CRYSTAL_STEP;
        if (!f.crystalHum[c]) {
            // The first monolith starts the hum at volume 40 and later ones add 40 to the
            // channel's current volume. If no channel was given, the handle stays null and the
            // next monolith tries the start again.
            Sound("CRYSTAL", 2048, kVolcanoMonoliths[kCrystalHumAt[c] - 1], -1, &f.crystalHum[c]);
            if (f.crystalHum[c]) snd_ModifyChannel(f.crystalHum[c], -1, HUM_STEP, -1);
        } else {
            snd_ModifyChannel(f.crystalHum[c], -1, f.crystalHum[c]->volume + HUM_STEP, -1);
        }
    }
    // Writes the stored light to all four lamps, not just the changed ones, so a call with any
    // number brings them in line with gVolcanoFrame.
    for (int c = 0; c < 4; c++)
        if (lights[c]) lgt_SetIntensity(lights[c], f.crystalLight[c]);
}

// A particle moved a random distance around the point, in a random direction.
static Particle* ScatteredParticle(const i32 at[3], i32 r)
{
    Particle* p = prt_Create(1);
    if (!p) return nullptr;
    // A full turn is 4096 units, so the mask picks any direction. The offset lies in the x-z plane
    // and the height stays that of the point; a negative r merely points the other way.
    const i32 a = mth_Rand() & 4095;
    p->pos[0] = at[0] + ang_Sin(a) * r / 4096, p->pos[1] = at[1], p->pos[2] = at[2] - ang_Cos(a) * r / 4096;
    // Callers set a single axis afterwards and rely on the others being zero.
    p->vx = p->vy = p->vz = 0;
    p->life = 720;
    p->fade = 16, p->fadeSpeed = 0;
    return p;
}

void vlc_EmitResetSparks()
{
    VolcanoBeams& b = gVolcanoBeams;
    // A saved progress byte may hold anything: the sparks stop at the twelfth monolith.
    const int lit = gVolcanoState.monolithProgress > VOLCANO_MONOLITHS ? VOLCANO_MONOLITHS : gVolcanoState.monolithProgress;
    for (int i = 0; i < lit; i++) {
        // The draw gives 0 to 818, so the offset runs from -409 to 409.
        Particle* p = ScatteredParticle(kVolcanoMonoliths[i], mth_Rand() * 819 / 32768 - 409);
        if (!p) continue;
        // All sparks of one call share the phase, which moves on once after the loop, so their
        // speeds swing together between about -20 and 20, each along a random axis.
        const i16 v = i16(ang_Sin(b.sparkPhase) / 200);
        const int axis = R(3);
        (axis == 0 ? p->vx : axis == 1 ? p->vy : p->vz) = v;
        p->colour[0] = 128, p->colour[1] = 32, p->colour[2] = 255;
        p->size = 8000;
        p->sprite = gVolcanoDungeon.beamPlasma;
    }
    b.sparkPhase += frm_Scale(100);
}

// Runs one frame of the show that vlc_RunGuardianRiddle switches on through beamLoopOn. The beams
// walk along the monoliths from beamIndex, up to beamCount at a time, and the show switches itself
// off past the twelfth.
void vlc_RunMonolithBeams()
{
    VolcanoBeams& b = gVolcanoBeams;
    VolcanoFrame& f = gVolcanoFrame;
    if (!b.beamHum) Sound("BEAMLOOP", 4096, b.hub, -1, &b.beamHum);
    // The timer is zero at the start of a period, so this must come before it is advanced; a
    // period without beams stays silent.
    if (b.beamTimer == 0 && b.beamCount != 0) Sound("LIGHTNING", 4096, b.hub);
    b.beamTimer += frm_Scale(7);
    // Computed from the fixed height instead of added to the last one, so the hub swings about
    // 2048 either side of 18432 without drifting.
    b.hub[1] = kHubY + ang_Sin(b.beamPhase) / 2;
    for (int k = 0; k < 3; k++)
        if (b.beamCount > k && b.beamIndex + k < VOLCANO_MONOLITHS) {
            Ribbon(b.hub, kVolcanoMonoliths[b.beamIndex + k], 614);
            // Lights the chain in the order the beams move. With beamIndex 4 and two beams it
            // touches 5 and 6; the repeats on later frames are ignored because progress has
            // already reached them.
            vlc_TouchMonolith(i8(b.beamIndex + k + 1));
        }
    Ribbon(kEyeA, b.hub, 1536);
    Ribbon(kEyeB, b.hub, 1536);
    DrawGlow(b.hub, 250, 64, 32, 128, 7, 3);
    DrawGlow(b.hub, 600 + ang_Sin(b.beamPhase) / 40, 127, 32, 255, 9, 4);
    // Half a turn behind the glow above, so one shrinks while the other swells, both between about
    // 498 and 702.
    DrawGlow(b.hub, 600 + ang_Sin(b.beamPhase - 2048) / 40, 127, 127, 127, 1, 3);
    b.beamPhase += frm_Scale(60);
    if (b.beamTimer >= BEAM_PERIOD) {
        // Must use the old count before a new one is drawn, or monoliths would be skipped or
        // struck twice. The new count is 1 or 2 with three chances in eight each, and 0 with one
        // in four, which holds the beams back for a period.
        b.beamIndex += b.beamCount;
        b.beamTimer = 0;
        b.beamCount = (mth_Rand() & 1) ? 2 : 1;
        if ((mth_Rand() & 3) == 0) b.beamCount = 0;
    }
    if (b.beamIndex >= VOLCANO_MONOLITHS) {
        b.beamIndex = 0;
        b.beamTimer = 0;
        f.beamLoopOn = 0;
        if (b.beamHum) snd_StopChannel(b.beamHum);
        b.beamHum = nullptr;
    }
}

// The glow grows with the timer up to 400, dropping out whenever the timer divides by three, which
// makes it flicker. It then jumps to 498, shrinks to 400 at 499 and stays there in a brighter
// green.
void vlc_DrawGuardianEyes()
{
    VolcanoBeams& b = gVolcanoBeams;
    if (!b.shieldHum) Sound("SHIELDLOOP", 2048, kShieldHum, -1, &b.shieldHum);
    if (vlc_IsInMapWindow(kEyeA) && vlc_IsInMapWindow(kEyeB)) {
        const i32 t = b.eyeTimer;
        for (const i32* eye : { kEyeA, kEyeB }) {
            if (t <= 400 && t % 3 != 0) DrawGlow(eye, t, 0, 175, 0, 9, 5);
            else if (t > 400 && t < 500) DrawGlow(eye, 899 - t, 0, 175, 0, 9, 5);
            else if (t >= 500) DrawGlow(eye, 400, 0, 255, 0, 25, 5);
        }
    }
    // Advances even when the eyes are outside the map window, so they may come into view already
    // fully lit.
    b.eyeTimer += frm_Scale(10);
}

// Lightning strikes the monoliths in turn until powerTimer reaches 4000, and dust rises from 3600
// to 5500, so the two overlap for a while.
void vlc_RunGuardianPowerUp()
{
    VolcanoBeams& b = gVolcanoBeams;
    if (b.powerTimer < 4000) {
        // If frm_Scale returned its argument unchanged, a monolith would keep the lightning for 15
        // calls, in which powerTimer gains 255; twelve take about 3060, which fits below the limit
        // of 4000.
        if (b.chargeIndex < VOLCANO_MONOLITHS) {
            const i32* monolith = kVolcanoMonoliths[b.chargeIndex];
            // Bolts come at random while flashTimer is below 100, then pause until it passes a
            // limit drawn between 140 and 189.
            if (b.flashTimer < 100 && (mth_Rand() & 1)) {
                Sound("LIGHTNING", 4096, monolith);
                Ribbon(kPowerPoint, monolith, 614);
                if (Glow* g = glw_Create(kPowerPoint, 120, 16, 0)) {
                    g->velocity[0] = i16((mth_Rand() & 511) - 256), g->velocity[1] = i16(mth_Rand() & 511);
                    g->velocity[2] = i16((mth_Rand() & 511) - 256);
                    g->colour[0] = 128, g->colour[1] = 64, g->colour[2] = 255;
                    g->life = i16(500 + R(500)), g->lifeRate = 80;
                }
                DrawGlow(kPowerPoint, 300 + ang_Sin(b.powerTimer) / 80, 127, 0, 255, 129, 0);
            }
            b.flashTimer += frm_Scale(10);
            if (b.flashTimer >= 140 + R(50)) b.flashTimer = 0;
        }
        if (b.chargeTimer >= BEAM_PERIOD) {
            b.chargeTimer = 0;
            b.chargeIndex++;
        }
        b.chargeTimer += frm_Scale(10);
    }
    if (b.chargeIndex == VOLCANO_MONOLITHS) Sound("POWER UP", 4096, kPowerSound);
    if (b.powerTimer >= 3600 && b.powerTimer < 5500) {
        // The dust spreads as time goes on: the radius stays below 2100 at 3600 and may come close
        // to 4000 at the end.
        const i32 r = R(b.powerTimer - 1500);
        if (Particle* p = ScatteredParticle(kPowerPoint, r)) {
            if (r == 1) p->vy = i16(ang_Sin(b.powerTimer) / 180);
            p->colour[0] = 255, p->colour[1] = 255, p->colour[2] = 48;
            p->size = 10000;
            p->sprite = gVolcanoDungeon.beamDust;
        }
    }
    b.powerTimer += frm_Scale(17);
}

// --- The riddle --------------------------------------------------------------------------------

void vlc_ResetRiddle()
{
    VolcanoRiddle& q = gVolcanoRiddle;
    // allCorrect starts at 1 and answers can only clear it, so one wrong reply decides the run.
    q.questionsAsked = 0, q.allCorrect = 1, q.currentQuestion = 0, q.historyCount = 0;
}

int vlc_PickQuestion()
{
    VolcanoRiddle& q = gVolcanoRiddle;
    // Guards the write into the history below; Ask takes -1 as the sign to go to the verdict.
    if (q.historyCount < 0 || q.historyCount >= GUARDIAN_HISTORY) return -1;
    for (;;) {
        const int n = mth_Rand() * GUARDIAN_QUESTIONS / 32768;
        bool used = false;
        for (u8 h : q.questionHistory) used = used || h == n;
        if (used) continue;
        q.questionHistory[q.historyCount++] = u8(n);
        return n;
    }
}

static void Ask()
{
    VolcanoRiddle& q = gVolcanoRiddle;
    const int n = vlc_PickQuestion();
    if (n < 0) {   // a full history has no question left to ask
        After(vlc_RunGuardianRiddle, 60, 1000);
        return;
    }
    q.currentQuestion = i8(n);
    // The key is kept in gVolcanoRiddle rather than on the stack, so it remains valid after Ask
    // returns while the conversation is queued.
    std::snprintf(q.questionKey, sizeof q.questionKey, "GUARDIAN_%d", n % GUARDIAN_QUESTIONS);
    scr_QueueConversation(q.questionKey, vlc_RunGuardianRiddle, -55);
    q.questionsAsked++;
}

static bool RightAnswer(int secondChoice)
{
    // A question number outside the table counts as answered rightly, which also keeps the lookup
    // within its bounds.
    const int n = gVolcanoRiddle.currentQuestion;
    return n < 0 || n >= GUARDIAN_QUESTIONS || kGuardianAnswers[n] == secondChoice;
}

// Each call does one step and returns; a timer or the end of a conversation calls it again with
// the next. Steps 50 and 55 or -55 alternate until six questions are asked, 60 gives the verdict,
// 70 to 140 show the beams, and unlisted steps such as -1 end the scene.
void vlc_RunGuardianRiddle(int step)
{
    VolcanoState& s = gVolcanoState;
    VolcanoRiddle& q = gVolcanoRiddle;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        After(vlc_RunGuardianRiddle, 10, 700);
        break;
    case 10:
        cam_TurnObject(nullptr, 90);
        After(vlc_RunGuardianRiddle, 20, 500);
        break;
    case 20:
        cam_MoveTo(kApproachView, 225, 80, 80);
        After(vlc_RunGuardianRiddle, 21, 2300);
        break;
    case 21:
        // The small talk is for the first visit. Later ones ask whether to try again: 45 goes on
        // to the questions, -45 straight to the camera's return.
        if (s.guardianStage == 0) {
            s.guardianStage = 1;
            After(vlc_RunGuardianRiddle, 30, 1500);
        } else {
            s.guardianStage = 1;
            scr_QueueConversation("GUARDIAN_WANATRYITAGAIN", vlc_RunGuardianRiddle, -45);
        }
        break;
    case 30: scr_QueueConversation("GUARDIAN_SMALLTALKA", vlc_RunGuardianRiddle, 40); break;
    case 40: scr_QueueConversation("GUARDIAN_SMALLTALKB", vlc_RunGuardianRiddle, 45); break;
    case 45:
        cam_MoveTo(kGuardianView, 225, 80, 80);
        After(vlc_RunGuardianRiddle, 50, 2500);
        break;
    case -45: After(vlc_RunGuardianRiddle, 150, 100); break;
    case 50:
        if (q.questionsAsked >= QUESTIONS_PER_RUN)
            After(vlc_RunGuardianRiddle, 60, 1000);
        else
            Ask();
        break;
    case 55:
    case -55:
        if (!RightAnswer(step < 0)) q.allCorrect = 0;
        // A wrong reply doesn't end the run; the verdict waits for step 60.
        After(vlc_RunGuardianRiddle, 50, 200);
        break;
    case 60:
        if (q.allCorrect) {
            s.guardianStage = 2;
            scr_QueueConversation("GUARDIAN_ALLCORRECT", vlc_RunGuardianRiddle, 70);
        } else {
            scr_QueueConversation("GUARDIAN_WRONG", vlc_RunGuardianRiddle, -1);
        }
        break;
    case 70:
        cam_MoveTo(kHallCentre, 135, 50, 50);
        After(vlc_RunGuardianRiddle, 80, 2000);
        // Runs beside the camera tour and schedules nothing itself. The beams start at 4000 ms,
        // shortly before the second view at 4200.
        After(vlc_RunGuardianRiddle, 75, 4000);
        break;
    case 75: gVolcanoFrame.beamLoopOn = 1; break;
    case 80:
    case 90:
    case 100:
    case 110: {
        static const int kView[4] = { 2, 3, 0, 1 }, kHeading[4] = { 135, 225, 315, 45 };
        // Step 90 gives 1, hence view 3 at heading 225. The four views last 2200 ms apiece, and
        // step 110 leads on to 120.
        const int i = (step - 80) / 10;
        cam_MoveTo(kBeamViews[kView[i]], kHeading[i], 70, 70);
        After(vlc_RunGuardianRiddle, step + 10, 2200);
        break;
    }
    case 120:
        cam_MoveTo(kHallCentre, 138, 60, 60);
        After(vlc_RunGuardianRiddle, 130, 3000);
        break;
    case 130:
        scrfx_Start(7);
        After(vlc_RunGuardianRiddle, 135, 500);
        // Step 135 falls midway between the two screen effects and has no follow-up; this timer
        // carries the scene on.
        After(vlc_RunGuardianRiddle, 140, 1000);
        break;
    case 135:
        gVolcanoFrame.monolithResetRequested = 1;
        lev_ApplyCellPatch("KARTE_1");
        Sound("LIGHTNING", 2048, kHallCentre);
        break;
    case 140:
        scrfx_Start(6);
        After(vlc_RunGuardianRiddle, 150, 1000);
        break;
    case 150:
        cam_MoveToHero(50, 50);
        After(vlc_RunGuardianRiddle, -1, 2000);
        break;
    default:
        vlc_ResetRiddle();
        // This number is not asked, but takes the first history slot, so the next run cannot draw
        // it and needs seven slots for six questions.
        vlc_PickQuestion();
        cam_EndCutScene();
        break;
    }
}

// A short scene that leaves guardianStage and the riddle's state as they are.
void vlc_RunGuardianReminder(int step)
{
    switch (step) {
    case 0:
        cam_BeginCutScene();
        After(vlc_RunGuardianReminder, 10, 700);
        break;
    case 10:
        cam_TurnObject(nullptr, 90);
        After(vlc_RunGuardianReminder, 20, 500);
        break;
    case 20:
        cam_MoveTo(kGuardianView, 270, 20, 20);
        After(vlc_RunGuardianReminder, 30, 700);
        break;
    case 30: scr_QueueConversation("GUARDIAN_NOWSOLVEIT", vlc_RunGuardianReminder, 40); break;
    case 40:
        cam_MoveToHero(50, 50);
        After(vlc_RunGuardianReminder, -1, 2000);
        break;
    default: cam_EndCutScene(); break;
    }
}

void vlc_RunRiddleSolved(int step)
{
    VolcanoState& s = gVolcanoState;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        if (gHeroObject) {
            // Without a hero the turn is left out, but the scene still runs on to its end.
            const i32 dx = kPowerPoint[0] - gHeroObject->pos[0], dz = kPowerPoint[2] - gHeroObject->pos[2];
            cam_TurnObject(nullptr, (mth_Atan2(dz, dx) - 1024) * 360 / 4096 + 180);
        }
        After(vlc_RunRiddleSolved, 10, 700);
        break;
    case 10:
        cam_MoveTo(kBeamViews[3], 201, 80, 80);
        After(vlc_RunRiddleSolved, 30, 2000);
        break;
    case 30:
        cam_MoveTo(kPowerPoint, 201, 200, 80);
        s.guardianStage = 4;
        // Three timers start together: effect 7, the reset with its cell patch, then effect 6.
        // Step 40 alone continues the scene, so the others must not schedule a successor.
        After(vlc_RunRiddleSolved, 34, 6000);
        After(vlc_RunRiddleSolved, 35, 6500);
        After(vlc_RunRiddleSolved, 40, 7000);
        break;
    case 34: scrfx_Start(7); break;
    case 35:
        gVolcanoFrame.monolithResetRequested = 1;
        Sound("LIGHTNING", 2048, kHallCentre);
        lev_ApplyCellPatch("KARTE_2");
        scr_ShowObjects("VS STARDUST");
        break;
    case 40:
        scrfx_Start(6);
        After(vlc_RunRiddleSolved, 50, 7000);
        break;
    case 50:
        cam_MoveTo(kGuardianView, 270, 80, 80);
        After(vlc_RunRiddleSolved, 60, 2200);
        break;
    case 60: scr_QueueConversation("GUARDIAN_YOUSOLVEDIT", vlc_RunRiddleSolved, 70); break;
    case 70: scr_QueueConversation("GUARDIAN_GOTOTHERUINS", vlc_RunRiddleSolved, 90); break;
    case 90:
        cam_MoveToHero(50, 50);
        After(vlc_RunRiddleSolved, -1, 2200);
        break;
    default:
        cam_EndCutScene();
        // Stage, quest entry and experience are settled in the closing step, so they depend on the
        // chain of timers getting this far.
        s.guardianStage = 5;
        quest_AddDone("QUESTLOG_RUINSLOC");
        hero_AddExperience(-BONUS, 0);
        break;
    }
}
