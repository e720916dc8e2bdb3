// regions/volcano/wyrm.cpp — the wyrm of map 4: a long neck out of a hole in the wall, fifteen
// segments, an animated head with two ears and a bite sensor before its jaws. Every part keeps a
// sentinel of hit points that the body's fight moves into one pool each frame; the fight chooses its
// attacks by the zone the hero stands in, sways the neck after him and, once the pool is empty, pulls
// the wyrm back into the wall, where its end opens the way on.
#include <cstring>
#include <initializer_list>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "ui/quickslot.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Runs a boss made of many separate objects that share one record, gVolcanoWyrmFight.
// vlc_CreateWyrm resets the record, makes the parts and returns the body, whose vlc_UpdateWyrm
// then drives the fight: it places the ears, chooses and runs an attack, lays out the neck up to
// the head and collects the damage. The head, the ears and the bite sensor have small behaviours
// of their own. Once the pool is empty DeathRun takes over until the body is far enough back to be
// removed, and vlc_OnWyrmRemoved then clears the other parts.
VolcanoWyrmFight gVolcanoWyrmFight;

// With fifteen segments the numbers run: body 0, segments 1 to 15, head 16, ears 17 and 18, sensor
// 19. Slot tests them as rising limits, so their order must stay.
enum { PART_BODY = 0, PART_SEGMENT = 1, PART_HEAD = PART_SEGMENT + WYRM_SEGMENTS, PART_EAR, PART_SENSOR = PART_EAR + 2 };

constexpr u32 PART_CLEAR_A = ofa_GRAVITY;
constexpr u32 PART_SET_A = ofa_GROUND | ofa_CONTACTS;
constexpr u32 PART_FLAGS_B = 0x182000;
constexpr u32 HEAD_FLAGS_B = 0x582000;   // the draw hook runs for it
constexpr u32 PART_FLAGS_C = 0x14000000;
constexpr u32 PART_TYPE_MASK = otm_KNOCKALL | otm_CREATURE;
constexpr u16 EYE_VERTEX = 0x4;
constexpr i32 BODY_HEIGHT = 14848;
constexpr i32 SINK = 204;   // the neck sinks by this much a segment
constexpr int FIRST_TRACKING = 9;
constexpr i16 JAW_OPEN = 512, JAW_SHUT = 3584;
constexpr u16 EAR_PITCH = 2936;
constexpr i32 SENSOR_RADIUS = 1024, SENSOR_HEIGHT = 3072;
constexpr u32 EYE_GLOW_FLAGS = 9;
constexpr int EYE_GLOW_STYLE = 3;
constexpr i16 LOOK_AGAIN = 960, BREATH_PAUSE = 3360;
constexpr int MOVE_SOUND_CHANCE = 20000;
constexpr i32 DEATH_AIM_X = 135168, DEATH_AIM_Z = 94208, GONE_Z = 184320;
constexpr u16 DEATH_EXPERIENCE_TICKS = 2400;

// An ear's words behind its creature block.
struct WyrmEarArea {
    CreatureArea creature;
    u8 side;     // 0 left, 1 right
    u16 phase;   // its flap
};

// --- the record's parts ----------------------------------------------------------------------------

static GameObject** Slot(int index)
{
    // Returns the slot's address, so one lookup serves both reading and storing. It checks no
    // range: an index past the ears ends at the sensor, so vlc_WyrmPart tests the limits first.
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    if (index == PART_BODY) return &f.body;
    if (index < PART_HEAD) return &f.segments[index - PART_SEGMENT];
    if (index == PART_HEAD) return &f.head;
    if (index < PART_SENSOR) return &f.ears[index - PART_EAR];
    return &f.biteSensor;
}

// Use this rather than the stored pointers: it gives null for a part that was not made, is flagged
// for removal or whose object now carries another serial, as when a new object has taken its
// place.
GameObject* vlc_WyrmPart(int index)
{
    if (index < 0 || index >= WYRM_PARTS) return nullptr;
    GameObject* o = *Slot(index);
    return o && o->kind != 0 && o->serial == gVolcanoWyrmFight.serials[index] && !(o->flagsA & ofa_REMOVED) ? o : nullptr;
}

