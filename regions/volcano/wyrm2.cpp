// regions/volcano/wyrm2.cpp — the second wyrm that the hero glimpses when the wall of map 4 breaks: a
// root held at its anchor, six waving segments and a head with two ears turning towards the hero. It
// does nothing by itself; the glimpse shows it, opens its jaws and moves its anchor.
#include <cstring>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"

// Builds a wyrm out of separate game objects and poses it afresh on each update. Creation fills
// one global record in a fixed order, so a part's place in the list is its role: root, six
// segments, head, two ears. The root's behaviour then drives the rest: it returns to the anchor,
// hangs the ears on the head, moves the chain and applies the visibility, while the jaw and ears
// have small behaviours of their own. Parts are fetched through a serial check, because a record
// can be taken again by another object.
VolcanoWyrm2Parts gVolcanoWyrm2Parts;

enum { W2_ROOT = 0, W2_SEGMENT = 1, W2_HEAD = 7, W2_EAR = 8 };
constexpr int W2_SEGMENTS = 6;
constexpr u32 PART_CLEAR_A = 0x4001, PART_SET_A = 0x1400;
constexpr u32 PART_FLAGS_B = 0x180000;
constexpr u32 HEAD_SET_A = 0x4001400, HEAD_FLAGS_B = 0x580000;
constexpr u16 PART_HIT_POINTS = 100;
constexpr i32 ROOT_HEIGHT = 14848;
constexpr u16 FACING = 2048;
constexpr u16 EYE_VERTEX = 0x4;
constexpr u32 HIDDEN_HEAD_A = 0x20800;
constexpr u32 EYE_GLOW_FLAGS = 9;
constexpr int EYE_GLOW_STYLE = 3;

// A slot counts only while its record is in use and still carries the serial noted at creation.
// Null comes back for a bad index too, so a half-built wyrm can be asked for any part.
GameObject* vlc_Wyrm2Part(int i)
{
    VolcanoWyrm2Parts& w = gVolcanoWyrm2Parts;
    if (i < 0 || i >= w.count || i >= WYRM2_PARTS) return nullptr;
    GameObject* o = w.parts[i];
    return o && o->kind != 0 && o->serial == w.serials[i] ? o : nullptr;
}

static GameObject* Part(int i) { return vlc_Wyrm2Part(i); }

void vlc_RemoveWyrm2Parts()
{
    VolcanoWyrm2Parts& w = gVolcanoWyrm2Parts;
    for (int i = 0; i < w.count && i < WYRM2_PARTS; i++)
        if (GameObject* o = Part(i)) o->flagsA |= ofa_REMOVED;
    // Forgotten, so no later removal reaches a record taken since.
    for (int i = 0; i < WYRM2_PARTS; i++) w.parts[i] = nullptr, w.serials[i] = 0;
    w.count = 0;
}

static void NoEnd(GameObject*) {}

static GameObject* MakePart(u8 kind, CreatureType* row, const i32 pos[3])
{
    VolcanoWyrm2Parts& w = gVolcanoWyrm2Parts;
    GameObject* o = obj_Create(kind);
    if (!o) return nullptr;
    std::memset(&o->area.creature, 0, sizeof o->area.creature);
    o->area.creature.creatureType = row;
    o->creatureId = 0xFFFF;
    o->typeMask = 0;
    o->hitPoints = PART_HIT_POINTS;
    o->range = 0;
    o->speed = 0;
    // The height in pos[1] is not used: parts start at 0, the head then takes the terrain height
    // and the segments copy the root's.
    o->pos[0] = o->prevPos[0] = pos[0];
    o->pos[1] = o->prevPos[1] = 0;
    o->pos[2] = o->prevPos[2] = pos[2];
    o->ground = o->water = 0;
    o->gravity = 0;
    o->fade = 1024;
    o->radius = 1024;
    o->height = 5120;
    // Listed at once, before the caller has finished the part, so that removal finds it when a
    // later part fails. The order of creation therefore fixes the indices.
    w.parts[w.count] = o;
    w.serials[w.count] = o->serial;
    w.count++;
    return o;
}

static GameObject* MakeRigid(CreatureType* row, const char* model, const char* attack, const i32 pos[3])
{
    GameObject* o = MakePart(okd_RIGID, row, pos);
    if (!o) return nullptr;
    o->flagsA = (o->flagsA & ~PART_CLEAR_A) | PART_SET_A;
    o->flagsB |= PART_FLAGS_B;
    o->visual.rigid.model = i16(ren_FindModel(model));
    o->attack = rul_FindAttack(attack);
    o->contactMask = 0;
    return o;
}

