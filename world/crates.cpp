// world/crates.cpp — draggable crates, breakable containers that burst into splinters and free
// their item and their cell, and chests that open once with a lid, a blue light and sparkles.
#include "world/crates.h"

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/particle.h"
#include "shell/frame.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/verbs.h"

// Handles objects that hold an item: crates burst by obj_BreakCrate and chests opened by
// obj_OpenChest, both ending in FreeContent. Crates and chests share the area.crate record and
// draw their index from this one counter, so the order of creation decides the number. Opening a
// chest just sets the lid's progress to 1; the lid is an object of its own, and its behave handler
// then runs the swing, the light and the sparkles. A splinter changes its own behave handler when
// it lands.
u8 gCrateCounter;

constexpr u32 ALL_IMMUNITIES = 0xFFFFFFFE;
constexpr u16 CHEST_SCALE = 208;
constexpr u32 LID_TYPE = 0x800000;
constexpr i32 LID_FULL = 4096;
constexpr u16 CONTENT_LIFE = 9600;   // 20 seconds
constexpr int SPLINTERS = 6;
constexpr u32 SPLINTER_LIGHTING = 0x20;

static void PlayAt(const char* sound, int pitch, const GameObject* obj)
{
    snd_PlaySound(snd_FindSound(sound), i16(pitch), -1, -1, sndf_3D, obj->pos, nullptr);
}

static int RandomPitch(int low) { return low + (mth_Rand() >> 5); }

// --- crates ---------------------------------------------------------------------------------

void obj_InitCrate(GameObject* obj)
{
    CrateArea& c = obj->area.crate;
    obj->radius = 1024;
    obj->flagsB |= ofb_IMMOVABLE;
    // The item bit marks a container that obj_BreakCrate will accept, so a crate without it gets
    // the immunities and one with it stays open to damage.
    if (!(obj->typeMask & otm_ITEM)) obj->flagsC = ALL_IMMUNITIES;
    c.crateIndex = i8(gCrateCounter++);
    c.moved = 0;
    c.lid = nullptr;
}

// Releases the cells recorded for a crate that was moved. obj_InitCrate leaves moved at 0, so a
// fresh crate keeps its cells.
void obj_SetupCrate(GameObject* obj)
{
    const CrateArea& c = obj->area.crate;
    if (c.moved) obj_ClearCellList(c.cellStart, c.cellCount);
    obj->flagsB |= ofb_IMMOVABLE;
}

// The item that a container frees: shown when it lies hidden in the map, else made, untracked, and
// sent hopping out of it.
static void FreeContent(const GameObject* box, const i32 pos[3], i32 lift, i16 fallSpeed)
{
    const char* key = box->area.crate.contentKey;
    // Order matters: the null test guards the read of key[0], and a hidden item that was shown
    // ends the call, so no second one is made beside it.
    if (!key || !key[0] || scr_ShowObjects(key) > 0) return;
    const u16 rot[3] = { u16(-box->yaw), u16(box->pitch + 1024), box->roll };
    GameObject* item = obj_SpawnUntracked(key, pos, rot);
    if (!item) return;
    item->flagsA |= ofa_GRAVITY | ofa_GROUND | ofa_BLINKEND;
    item->typeMask |= otm_ITEM;
    item->pos[1] += lift;
    item->speed = 0;
    // A negative fall speed sends the item upwards; gravity then brings it back down.
    item->fallSpeed = fallSpeed;
    item->gravity = 250;
    item->range = 0;
    item->life = CONTENT_LIFE;
}

// Six splinters share three animations through i % 3. The yaw is a random step times i, which fans
// them out: with a step of 500, splinter 5 heads for 2500, while splinter 0 has yaw 0.
static void MakeSplinter(const GameObject* crate, int set, int i)
{
    GameObject* s = obj_Create(okd_SPRITE);
    if (!s) return;
    s->visual.sprite.anim.set = i8(set);
    s->visual.sprite.anim.anim = i8(i % 3);
    for (int k = 0; k < 3; k++) s->pos[k] = crate->pos[k];
    s->colour[0] = s->colour[1] = s->colour[2] = 32;
    s->flagsA &= ~(ofa_CONTACTS | ofa_LIGHTMODE);
    s->flagsA |= ofa_GRAVITY | SPLINTER_LIGHTING | ofa_ROLL | ofa_TERRAIN | ofa_SHADOW | ofa_BLINKEND;
    s->spin = i16((mth_Rand() >> 5) - 512);
    s->scale[0] = s->scale[1] = 512;
    s->yaw = u16((400 + (mth_Rand() >> 7)) * i);
    s->speed = i16(80 + mth_Rand() / 256);
    s->fallSpeed = i16(-7200 - mth_Rand() / 8);
    s->gravity = i16(720 + mth_Rand() / 64);
    s->life = u16(2048 + mth_Rand() / 16);
    s->behave = obj_UpdateSplinter;
}