// Goes by the head alone and not by the hit points, so it stays true through the death run until
// the head is flagged for removal.
bool vlc_WyrmAlive()
{
    const VolcanoWyrmFight& w = gVolcanoWyrmFight;
    return w.head && w.head->kind != 0 && w.head->serial == w.headSerial && !(w.head->flagsA & ofa_REMOVED);
}

static void Keep(int index, GameObject* o)
{
    *Slot(index) = o;
    gVolcanoWyrmFight.serials[index] = o ? o->serial : 0;
    if (index == PART_HEAD) gVolcanoWyrmFight.headSerial = gVolcanoWyrmFight.serials[index];
}

const i32* vlc_WyrmEye(int i)
{
    const VolcanoWyrmFight& f = gVolcanoWyrmFight;
    if (i >= 0 && i < f.eyes.count) return f.eyes.points[i];
    GameObject* head = vlc_WyrmPart(PART_HEAD);
    return head ? head->pos : f.eyes.points[0];
}

static void PlayAtHead(const char* sound, int pitch, SoundChannel** handle)
{
    GameObject* head = vlc_WyrmPart(PART_HEAD);
    if (!head) return;
    // The sound system clears a handle when its channel ends; the channel is stored here.
    SoundChannel* ch = snd_PlaySound(snd_FindSound(sound), i16(pitch), -1, -1, sndf_3D, head->pos, handle);
    if (handle) *handle = ch;
}

static void StopLoop(SoundChannel** ch)
{
    if (*ch) snd_StopChannel(*ch);
    *ch = nullptr;
}

// --- creation --------------------------------------------------------------------------------------

static CreatureType* Row(const char* key)
{
    for (CreatureType* r = vlc_GetBossTable(); r->key; r++)
        if (std::strcmp(r->key, key) == 0) return r;
    return nullptr;
}

static void PlaceAt(GameObject* o, i32 x, i32 y, i32 z)
{
    o->pos[0] = o->prevPos[0] = x;
    o->pos[1] = o->prevPos[1] = y;
    o->pos[2] = o->prevPos[2] = z;
}

// What the body, the segments, the head and the ears share.
static GameObject* MakePart(u8 kind, CreatureType* row, const char* attack)
{
    GameObject* o = obj_Create(kind);
    if (!o) return nullptr;
    std::memset(&o->area.creature, 0, sizeof o->area.creature);
    o->area.creature.creatureType = row;
    o->creatureId = 0xFFFF;
    o->flagsA = (o->flagsA & ~PART_CLEAR_A) | PART_SET_A;
    o->flagsC |= PART_FLAGS_C;
    // CollectDamage reads damage as the difference from this value, so a part has to start at it.
    o->hitPoints = WYRM_SENTINEL;
    o->bloodColour = 1;
    o->range = 0;
    o->speed = 0;
    o->typeMask = PART_TYPE_MASK;
    o->attack = rul_FindAttack(attack);
    return o;
}

static void StillSegment(GameObject*) {}

static GameObject* MakeRigidPart(CreatureType* row, const char* model, const char* attack, const i32 pos[3])
{
    GameObject* o = MakePart(okd_RIGID, row, attack);
    if (!o) return nullptr;
    o->flagsA &= ~ofa_TERRAIN;
    o->flagsB |= PART_FLAGS_B;
    o->visual.rigid.model = i16(ren_FindModel(model));
    PlaceAt(o, pos[0], 0, pos[2]);
    o->ground = o->water = 0;
    o->gravity = 0;
    o->fade = 1024;
    o->radius = 1024;
    o->height = 5120;
    return o;
}

void vlc_LookLikeWyrmHead(GameObject* head, ObjectCallback jaw, ObjectCallback eyes)
{
    head->name = "WYRM_HEAD";
    const int set = ren_FindAnimSet("WYRMHEAD");
    head->visual.animated.model = i8(set);
    head->visual.animated.requestedAnim = i8(ren_FindAnim(set, "WYRMHEAD_ROAR"));
    head->behave = jaw;
    head->draw = eyes;
}