static bool MakeParts(CreatureType* row, const i32 pos[3])
{
    row->rule = rul_FindCreature("V_WYRM");
    GameObject* root = MakeRigid(row, "BODYPART", "W_WYRM", pos);
    if (!root) return false;
    root->behave = vlc_UpdateWyrm2;
    root->onRemove = NoEnd;
    for (int i = 0; i < W2_SEGMENTS; i++) {
        GameObject* s = MakeRigid(row, "BODYPART", "W_WYRM", pos);
        if (!s) return false;
        s->radius = 2048;
        // The segment next to the head, i = 5, is the one with a contact mask; the others get 0.
        s->contactMask = i == W2_SEGMENTS - 1 ? 2 : 0;
        s->gravity = 1024;
        s->fade = 0;
    }
    gVolcanoWyrm2Parts.phase = i16(mth_Rand());
    row->rule = rul_FindCreature("V_WYRM_HEAD");
    GameObject* head = MakePart(okd_ANIMATED, row, pos);
    if (!head) return false;
    head->flagsA = (head->flagsA & ~ofa_GRAVITY) | HEAD_SET_A;
    head->flagsB |= HEAD_FLAGS_B;
    head->radius = 3072;
    head->contactMask = 1;
    const i32 ground = obj_GetTerrainHeight(pos[0], pos[2], 0);
    head->pos[1] = head->prevPos[1] = head->ground = head->water = ground;
    head->yaw = FACING;
    head->attack = rul_FindAttack("W_WYRM_HEAD");
    vlc_LookLikeWyrmHead(head, vlc_UpdateWyrm2Jaw, vlc_DrawWyrm2Eyes);
    static const char* const kEars[2] = { "OHRLEFT", "OHRRIGHT" };
    for (u8 j = 0; j < 2; j++) {
        row->rule = rul_FindCreature("V_WYRM_EAR");
        GameObject* e = MakeRigid(row, kEars[j], "W_WYRM_EAR", pos);
        if (!e) return false;
        e->area.raw[0] = j;
        e->behave = vlc_UpdateWyrm2Ear;
    }
    return true;
}

// Of the arguments only the position is used. The result is the root, or null without a V_WYRM2
// row, a position or a full set of parts.
GameObject* vlc_CreateWyrm2(int, const i32 pos[3], const char*, int, const char*)
{
    CreatureType* row = nullptr;
    for (CreatureType* r = vlc_GetCreatureTable(); r->key && !row; r++)
        if (std::strcmp(r->key, "V_WYRM2") == 0) row = r;
    if (!row || !pos) return nullptr;
    VolcanoWyrm2Parts& w = gVolcanoWyrm2Parts;
    w.count = 0;
    // A wyrm short of any part is none: what was made goes again.
    if (!MakeParts(row, pos)) {
        // The empty handler comes off the root before the root is marked as removed.
        if (GameObject* root = Part(W2_ROOT)) root->onRemove = nullptr;
        vlc_RemoveWyrm2Parts();
        return nullptr;
    }
    for (int k = 0; k < 3; k++) w.anchor[k] = pos[k];
    // Reads the head's model, so it has to follow MakeParts.
    rgn_FindMarkedVertices(&w.eyes, Part(W2_HEAD)->visual.animated.model, EYE_VERTEX, 2, 0);
    rgn_SetVertexCapture(&w.eyes);
    ren_SetDrawHook(frs_CaptureVertexPoints);
    return Part(W2_ROOT);
}

// --- the behaviours ----------------------------------------------------------------------------------

static void Ahead(const GameObject* from, i32 d, GameObject* to)
{
    // Angles have 4096 units to the turn and sines are scaled by 4096. With yaw 2048 and d = 2048
    // the sine is 0 and the cosine -4096, so the new point lies 2048 further along +z.
    const int h = -int(from->yaw);
    to->pos[0] = from->pos[0] - i32((i64(ang_Sin(h)) * d) >> 12);
    to->pos[1] = from->pos[1];
    to->pos[2] = from->pos[2] - i32((i64(ang_Cos(h)) * d) >> 12);
}

static int Clamp(int v, int most) { return v < -most ? -most : v > most ? most : v; }

// The turn towards the target within `window` either side of the reference heading.
static int Bend(int toTarget, int own, int reference, int window, int most)
{
    // Shifted by the window, an allowed heading falls into 0 to 2 * window, and one outside is
    // pulled to the nearer edge. With reference 2048, window 256 and target 2560, a is 768 and
    // becomes 512, which stands for heading 2304.
    int a = (toTarget + window - reference) & 4095;
    if (a > 2 * window && a < 2048) a = 2 * window;
    else if (a > 2048 && a < 4095) a = 0;
    // This is own minus wanted heading, so callers subtract it. In the example an own heading of
    // 2048 gives -256, limited to -128 when most is 128.
    return Clamp(ai_WrapAngle(own - reference - a + window), most);
}