void obj_BreakCrate(GameObject* crate)
{
    // A container breaks once: the break takes its item bit.
    if (!(crate->typeMask & otm_ITEM)) return;
    int set = anm_FindSet("SPLINTER");
    // A missing sprite set costs just the splinters: the item is still freed and the crate still
    // removed.
    if (set >= 0)
        for (int i = 0; i < SPLINTERS; i++) MakeSplinter(crate, set, i);
    FreeContent(crate, crate->pos, 614, -800);
    const CrateArea& c = crate->area.crate;
    if (c.cellCount) obj_ClearCellList(c.cellStart, 1);
    // Clearing this bit makes a second call return at the top, so the content can't come out
    // twice.
    crate->typeMask &= ~otm_ITEM;
    crate->flagsA |= ofa_REMOVED;
    PlayAt("BOXCRUNCH", RandomPitch(3584), crate);
}

// --- splinters ------------------------------------------------------------------------------

// On landing a splinter stops spinning and keeps, in its spare angle, the offset that holds it
// still on screen as the camera turns.
void obj_UpdateSplinter(GameObject* obj)
{
    if (obj->pos[1] != obj->ground) return;
    obj->spin = 0;
    obj->flagsA &= ~ofa_TERRAIN;
    // Folds the roll into -256..255, its distance from the nearest multiple of 512: a roll of 300
    // becomes -212.
    i32 roll = ((i32(obj->roll) - 256) & 511) - 256;
    obj->spareAngle = u16(gCameraHeading - roll);
    obj->behave = obj_SlowSplinter;
    obj->draw = obj_DrawSplinter;
}

// Takes over from obj_UpdateSplinter after landing; the floor at 0 keeps the splinter from sliding
// backwards.
void obj_SlowSplinter(GameObject* obj)
{
    i32 speed = obj->speed - frm_Scale(64);
    obj->speed = i16(speed < 0 ? 0 : speed);
}

void obj_DrawSplinter(GameObject* obj) { obj->roll = u16(obj->spareAngle + gCameraHeading); }

// --- chests ---------------------------------------------------------------------------------

static GameObject* MakeLid(const GameObject* chest)
{
    GameObject* lid = obj_Create(okd_RIGID);
    if (!lid) return nullptr;
    lid->visual.rigid.model = i16(ren_FindModel("CHESTB"));
    // Copies the chest as it stands, so obj_InitChest must settle the chest's flags and height
    // before it calls this.
    lid->flagsA = chest->flagsA;
    lid->flagsB = chest->flagsB;
    lid->typeMask = LID_TYPE;
    for (int k = 0; k < 3; k++) lid->pos[k] = chest->pos[k];
    lid->pos[1] += 1024;
    lid->yaw = chest->yaw, lid->pitch = chest->pitch, lid->roll = chest->roll;
    lid->behave = obj_UpdateChestLid;
    lid->area.lid.progress = 0;
    lid->scale[0] = lid->scale[1] = lid->scale[2] = CHEST_SCALE;
    return lid;
}

void obj_InitChest(GameObject* obj)
{
    CrateArea& c = obj->area.crate;
    obj->radius = 1228;
    obj->flagsA &= ~ofa_GROUND;
    obj->pos[1] = obj_GetTerrainHeight(obj->pos[0], obj->pos[2], 1);
    c.moved = 1;
    c.opened = 0;
    c.crateIndex = i8(gCrateCounter++);
    obj->light = nullptr;
    obj->flagsC = ALL_IMMUNITIES;
    obj->scale[0] = obj->scale[1] = obj->scale[2] = CHEST_SCALE;
    obj->onRemove = obj_OnChestRemoved;
    c.lid = MakeLid(obj);
    int id = obj->kind == okd_RIGID ? obj->visual.rigid.model : -1;
    // The model index is checked before the table is read. A chest without a loaded model gets no
    // box collider.
    if (id >= 0 && id < MODEL_TABLE_SIZE && gRigidModels[id]) {
        const RigidModel* m = gRigidModels[id];
        const i32 lo[3] = { m->corner1[0] - 204, m->corner1[1] - 2048, m->corner1[2] - 204 };
        const i32 hi[3] = { m->corner2[0] + 204, m->corner2[1] + 15360, m->corner2[2] + 204 };
        col_AddBox(obj, lo, hi);
    }
}