// Every part made so far goes, the body without its end: a wyrm that could not be made whole never fights.
static void Unmake()
{
    // The callback must go before the removal flag is set: vlc_OnWyrmRemoved would give
    // experience, mark the wyrm dead and start the platform for a fight that never began.
    if (GameObject* body = vlc_WyrmPart(PART_BODY)) body->onRemove = nullptr;
    for (int i = 0; i < WYRM_PARTS; i++) {
        if (GameObject* o = vlc_WyrmPart(i)) o->flagsA |= ofa_REMOVED;
        Keep(i, nullptr);
    }
}

// Makes the parts in a fixed order and stops with false at the first that fails. Each is kept at
// once, so Unmake can find what was already made.
static bool MakeParts(const i32 pos[3])
{
    CreatureType* body = Row("V_WYRM");
    CreatureType* head = Row("V_WYRM_HEAD");
    CreatureType* ear = Row("V_WYRM_EAR");
    GameObject* b = MakeRigidPart(body, "BODYPART", "W_WYRM", pos);
    if (!b) return false;
    Keep(PART_BODY, b);
    b->typeMask = PART_TYPE_MASK;
    b->contactMask = 2;
    b->behave = vlc_UpdateWyrm;
    b->onRemove = vlc_OnWyrmRemoved;
    for (int i = 0; i < WYRM_SEGMENTS; i++) {
        GameObject* s = MakeRigidPart(body, "BODYPART", "W_WYRM", pos);
        if (!s) return false;
        Keep(PART_SEGMENT + i, s);
        s->contactMask = i >= 10 ? 2 : 0;
        s->radius = 2048;
        s->gravity = 1024;
        s->fade = 0;
        s->behave = StillSegment;
    }
    GameObject* h = MakePart(okd_ANIMATED, head, "W_WYRM_HEAD");
    if (!h) return false;
    Keep(PART_HEAD, h);
    h->flagsB |= HEAD_FLAGS_B;
    h->contactMask = 1;
    h->radius = 3072;
    h->height = 5120;
    const i32 ground = obj_GetTerrainHeight(pos[0], pos[2], 0);
    PlaceAt(h, pos[0], ground, pos[2]);
    h->ground = h->water = ground;
    h->gravity = 0;
    h->fade = 1024;
    vlc_LookLikeWyrmHead(h, vlc_UpdateWyrmJaw, vlc_DrawWyrmEyes);
    static const char* const kEars[2] = { "OHRLEFT", "OHRRIGHT" };
    for (u8 j = 0; j < 2; j++) {
        GameObject* e = MakeRigidPart(ear, kEars[j], "W_WYRM_EAR", pos);
        if (!e) return false;
        Keep(PART_EAR + j, e);
        e->contactMask = 0;
        vlc_Area<WyrmEarArea>(e)->side = j;
        e->behave = vlc_UpdateWyrmEar;
    }
    // The sensor does not go through MakePart: it gets no sentinel, and CollectDamage leaves it
    // out. Its size is zero until a bite switches it on.
    GameObject* sensor = obj_Create(okd_SENSOR);
    if (!sensor) return false;
    Keep(PART_SENSOR, sensor);
    sensor->flagsA &= ~ofa_GRAVITY;
    sensor->flagsB |= ofb_IMMOVABLE;
    sensor->typeMask |= otm_HARMFUL;
    sensor->flagsC |= PART_FLAGS_C;
    sensor->radius = sensor->height = 0;
    PlaceAt(sensor, h->pos[0], h->pos[1], h->pos[2]);
    sensor->ground = sensor->water = h->pos[1];
    sensor->gravity = 0;
    sensor->fade = 1024;
    sensor->bloodColour = 1;
    sensor->range = 0;
    sensor->speed = 0;
    sensor->attack = rul_FindAttack("W_WYRM_BITE");
    sensor->behave = vlc_UpdateWyrmBiteSensor;
    return true;
}

// A new fight; the bite's phase and the flames' hit timer stay from the last.
static void ResetFight()
{
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    const i16 biteAngle = f.biteAngle, flameHitTimer = f.flameHitTimer;
    f = VolcanoWyrmFight{};
    f.head = nullptr;
    f.headSerial = 0;
    f.biteAngle = biteAngle;
    f.flameHitTimer = flameHitTimer;
}