void vlc_MoveWyrm2Body(GameObject* root)
{
    VolcanoWyrm2Parts& w = gVolcanoWyrm2Parts;
    GameObject* parts[WYRM2_PARTS];
    // One missing part ends the move before anything has changed.
    for (int i = 0; i < WYRM2_PARTS; i++)
        if (!(parts[i] = Part(i))) return;
    const i32* target = gHeroObject ? gHeroObject->pos : root->pos;
    // Replaces the anchor's height that vlc_UpdateWyrm2 has just copied; Ahead hands this height
    // on to the segments and the head.
    root->pos[1] = ROOT_HEIGHT;
    // Each part is placed from the one before it, root first, with the yaws and spacing left by
    // the previous call.
    for (int i = W2_SEGMENT; i <= W2_SEGMENTS; i++) Ahead(parts[i - 1], w.spacing, parts[i]);
    GameObject* last = parts[W2_SEGMENTS];
    const int p = w.offsets[4];
    i16& o = w.offsets[5];
    // The last segment's offset creeps towards the hero by at most 16 / 4 = 4 units before frame
    // scaling, and aims no further than 224 from its neighbour's offset.
    o = i16(o - frm_Scale(Bend(ai_GetTargetHeading(last->pos, target), o, p, 224, 16) / 4));
    GameObject* head = parts[W2_HEAD];
    Ahead(last, w.spacing, head);
    const int s = last->yaw;
    // The head turns faster, up to 128 before scaling, but aims within 256 of the last segment's
    // yaw so that the neck does not look broken.
    head->yaw = u16(head->yaw - frm_Scale(Bend(ai_GetTargetHeading(head->pos, target), head->yaw, s, 256, 128)));
    w.phase = i16(w.phase + frm_Scale(64));
    for (int i = 0; i < W2_SEGMENTS; i++) {
        GameObject* seg = parts[W2_SEGMENT + i];
        // The sine shifted by 5 sways a segment by up to 128 either side of its resting heading.
        // The 600 units between neighbours make the sway travel along the body.
        seg->yaw = u16((ang_Sin(w.phase + 600 * i) >> 5) + w.offsets[i] + 2048);
        // The half turn and the minus sign cancel out, so this equals the sine used for the yaw.
        // At its peak of 4096 the scales are 272, 272 and 288, at its lowest 240, 240 and 224.
        const i32 wave = ang_Sin(-2048 - 600 * i - w.phase);
        seg->scale[0] = seg->scale[1] = u16((wave >> 8) + 256);
        seg->scale[2] = u16((wave >> 7) + 256);
    }
    // The second step of the call, so the wave moves 128 in all before scaling. The wrap at 16
    // bits does not show, as 65536 is a whole number of turns.
    w.phase = i16(w.phase + frm_Scale(64));
    w.spacing = 2048;
}

void vlc_UpdateWyrm2(GameObject* root)
{
    VolcanoWyrm2Parts& w = gVolcanoWyrm2Parts;
    for (int k = 0; k < 3; k++) root->pos[k] = w.anchor[k];
    if (GameObject* head = Part(W2_HEAD)) {
        const int h = -int(head->yaw);
        for (int j = 0; j < 2; j++)
            if (GameObject* ear = Part(W2_EAR + j)) {
                // Both ears get the same point, 1024 ahead of the head and 1024 above it. The body
                // moves after this, so they sit on the head's position from the call before.
                ear->pos[0] = head->pos[0] - (ang_Sin(h) >> 2);
                ear->pos[1] = head->pos[1] + 1024;
                ear->pos[2] = head->pos[2] - (ang_Cos(h) >> 2);
            }
    }
    vlc_MoveWyrm2Body(root);
    for (int i = 0; i < WYRM2_PARTS; i++) {
        GameObject* o = Part(i);
        if (!o) continue;
        if (w.visible)
            o->flagsA &= ~ofa_NODRAW;
        else
            o->flagsA |= i == W2_HEAD ? HIDDEN_HEAD_A : ofa_NODRAW;
    }
    // Set after the move, so the next call hangs the first segment straight along +z from the
    // root.
    root->yaw = FACING;
}

void vlc_UpdateWyrm2Jaw(GameObject* head) { vlc_DriveWyrmJaw(head, gVolcanoWyrm2Parts.jawOpen); }

void vlc_UpdateWyrm2Ear(GameObject* ear)
{
    vlc_SwingWyrmEar(ear, Part(W2_HEAD), ear->area.raw[0], reinterpret_cast<u16*>(&ear->area.creature.stuckTimer));
}

void vlc_DrawWyrm2Eyes(GameObject* head)
{
    const VolcanoWyrm2Parts& w = gVolcanoWyrm2Parts;
    // An eye without a captured point glows at the head's own position.
    for (int i = 0; i < 2; i++)
        gVolcanoCalls.drawGlow(i < w.eyes.count ? w.eyes.points[i] : head->pos, 200, 255, 120, 0, EYE_GLOW_FLAGS,
                               EYE_GLOW_STYLE);
}