void obj_OpenChest(GameObject* chest)
{
    CrateArea& c = chest->area.crate;
    if (c.opened) return;
    c.opened = 1;
    c.crateIndex = CRATE_UNTRACKED;
    const SinCos& sc = ang_SinCos(chest->yaw);
    // A point 614 units ahead of the chest: at yaw 0 the sine is 0 and the cosine 4096, so just z
    // changes, by -614.
    const i32 front[3] = { chest->pos[0] + sc.sin * 614 / 4096, chest->pos[1], chest->pos[2] - sc.cos * 614 / 4096 };
    FreeContent(chest, front, 1536, -1400);
    // Progress 1 is the start signal that obj_UpdateChestLid waits for; the lid may be null if its
    // creation failed.
    if (c.lid) c.lid->area.lid.progress = 1;
    PlayAt("CHEST", RandomPitch(3584), chest);
}

// Re-entering a map marks an opened chest for removal: it stays, open, with its lid wide.
void obj_OnChestRemoved(GameObject* obj)
{
    CrateArea& c = obj->area.crate;
    obj->flagsA &= ~(ofa_REMOVED | ofa_HIDDEN);
    c.opened = 1;
    c.crateIndex = CRATE_UNTRACKED;
    // The same angle at which the swing in obj_UpdateChestLid ends. Setting the state here, not
    // through obj_OpenChest, frees no second item.
    if (c.lid) c.lid->pitch = u16(-2048);
}

static void LightLid(GameObject* lid)
{
    const i32 at[3] = { lid->pos[0], lid->pos[1], lid->pos[2] - 512 };
    Light* l = lgt_Create(at, 256, 256, 6144, 1);
    lid->light = l;
    if (!l) return;
    lgt_SetColor(l, 16, 16, 240, 48, 48, 240);
    lgt_SetFlicker(l, 256, -1024);
}

static void Sparkle(const GameObject* lid, int count, Sprite* sprite)
{
    for (int i = 0; i < count; i++) {
        Particle* p = prt_Create(1);
        if (!p) return;
        p->pos[0] = lid->pos[0] - 819 + (mth_Rand() >> 5);
        p->pos[1] = lid->pos[1] + 1024;
        p->pos[2] = lid->pos[2] - 512 + (mth_Rand() >> 6);
        p->vx = i16((mth_Rand() >> 7) - 128);
        p->vy = i16(128 + (mth_Rand() >> 7));
        p->vz = i16((mth_Rand() >> 7) - 128);
        p->sprite = sprite;
        p->size = i16(u16(4096 + mth_Rand()));
        p->life = 216;
        p->fadeSpeed = 16;
        p->fade = 0;
        p->colour[0] = 16, p->colour[1] = 16, p->colour[2] = 128;
    }
}

void obj_UpdateChestLid(GameObject* obj)
{
    // 0 is idle, 1 asks for the light and starts the swing, and LID_FULL ends it.
    i32& progress = obj->area.lid.progress;
    if (progress == 1) LightLid(obj);
    if (progress == 0) return;
    i32 p = progress + frm_Scale(100);
    // The clamp matters: the end is found by an equality test that a larger value would miss.
    progress = p > LID_FULL ? LID_FULL : p;
    // Swings from about -1024 to -2048: at progress 4096 the sine of 1024 is 4096, and a quarter
    // of it is taken off.
    obj->pitch = u16(-1024 - (ang_Sin(progress / 4) >> 2));
    if (progress == LID_FULL) {
        progress = 0;
        // The light fades out and frees itself: the lid lets go of it.
        if (obj->light) obj->light->flags |= lgf_FADING;
        obj->light = nullptr;
    }
    // One more sparkle per quarter of the way: progress 2048 gives 3. On the last step progress is
    // already back at 0, which gives 1.
    Sparkle(obj, (progress >> 10) + 1, anm_FindSprite("DUSTSTAR_BLUE"));
    if (obj->light) {
        // Brightest halfway: at progress 2048 the sum is 256 + 4096 = 4352, cut to 4096.
        i32 intensity = 256 + ang_Sin(progress / 2);
        obj->light->intensity = u16(intensity < 0 ? 0 : intensity > 4096 ? 4096 : intensity);
    }
}