GameObject* vlc_CreateWyrm(int, const i32 pos[3], const char*, int, const char*)
{
    if (!pos) return nullptr;
    ResetFight();
    for (const char* key : { "V_WYRM", "V_WYRM_HEAD", "V_WYRM_EAR" })
        if (CreatureType* r = Row(key)) r->rule = rul_FindCreature(key);
    // Without its rule there are no dice for the pool.
    const CreatureType* row = Row("V_WYRM");
    // Leaves before any part is made, so there is nothing to undo here.
    if (!row || !row->rule) return nullptr;
    if (!MakeParts(pos)) {
        Unmake();
        return nullptr;
    }
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    f.hitPoints = f.maxHitPoints = obj_RollDice(row->rule->hitDice, 0);
    f.pulsePhase = u16(mth_Rand());
    GameObject* head = vlc_WyrmPart(PART_HEAD);
    // Needs the head's model, so it comes after MakeParts. The vertices marked here are the points
    // vlc_WyrmEye hands out.
    rgn_FindMarkedVertices(&f.eyes, head->visual.animated.model, EYE_VERTEX, 2, 0);
    rgn_SetVertexCapture(&f.eyes);
    ren_SetDrawHook(frs_CaptureVertexPoints);
    app_SetSaveAllowed(0);
    return vlc_WyrmPart(PART_BODY);
}

// --- the parts' own behaviours -------------------------------------------------------------------------

void vlc_DriveWyrmJaw(GameObject* head, u8 open)
{
    head->flagsA &= ~ofa_WALKING;
    i16& blend = head->visual.animated.phase;
    // At a frame step of 4096 this is 512, so the jaw needs six calls for the 3072 between shut
    // and open. An open value other than 0 or 1 holds it still.
    const i32 step = gFrameStep * 512 / 4096;
    if (open == 1 && blend > JAW_OPEN) blend = i16(blend - step);
    if (open == 0 && blend < JAW_SHUT) blend = i16(blend + step);
}

void vlc_UpdateWyrmJaw(GameObject* head) { vlc_DriveWyrmJaw(head, gVolcanoWyrmFight.wyrmJawOpen); }

void vlc_SwingWyrmEar(GameObject* ear, const GameObject* head, u8 side, u16* phase)
{
    *phase = u16(*phase + gFrameStep * 128 / 4096);
    if (!head) return;
    ear->pitch = EAR_PITCH;
    ear->roll = head->roll;
    // A sine of 4096 gives 128, about 11 degrees where 4096 is a full turn. The right ear takes
    // the opposite sign, so the two flap as mirror images.
    const i32 flap = ang_Sin(*phase) >> 5;
    ear->yaw = u16(head->yaw + (side ? -flap : flap));
}

void vlc_UpdateWyrmEar(GameObject* ear)
{
    WyrmEarArea* a = vlc_Area<WyrmEarArea>(ear);
    vlc_SwingWyrmEar(ear, vlc_WyrmPart(PART_HEAD), a->side, &a->phase);
}

void vlc_UpdateWyrmBiteSensor(GameObject* sensor)
{
    GameObject* head = vlc_WyrmPart(PART_HEAD);
    if (!head) return;
    const int h = -int(head->yaw);
    sensor->pos[0] = head->pos[0] - ang_Sin(h);
    sensor->pos[2] = head->pos[2] - ang_Cos(h);
    // At the hero's own height, so that whether the bite reaches him depends on the distance
    // across the ground.
    if (gHeroObject) sensor->pos[1] = gHeroObject->pos[1];
    const bool on = gVolcanoWyrmFight.biteSensorOn;
    sensor->radius = u16(on ? SENSOR_RADIUS : 0);
    sensor->height = u16(on ? SENSOR_HEIGHT : 0);
}

void vlc_DrawWyrmEyes(GameObject*)
{
    const VolcanoWyrmFight& f = gVolcanoWyrmFight;
    for (int i = 0; i < 2; i++)
        gVolcanoCalls.drawGlow(vlc_WyrmEye(i), u32(f.eyeGlow), 255, 120, 0, EYE_GLOW_FLAGS, EYE_GLOW_STYLE);
}

// Each level the hero stands above the rule's takes a third off and each level below adds a third:
// of 900, one above gives 600, three above 0, two below 1500. Further above, the sum would turn
// negative, hence the floor.
int vlc_WyrmExperience(int experience, int ruleLevel, int heroLevel)
{
    const int d = heroLevel - ruleLevel;
    int e = experience - d * experience / 3;
    if (d > 0 && e < 0) e = 0;
    return e;
}

void vlc_OnWyrmRemoved(GameObject* body)
{
    const CreatureType* row = body->area.creature.creatureType;
    if (row && row->rule)
        hero_AddExperience(vlc_WyrmExperience(row->rule->experience, row->rule->level, gHeroStats ? gHeroStats->level : 0),
                           0);
    for (int i = PART_SEGMENT; i < WYRM_PARTS; i++)
        if (GameObject* o = vlc_WyrmPart(i)) o->flagsA |= ofa_REMOVED;
    inv_HideEnemyBar();
    mus_Stop();
    gVolcanoState.wyrmDead = 1;
    scr_ShowObjects("PLATFORMDRAGON");
    obj_StartPlatformByName("PLATFORMDRAGON");
    trg_MarkZoneDone("W_MUSICOFF");
    trg_MarkZoneDone("W_MUSICON");
    app_SetSaveAllowed(1);
    if (gHeroStats) gHeroStats->experienceTimer = u16(gHeroStats->experienceTimer + DEATH_EXPERIENCE_TICKS);
}

// --- the neck ---------------------------------------------------------------------------------------

// The point d along heading h from p, lower by drop.
static void Along(const GameObject* from, i32 d, i32 drop, GameObject* to)
{
    const int h = -int(from->yaw);
    PlaceAt(to, from->pos[0] - i32((i64(ang_Sin(h)) * d) >> 12), from->pos[1] - drop,
            from->pos[2] - i32((i64(ang_Cos(h)) * d) >> 12));
}

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Lays the neck out as a chain, each segment from the position and yaw of the one before it. The
// segments' yaws and the spacing are written further down, so a change in them moves the chain one
// call later.
void vlc_MoveWyrmNeck(GameObject* body)
{
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    if (!f.aimLocked && gHeroObject)
        for (int k = 0; k < 3; k++) f.aim[k] = gHeroObject->pos[k];
    body->pos[1] = BODY_HEIGHT;
    GameObject* seg[WYRM_SEGMENTS];
    for (int i = 0; i < WYRM_SEGMENTS; i++)
        if (!(seg[i] = vlc_WyrmPart(PART_SEGMENT + i))) return;
    GameObject* head = vlc_WyrmPart(PART_HEAD);
    if (!head) return;
    Along(body, f.spacing, 0, seg[0]);
    // Reach stretches only the links from segment 10 on, the head's included. Fourteen drops of
    // 204 put the last segment 2856 below the body.
    for (int i = 0; i + 1 < WYRM_SEGMENTS; i++) Along(seg[i], i <= 9 ? f.spacing : f.spacing + f.reach, SINK, seg[i + 1]);
    if (f.neckTracking == 1)
        for (int i = FIRST_TRACKING; i < WYRM_SEGMENTS; i++) {
            // The bearing of the aim against the previous segment's heading, shifted by 224 so
            // that the allowed 224 to either side becomes a plain range of 0 to 448.
            int e = (ai_GetTargetHeading(seg[i]->pos, f.aim) + 224 - f.segmentYaw[i - 1]) & 4095;
            // Has to be taken before e is cut to its range. It is true when the aim lies about 470
            // or more to either side of segment 8's heading, and vlc_ChooseWyrmAttack then turns
            // attack 1 into 2.
            if (i == FIRST_TRACKING) f.aimOutside = e >= 700 && e <= 3850;
            if (e > 448 && e < 2048) e = 448;
            else if (e > 2048 && e < 4095) e = 0;
            const int most = (i - FIRST_TRACKING) * 16;
            // The limit grows from 0 at segment 9 to 80 at segment 14, so the neck bends more
            // towards the head. With segment 14 in line with the one before and the aim 100 off, e
            // is 324 and the error -100, cut to -80; a quarter of it turns the yaw by 20 at a full
            // step.
            const int t = Clamp(ai_WrapAngle(f.segmentYaw[i] - f.segmentYaw[i - 1] - e + 224), -most, most);
            f.segmentYaw[i] = i16(f.segmentYaw[i] - frm_Scale(t / 4));
        }
    GameObject* last = seg[WYRM_SEGMENTS - 1];
    Along(last, f.spacing + f.reach, 0, head);
    // The head works the same way from the last segment's yaw, but with 256 to either side and up
    // to 128 a step, and it turns even when the neck does not track.
    int e = (ai_GetTargetHeading(head->pos, f.aim) + 256 - last->yaw) & 4095;
    if (e > 512 && e < 2048) e = 512;
    else if (e > 2048 && e < 4095) e = 0;
    const int t = Clamp(ai_WrapAngle(head->yaw - last->yaw - e + 256), -128, 128);
    head->yaw = u16(head->yaw - frm_Scale(t));
    // The 16-bit wrap does not break the wave, as 65536 is exactly sixteen turns of 4096.
    f.waveTime = i16(f.waveTime + frm_Scale(64));
    for (int i = 0; i < WYRM_SEGMENTS; i++) {
        // The wave goes only into the object's yaw; segmentYaw keeps the steered one, so the sway
        // does not pile up in it.
        seg[i]->yaw = u16((ang_Sin(f.waveTime + 600 * i) >> 5) + f.segmentYaw[i]);
        const i32 s = ang_Sin(-2048 - 600 * i - f.waveTime);
        seg[i]->scale[0] = seg[i]->scale[1] = u16((s >> 8) + 256);
        seg[i]->scale[2] = u16((s >> 7) + 256);
    }
    if (f.pulseOn == 1) {
        if (f.pulseAmplitude < 256) f.pulseAmplitude = i16(f.pulseAmplitude + frm_Scale(8));
    } else if (f.pulseOn == 0 && f.pulseAmplitude > 0) {
        f.pulseAmplitude = i16(f.pulseAmplitude - frm_Scale(8));
    }
    f.pulseAmplitude = i16(Clamp(f.pulseAmplitude, 0, 256));
    f.pulsePhase = u16(f.pulsePhase + frm_Scale(64));
    // At full amplitude the spacing swings between 1920 and 2176, and at zero amplitude it is
    // 2048.
    f.spacing = 2048 + (ang_Cos(f.pulsePhase + 808) >> 5) * f.pulseAmplitude / 256;
}

// --- the fight --------------------------------------------------------------------------------------

static const struct {
    const char* zone;
    // One of the three is drawn evenly, so a repeated number weighs more: in the first zone attack
    // 1 has two chances in three.
    u8 choices[3];
} kAttackZones[3] = {
    { "_WYRMATTACK1", { 1, 3, 1 } },
    { "_WYRMATTACK2", { 2, 3, 5 } },
    { "_WYRMATTACK3", { 2, 4, 5 } },
};

// Chooses only when no attack runs and the timer is below zero. The timer also counts down during
// an attack, so after a long one the next choice can follow at once. At a full step, 960 needs 61
// calls to fall below zero.
void vlc_ChooseWyrmAttack()
{
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    if (f.attackTimer >= 0 || f.attack != 0) {
        f.attackTimer = i16(f.attackTimer - frm_Scale(16));
        return;
    }
    // The loop goes on after a match, so where zones overlap the later one wins. With the hero in
    // none of them the attack stays 0 and the short pause passes before the next look.
    for (const auto& z : kAttackZones)
        if (trg_IsObjectInZone(z.zone, gHeroObject)) f.attack = z.choices[mth_Rand() * 3 / 32768];
    if (f.attack == 1 && f.aimOutside == 1) f.attack = 2;
    f.attackTimer = f.attack == 3 ? BREATH_PAUSE : LOOK_AGAIN;
}

// Every change of a part's hit points goes into the pool, and the part is back at its sentinel.
static void CollectDamage()
{
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    static const int kOrder[] = { PART_BODY,        PART_SEGMENT + 0,  PART_SEGMENT + 1,  PART_SEGMENT + 2,
                                  PART_SEGMENT + 3, PART_SEGMENT + 4,  PART_SEGMENT + 5,  PART_SEGMENT + 6,
                                  PART_SEGMENT + 7, PART_SEGMENT + 8,  PART_SEGMENT + 9,  PART_SEGMENT + 10,
                                  PART_SEGMENT + 11, PART_SEGMENT + 12, PART_SEGMENT + 13, PART_SEGMENT + 14,
                                  PART_BODY,        PART_HEAD,         PART_EAR,          PART_EAR + 1 };
    for (int index : kOrder) {
        GameObject* o = vlc_WyrmPart(index);
        if (!o || o->hitPoints == WYRM_SENTINEL) continue;
        // A part hit for 30 stands 30 under the sentinel and so takes 30 from the pool. The signed
        // cast keeps a part driven below zero negative.
        f.hitPoints += i16(o->hitPoints) - WYRM_SENTINEL;
        o->hitPoints = WYRM_SENTINEL;
    }
    if (f.hitPoints < 0) f.hitPoints = 0;
    inv_ShowEnemyBar(f.hitPoints, f.maxHitPoints);
}

static void DeathRun(GameObject* body)
{
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    GameObject* head = vlc_WyrmPart(PART_HEAD);
    if (!f.dying) {
        mus_Stop();
        mus_Play("JSUCCESS");
        StopLoop(&f.loop);
        if (!f.voice) PlayAtHead("VBOSS_DEAD", 4096, &f.voice);
        PlayAtHead("EARTHQUAKE", 2048, &f.loop);
        f.dying = 1;
    } else if (head) {
        snd_MoveChannel(f.loop, head->pos);
    }
    inv_ShowEnemyBar(0, f.maxHitPoints);
    vlc_MoveWyrmNeck(body);
    f.wyrmJawOpen = 0;
    // A step may leave reach below zero for one call, as 20 - 32 = -12; the next call sets it to
    // 0.
    f.reach = f.reach > 0 ? f.reach - frm_Scale(32) : 0;
    body->pos[2] += frm_Scale(256);
    // The removal flag leads to the body's onRemove, vlc_OnWyrmRemoved, which takes the other
    // parts with it.
    if (body->pos[2] >= GONE_Z) {
        body->flagsA |= ofa_REMOVED;
        StopLoop(&f.loop);
    }
    // Set after the neck has moved, so the lock counts from the next call. From then on the neck
    // and head aim at this fixed point instead of the hero, and aim[1] keeps its last value.
    f.aimLocked = 1;
    f.aim[0] = DEATH_AIM_X;
    f.aim[2] = DEATH_AIM_Z;
}

void vlc_UpdateWyrm(GameObject* body)
{
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    if (mth_Rand() < MOVE_SOUND_CHANCE && f.attackTimer < 0) PlayAtHead("VBOSS_MOVE", 4096, nullptr);
    if (GameObject* head = vlc_WyrmPart(PART_HEAD)) {
        const int h = -int(head->yaw);
        for (int j = 0; j < 2; j++)
            if (GameObject* ear = vlc_WyrmPart(PART_EAR + j))
                PlaceAt(ear, head->pos[0] - (ang_Sin(h) >> 2), head->pos[1] + 1024, head->pos[2] - (ang_Cos(h) >> 2));
    }
    // Returns before CollectDamage, so later hits on the parts no longer reach the pool.
    if (f.hitPoints <= 0) {
        DeathRun(body);
        return;
    }
    vlc_ChooseWyrmAttack();
    if (f.attack == 5)
        vlc_RunWyrmLaser(body);
    else if (f.attack >= 1 && f.attack <= 4)
        vlc_RunWyrmAttack(body);
    vlc_MoveWyrmNeck(body);
    CollectDamage();
    // A change up or down counts, and the sound is left out while body->sound still holds a
    // channel.
    if (f.hitPoints != f.shownHitPoints) {
        f.shownHitPoints = f.hitPoints;
        if (!body->sound) PlayAtHead("VBOSS_HIT", 4096, &body->sound);
    }
}
