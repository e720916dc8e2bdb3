// ui/loadsave.cpp — the load/save menu: the operation list, ten slots with the chosen game's
// details and thumbnail, its own question and message box.
#include "ui/loadsave.h"

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "platform/drawlist.h"
#include "platform/renderstate.h"
#include "render/anim.h"
#include "render/prim.h"
#include "render/texture.h"
#include "render/vfx.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "shell/save.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "ui/font.h"
#include "ui/items.h"
#include "ui/listmenu.h"
#include "ui/text.h"
#include "ui/textbox.h"
#include "ui/textupdate.h"
#include "world/object.h"
#include "world/respawn.h"

// Runs the load/save menu as a state machine, one step a frame. lsm_Update waits, calls Open, and
// then hands each frame to one stage: Scan reads headers and thumbnails, ChooseSlot picks a slot,
// AskQuestion wants a yes or no, and RunOperation acts a frame later. The stages share gLsm, whose
// operation, question, countdown and error decide which comes next, and gLsmSlots with the slot
// headers. lsm_OnMenuChoice starts an operation from the list menu. Open has to come first, since
// it looks up the sprites and clears the state.
constexpr int LSM_SCAN_START = -16;
constexpr int LSM_PAGE_OFFSET = 4;   // the load/save pages follow the map-screen pages
constexpr int LSM_TILES = 16;
constexpr int LSM_CRYSTALS = 5;
constexpr int LSM_THUMB_STRIDE = 160;   // the thumbnail pages hold rows of 160 texels
// An input with one of these bits makes lsm_Update switch mouse steering off.
constexpr u32 LSM_POINTER_ENDS = 0x8D0;
// Both bits must be set in the previous input word to count as a right click.
constexpr u32 LSM_RIGHT_BUTTON = 0x5000;

LsmState gLsm;
// Cleared by Open, filled by Scan at count 0 and changed by RunDelete, so Used and the labels hold
// only after the headers are read.
SaveSlotInfo gLsmSlots[SAVE_SLOTS];
u32 gLsmThumbRefs[SAVE_SLOTS];
// The labels end where their icons begin, inside the highlight box of their item.
MenuItem gLsmItems[] = {
    { .key = "LSM_LOAD", .kind = 0, .flags = mif_RIGHT | mif_HIGHLIGHT, .value = 0, .min = 0, .max = 0, .unused = 0 },
    { .key = "LSM_SAVE", .kind = 0, .flags = mif_RIGHT | mif_HIGHLIGHT, .value = 0, .min = 0, .max = 0, .unused = 0 },
    { .key = "LSM_DELETE", .kind = 0, .flags = mif_RIGHT | mif_HIGHLIGHT, .value = 0, .min = 0, .max = 0, .unused = 0 },
    { .key = "LSM_EXIT",
      .kind = 0,
      .flags = mif_RIGHT | mif_HIGHLIGHT | mif_CLOSES,
      .value = 0,
      .min = 0,
      .max = 0,
      .unused = 0 },
    { .key = nullptr, .kind = 0, .flags = 0, .value = 0, .min = 0, .max = 0, .unused = 0 },
};

namespace {

// The order is that of gLsmItems, and the first three are one less than their operation: item_SAVE
// is 1, lsm_SAVE is 2.
enum { item_LOAD, item_SAVE, item_DELETE, item_EXIT };

// Indexed by gLsm.operation, so entry 0 belongs to lsm_NONE.
const char* const kQuestions[] = { nullptr, "LSM_SURE_LOAD", "LSM_SURE_SAVE", "LSM_SURE_DELETE" };
const char* const kErrors[] = { nullptr, "LSM_ERROR_LOAD", "LSM_ERROR_SAVE", "LSM_ERROR_DELETE" };
// Entry i goes with bit i of a header's crystals.
const char* const kCrystalIcons[LSM_CRYSTALS] = { "ICON_CRYSTAL_GREEN", "ICON_CRYSTAL_YELLOW", "ICON_CRYSTAL_BLUE",
                                                  "ICON_CRYSTAL_RED", "ICON_CRYSTAL_WHITE" };

// The scan's own thumbnail buffer: the grab for the next save lies at byte 20 of the game state.
u8 sThumbBuffer[THUMBNAIL_SIZE];
u8 sThumbRows[THUMBNAIL_SIZE];

Font* sFont;
Sprite* sTiles[LSM_TILES];
Sprite* sOpIcons[4];
Sprite* sCrystals[LSM_CRYSTALS];
Sprite* sQuestIcon;
Sprite* sBookIcon;
FrameSet sFrame;
// Icons and texts are kept by lsm_RefreshSlotLabels, which must run again whenever a slot's valid
// changes.
Sprite* sSlotIcons[SAVE_SLOTS];
const char16_t* sSlotTexts[SAVE_SLOTS];

// Turns thousandths of the screen width into pixels, for y as well as x, so the layout keeps its
// proportions: at a width of 640, Per(150) is 96.
int Per(int v) { return v * gScreenWidth / 1000; }

// The range test comes first, so LSM_SLOT_NONE or -1 reads no entry and counts as unused.
bool Used(int slot) { return slot >= 0 && slot < SAVE_SLOTS && gLsmSlots[slot].valid == SAVE_USED; }

// The slot may be chosen by the current operation.
bool Choosable(int slot)
{
    if (slot < 0 || slot >= SAVE_SLOTS) return false;
    // Saving may take a free or a used slot but not the quick save, loading needs a used slot, and
    // deleting needs a used slot other than the quick save.
    switch (gLsm.operation) {
    case lsm_SAVE: return slot != QUICK_SAVE_SLOT;
    case lsm_LOAD: return Used(slot);
    case lsm_DELETE: return Used(slot) && slot != QUICK_SAVE_SLOT;
    default: return false;
    }
}

Prim* PushRect(int x, int y, int w, int h, int r, int g, int b, bool semi, int bucket)
{
    Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimRect));
    // Without a packet nothing is queued, so callers must test the result before they change
    // colour or flags.
    if (!p) return nullptr;
    auto* q = reinterpret_cast<PrimRect*>(p);
    *q = PrimRect{};
    q->p.code = u8(prm_RECT | (semi ? prm_SEMI : 0));
    q->p.r = u8(r), q->p.g = u8(g), q->p.b = u8(b);
    q->xy = { i16(x), i16(y) };
    q->width = i16(w);
    q->height = i16(h);
    ren_PushPrim(p, bucket);
    // The pointer moves on before another packet is taken; otherwise the next one would be built
    // over this rectangle.
    gPrimWrite += sizeof(PrimRect);
    dlg_PushDrawMode(ren_PageWord(0, blend_HALF), bucket);
    return p;
}

// A sprite packet and its draw mode on the given texture page.
Prim* PushSprite(const Sprite* s, int x, int y, int w, int h, int page, int grey, int bucket)
{
    Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimSprite));
    if (!p) return nullptr;
    auto* q = reinterpret_cast<PrimSprite*>(p);
    *q = PrimSprite{};
    q->p.r = q->p.g = q->p.b = u8(grey);
    q->p.code = prm_SPRITE | prm_RAW;
    q->xy = { i16(x), i16(y) };
    q->uv = { s->u, s->v };
    // The palette row sits six bits up in the word: row 3 gives 192.
    q->clut = u16(s->clutRow * 64);
    q->width = i16(w);
    q->height = i16(h);
    ren_PushPrim(p, bucket);
    gPrimWrite += sizeof(PrimSprite);
    dlg_PushDrawMode(ren_PageWord(page, blend_HALF), bucket);
    return p;
}

// The icon centred at (x, y) in the given grey.
void DrawIcon(Sprite* s, int x, int y, int grey, int bucket)
{
    // The packet is queued but still in memory, so the fixed grey of 128 from lsm_DrawSprite can
    // be replaced afterwards.
    if (Prim* p = lsm_DrawSprite(s, x, y, bucket, 1)) p->r = p->g = p->b = u8(grey);
}

// label followed by the ASCII text.
const char16_t* Compose(char16_t* out, int size, const char16_t* label, const char* ascii)
{
    // Both loops stop at size - 1, which keeps a place for the ending zero and cuts long text. A
    // null label counts as empty, but ascii must not be null.
    int n = 0;
    for (const char16_t* p = label; p && *p && n < size - 1; p++) out[n++] = *p;
    // Going through u8 keeps bytes above 127 positive: 0xE4 becomes 0x00E4, where a signed char
    // would give 0xFFE4.
    for (const char* p = ascii; *p && n < size - 1; p++) out[n++] = char16_t(u8(*p));
    out[n] = 0;
    return out;
}

void EnableItems();

// Runs at each opening, so sprite pointers from before the clean-up in RunLoad are not used again.
void LoadResources()
{
    sFont = dlg_FindFont("LSM");
    char name[16];
    for (int k = 0; k < LSM_TILES; k++) {
        std::snprintf(name, sizeof name, "LSM_%d", k + 1);
        sTiles[k] = anm_FindLsmSprite(name);
    }
    const char* ops[4] = { "LSM_ICON_LOAD", "LSM_ICON_SAVE", "LSM_ICON_DELETE", "LSM_ICON_EXIT" };
    for (int k = 0; k < 4; k++) sOpIcons[k] = anm_FindLsmSprite(ops[k]);
    for (int k = 0; k < LSM_CRYSTALS; k++) sCrystals[k] = anm_FindLsmSprite(kCrystalIcons[k]);
    for (int k = 0; k < FRAME_PIECES; k++) {
        std::snprintf(name, sizeof name, "T_DIALOG%02d", k + 1);
        sFrame.pieces[k] = anm_FindLsmSprite(name);
    }
    sQuestIcon = anm_FindLsmSprite("ICON_QUESTLOG");
    sBookIcon = anm_FindLsmSprite("LSM_BOOK_CLOSED");
}

void Open()
{
    LoadResources();
    // With 3 lsm_Update does not open a second time; this frame and the next raise it to
    // LSM_RUNNING.
    gLsm.opening = 3;
    gLsm.scan = LSM_SCAN_START;
    gLsm.headersRead = 0;
    gLsm.freeCount = gLsm.usedCount = 0;
    gLsm.operation = lsm_NONE;
    gLsm.question = 0;
    gLsm.countdown = 0;
    gLsm.error = 0;
    gLsm.slot = 0;
    std::memset(gLsmSlots, 0, sizeof gLsmSlots);
    dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
    gGameMode &= ~mode_PLAY;
    menu_SetCallbacks(nullptr, lsm_OnMenuChoice);
    int W = gScreenWidth, H = gScreenHeight;
    menu_Open(gLsmItems, "LSM", 200 * W / 1000, 50 * W / 1000, 600 * W / 1000, 60 * H / 1000, 100, 100, 1,
              150 * W / 1000);
    // Exit is the first choice, because with no headers read and no used slot counted EnableItems
    // disables the other three.
    menu_Select(item_EXIT);
    EnableItems();
}

void UpdateColours()
{
    // A step of 4096 adds 64. The eight entries lie 512 apart, together one turn of 4096, so the
    // colours wander along the entries as the phase grows.
    gLsm.phase += gFrameStep * 64 / 4096;
    for (int i = 0; i < 8; i++) {
        i32 p = gLsm.phase + 512 * i;
        int c[3];
        for (int k = 0; k < 3; k++) {
            // A sine of 4096 gives 240, which fits a byte, and results under 32, the negative half
            // included, are raised to 32. At p = 0 the three channels become 32, 170 and 240.
            c[k] = ang_Sin(p + 512 * k) / 17;
            if (c[k] < 32) c[k] = 32;
        }
        gLsm.colours[i] = u32(c[0]) | u32(c[1]) << 8 | u32(c[2]) << 16;
    }
}

// The black band with the operation icons, the background tiles below it. Band and tiles cover
// the screen without the depth test, so no earlier frame's depths hide what the menu draws.
void DrawScreen()
{
    const int W = gScreenWidth;
    int band = sTiles[0] ? 2 * sTiles[0]->height : 0;
    if (Prim* p = PushRect(0, 0, W, band, 0, 0, 0, false, 100)) p->flags = prf_NODEPTHTEST;
    // The icons are 150 apart, the same step that menu_Open gets, so they stay in line with the
    // items.
    for (int k = 0; k < 4; k++) lsm_DrawSprite(sOpIcons[k], Per(300 + 150 * k), Per(50), 10, 1);
    int y = band;
    for (int row = 0; row < 13; row++) {
        // Row 0 takes tiles 0 to 3 and row 12 tiles 12 to 15; between them odd rows take 4 to 7
        // and even rows 8 to 11.
        int first = row == 0 ? 0 : row == 12 ? 12 : (row % 2 ? 4 : 8);
        int x = 0, height = 0;
        for (int k = 0; k < 4; k++) {
            Sprite* s = sTiles[first + k];
            if (Prim* p = lsm_DrawSprite(s, x, y, 100, 0)) p->flags = prf_NODEPTHTEST;
            if (s) x += s->width, height = s->height;
        }
        y += height;
    }
}

void EnableItems()
{
    // Called in each running frame, as the hero and the counts can change. Saving needs a living
    // hero in state 0 and the headers read; loading opens once Scan has counted a used slot.
    const GameObject* hero = gHeroObject;
    bool canSave = gSavePossible && hero && hero->hitPoints > 0 && hero->state == 0 && gLsm.headersRead &&
                   (gLsm.freeCount > 0 || gLsm.usedCount > 0);
    bool anyUsed = gLsm.usedCount > 0;
    // With the quick save as the sole used slot there is nothing to delete, for Choosable refuses
    // it.
    bool onlyQuick = gLsm.usedCount == 1 && Used(QUICK_SAVE_SLOT);
    auto set = [](int item, bool on) {
        if (on)
            gLsmItems[item].flags &= u16(~mif_DISABLED);
        else
            gLsmItems[item].flags |= mif_DISABLED;
    };
    set(item_SAVE, canSave);
    set(item_LOAD, anyUsed);
    set(item_DELETE, anyUsed && !onlyQuick);
}

// The thumbnail of a used slot: only one saved at this screen width that fits its buffer.
void ReadThumbnail(int slot)
{
    SaveHeader& h = gLsmSlots[slot].header;
    int w = h.thumbWidth, rows = h.thumbHeight;
    // At a screen width of 640 the picture must be 160 wide. The last test bounds the copy in
    // sThumbRows, where narrow rows take 160 bytes too, so w * rows alone would not keep it
    // inside.
    bool fits = w > 0 && w == gScreenWidth / 4 && w <= LSM_THUMB_STRIDE && w * rows <= THUMBNAIL_SIZE &&
                rows <= THUMBNAIL_SIZE / LSM_THUMB_STRIDE;
    if (!fits || !sav_ReadThumbnail(sThumbBuffer, slot)) {
        // Width 0 marks the slot as having no picture; lsm_DrawSlots then leaves it out and still
        // shows the other details.
        h.thumbWidth = 0;
        return;
    }
    // Cleared first, so the space right of a narrow row holds zeros and not the previous slot's
    // pixels.
    std::memset(sThumbRows, 0, sizeof sThumbRows);
    for (int r = 0; r < rows; r++) std::memcpy(sThumbRows + r * LSM_THUMB_STRIDE, sThumbBuffer + r * w, size_t(w));
    gLsmThumbRefs[slot] = hwr_SetThumbnail(sThumbRows, slot);
}

void Scan()
{
    // Makes one step a call, and is called while no operation is chosen. Counts -16 to -1 just let
    // sixteen frames pass; 0 reads the headers and goes on to slot 0 in the same call.
    if (gLsm.scan >= SAVE_SLOTS) return;
    if (gLsm.scan == 0) {
        sav_ReadSlotHeaders(gLsmSlots, sav_GetSlotCount());
        // Blocked slots count as free from here on, in the labels as well as for saving.
        for (SaveSlotInfo& s : gLsmSlots)
            if (s.valid == SAVE_BLOCKED) s.valid = SAVE_FREE;
        gLsm.headersRead = 1;
        gLsm.freeCount = SAVE_SLOTS;
        lsm_RefreshSlotLabels();
    }
    if (gLsm.scan >= 0 && Used(gLsm.scan)) {
        ReadThumbnail(gLsm.scan);
        gLsm.usedCount++;
    }
    gLsm.scan++;
}

void AskQuestion()
{
    const char* text = kQuestions[gLsm.operation];
    // Saving into a used slot asks about overwriting instead.
    if (gLsm.operation == lsm_SAVE && Used(gLsm.slot)) text = "LSM_SURE_OVERWRITE";
    int r = lsm_MessageBox(200, 200, text, "LSM_YES", "LSM_NO");
    // The yes is passed on through countdown, which lsm_Update raises to 0 in the next frame.
    // After a no the operation stays, so the player is back at choosing a slot.
    if (r == 1) gLsm.countdown = -1;
    if (r >= 0) gLsm.question = 0;
}

void ChooseSlot()
{
    const u32 in = gInputWord;
    // Without the mouse the slot moves by one and lsm_MoveSelection then finds one that fits.
    // Loading with slots 2 and 5 used, down from 2 tries 3 and lands on 5, up from 5 tries 4 and
    // lands on 2.
    if (!(gSettingsWord & MOUSE_STEERING)) {
        if (in & (in_ACTION | in_JUMP)) {
            if (Choosable(gLsm.slot)) gLsm.question = lsm_NO;   // with no slot chosen nothing happens
        } else if (in & in_SPELL) {
            gLsm.operation = lsm_NONE;
        } else if (in & in_UP) {
            if (gLsm.slot > 0) {
                gLsm.slot--;
                lsm_MoveSelection(-1);
            }
        } else if (in & in_DOWN) {
            if (gLsm.slot < SAVE_SLOTS - 1) {
                gLsm.slot++;
                lsm_MoveSelection(1);
            }
        }
        return;
    }
    if ((gPrevInputWord & LSM_RIGHT_BUTTON) == LSM_RIGHT_BUTTON) {
        gLsm.operation = lsm_NONE;
        return;
    }
    const int W = gScreenWidth;
    // Both axes are divided by the width, the reverse of Per, because the rows were placed with
    // it.
    int mx = gMousePos[0] * 1000 / W, my = gMousePos[1] * 1000 / W;
    if (mx < 120 || mx > 460 || my < 140 || my > 685) return;
    // Rows are 55 apart from 140 on, so my = 305 gives row 3. The limit of 685 gives 545 / 55 = 9,
    // so the row cannot pass the tenth slot.
    int row = (my - 140) / 55;
    if (!Choosable(row)) return;
    // Pointing alone moves the selection; the action button then asks, with no as the first
    // answer.
    gLsm.slot = row;
    if (in & in_ACTION) gLsm.question = lsm_NO;
}

void RunLoad()
{
    if (!sav_ReadSlot(gLsm.slot)) {
        gLsm.error = lsm_LOAD;   // the file was checked before anything changed: game and hero stay
        return;
    }
    // Reached only after a successful read: leave the menu mode, close the list menu by opening it
    // without items, and run the clean-ups before the map change is forced.
    gPauseWord = 0;
    gGameMode = (gGameMode & ~mode_LOADSAVE) | mode_PLAY;
    gLsm.opening = 0;
    menu_Open(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
    hwr_CleanUp(hrf_TEXTURE_RAM | hrf_SOUND_RAM);
    anm_CleanUp();
    snd_CleanUp();
    spn_CleanUp();
    dlg_CleanUp(1);
    gCurrentMapEntry = nullptr;
    // With a null record map_Update and map_UpdateExplored return at once, so the old map's record
    // is not used.
    gMapScreen = nullptr;
    app_ForceMapChange();
}

void RunSave()
{
    gLsm.opening = 0;
    // The header is filled before the slot is written; the message and the return to play follow a
    // successful write.
    sav_FillHeader();   // the grabbed thumbnail lies at byte 20 already
    if (!sav_WriteSlot(gLsm.slot)) {
        gLsm.error = lsm_SAVE;
        return;
    }
    dlg_ShowQuickMessage(dlg_FindText("GT_GAME_SAVED"), nullptr);
    gGameMode = (gGameMode & ~mode_LOADSAVE) | mode_PLAY;
    gPauseWord = 0;
    menu_Open(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
}

void RunDelete()
{
    if (!sav_DeleteSlot(gLsm.slot)) {
        gLsm.error = lsm_DELETE;
        return;
    }
    gLsm.usedCount--;
    gLsm.freeCount++;
    // Marked free before the selection moves, since lsm_MoveSelection looks for used slots and
    // could stop on the deleted one.
    gLsmSlots[gLsm.slot].valid = SAVE_FREE;
    // Looks upwards first. If slot 0 is deleted and 4 is used, -1 is raised to 0, the failed
    // search gives 1, and the call with 1 below finds 4.
    gLsm.slot--;
    lsm_MoveSelection(-1);
    // The selection fell on a slot that cannot be deleted: the next one up, else none.
    if (!Choosable(gLsm.slot) && gLsm.slot < SAVE_SLOTS) lsm_MoveSelection(1);
    lsm_RefreshSlotLabels();
}

void RunOperation()
{
    // A selection of LSM_SLOT_NONE runs nothing.
    if (gLsm.slot < 0 || gLsm.slot >= SAVE_SLOTS) return;
    switch (gLsm.operation) {
    case lsm_LOAD: RunLoad(); break;
    case lsm_SAVE: RunSave(); break;
    case lsm_DELETE: RunDelete(); break;
    default: break;
    }
}

}   // namespace

Prim* lsm_DrawSprite(Sprite* sprite, int x, int y, int bucket, int centred)
{
    if (!sprite) return nullptr;
    if (centred) x -= sprite->width / 2, y -= sprite->height / 2;
    // Sprite pages count from the first load/save page, behind the level's pages and four more:
    // column 3, row value 8 and 10 level pages give page 25.
    int page = sprite->pageColumn + sprite->pageRow8 + int(gLevelPageCount) + LSM_PAGE_OFFSET;
    return PushSprite(sprite, x, y, sprite->width, sprite->height, page, 128, bucket);
}

void lsm_RefreshSlotLabels()
{
    char key[32];
    for (int slot = 0; slot < SAVE_SLOTS; slot++) {
        bool used = Used(slot);
        sSlotIcons[slot] = used ? sQuestIcon : sBookIcon;
        if (slot == QUICK_SAVE_SLOT) {
            sSlotTexts[slot] = dlg_FindText(used ? "LSM_QUICKSAVE_USED" : "LSM_QUICKSAVE_FREE");
        } else if (used) {
            std::snprintf(key, sizeof key, "WORLDNAME_%d", gLsmSlots[slot].header.region);
            sSlotTexts[slot] = dlg_FindText(key);
        } else {
            sSlotTexts[slot] = dlg_FindText("LSM_FREE_SLOT");
        }
    }
}

void lsm_MoveSelection(int direction)
{
    // Changes gLsm.slot in place. ChooseSlot has already made its step, so the search starts at
    // the slot itself, and a failed search takes the step back: s + 1 going up, s - 1 going down.
    int& s = gLsm.slot;
    const bool saving = gLsm.operation == lsm_SAVE, deleting = gLsm.operation == lsm_DELETE;
    if (direction < 0) {
        if (s < 0) s = 0;
        if (saving) return;
        for (int k = s; k >= 0; k--)
            if (Used(k)) {
                s = k;
                return;
            }
        s = s + 1;
        return;
    }
    if (direction == 0 || s >= SAVE_SLOTS) return;
    if (saving) {
        // Saving stops before the quick-save slot: a step onto it is undone.
        if (s >= QUICK_SAVE_SLOT) s--;
        return;
    }
    int found = s - 1;
    for (int k = s; k < SAVE_SLOTS; k++)
        if (Used(k)) {
            found = k;
            break;
        }
    s = found;
    // The search down may end on the quick save, which cannot be deleted; the nearest used slot
    // before it is taken then, else none.
    if (deleting && s == QUICK_SAVE_SLOT) {
        s = LSM_SLOT_NONE;
        for (int k = QUICK_SAVE_SLOT - 1; k >= 0; k--)
            if (Used(k)) {
                s = k;
                break;
            }
    }
}

void lsm_DrawSlots()
{
    const bool saving = gLsm.operation == lsm_SAVE, loading = gLsm.operation == lsm_LOAD,
               deleting = gLsm.operation == lsm_DELETE;
    int half = sFont ? sFont->lineHeight / 2 : 0;
    for (int slot = 0; slot < SAVE_SLOTS; slot++) {
        int y = Per(165 + 55 * slot);
        // Slots that Choosable would refuse are drawn at half brightness; with no operation chosen
        // none is dimmed.
        bool dim = (slot == QUICK_SAVE_SLOT && (saving || deleting)) || (!Used(slot) && (loading || deleting));
        int grey = dim ? 64 : 128;
        dlg_DrawText(sFont, sSlotTexts[slot], Per(200), y - half, 20, grey, grey, grey, 0, txf_OUTLINE);
        DrawIcon(sSlotIcons[slot], Per(150), y, grey, 20);
    }
    // Details need a used slot, so a free one or LSM_SLOT_NONE ends the drawing here.
    if (!Used(gLsm.slot)) return;
    const SaveHeader& h = gLsmSlots[gLsm.slot].header;
    char key[32];
    std::snprintf(key, sizeof key, "WORLDNAME_%d", h.region);
    dlg_DrawText(sFont, dlg_FindText(key), Per(720), Per(150), 20, 128, 128, 128, 0, txf_CENTRE);
    PushRect(Per(571), Per(183), Per(304), 3, 0, 0, 0, false, 21);
    // One pixel right of the black line, two above it and in a nearer bucket, so the black shows
    // as its shadow.
    PushRect(Per(571) + 1, Per(183) - 2, Per(304), 3, 255, 255, 255, false, 20);
    std::snprintf(key, sizeof key, "STAGENAME%d_%d", h.region, h.map);
    dlg_DrawText(sFont, dlg_FindText(key), Per(720), Per(190), 20, 128, 128, 128, 0, txf_CENTRE);
    if (h.thumbWidth != 0) {
        u32 ref = gLsmThumbRefs[gLsm.slot];
        Sprite t{};
        // The reference holds v in its top byte and the page in two parts: 0x40001003 gives v 64
        // and page 3 + 16 = 19.
        t.v = u8(ref >> 24);
        int page = int(ref & 7) + int((ref >> 8) & 0xF8);
        // This page number is complete, so the picture goes straight to PushSprite; lsm_DrawSprite
        // would add the level's pages.
        PushSprite(&t, Per(720) - h.thumbWidth / 2, Per(345) - h.thumbHeight / 2, h.thumbWidth, h.thumbHeight, page,
                   128, 20);
    }
    char text[48];
    char16_t line[96];
    // An hour is 13824000 units and a minute 230400: 20000000 leaves 6176000 after one hour, which
    // shows as 1:26.
    std::snprintf(text, sizeof text, " %2d:%02d", int(h.playTime / 13824000), int(h.playTime % 13824000 / 230400));
    dlg_DrawText(sFont, Compose(line, 96, dlg_FindText("STAT_TIME"), text), Per(830), Per(470), 20, 128, 128, 128, 0,
                 txf_RIGHT);
    std::snprintf(text, sizeof text, " %d/%d", i16(h.hitPoints), i16(h.maxHitPoints));
    dlg_DrawText(sFont, Compose(line, 96, dlg_FindText("STAT_HP"), text), Per(830), Per(500), 20, 128, 128, 128, 0,
                 txf_RIGHT);
    std::snprintf(text, sizeof text, " %d/%d", i16(h.mana), i16(h.maxMana));
    dlg_DrawText(sFont, Compose(line, 96, dlg_FindText("STAT_MANA"), text), Per(830), Per(530), 20, 128, 128, 128, 0,
                 txf_RIGHT);
    for (int i = 0; i < LSM_CRYSTALS; i++)
        if (h.crystals & (1 << i)) DrawIcon(sCrystals[i], Per(620 + 50 * i), Per(630), 128, 20);
}

int lsm_MessageBox(int x, int y, const char* textKey, const char* yesKey, const char* noKey)
{
    // The first box of a frame wins; a second call draws nothing and reads as undecided.
    if (gLsm.boxDrawn) return -1;
    gLsm.boxDrawn = 1;
    const int W = gScreenWidth;
    PushRect(0, 0, W, gScreenHeight, 0, 0, 0, true, 15);
    dlg_DrawFrame(&sFrame, Per(x - 50), Per(y), 13, 6, 13);
    dlg_DrawText(sFont, dlg_FindText(textKey), Per(x + 300), Per(y + 50), 12, 128, 128, 128, 0,
                 txf_OUTLINE | txf_CENTRE);
    // Without a yes key the box is a plain message and takes no input.
    if (!yesKey) return -1;
    const u32 in = gInputWord;
    if (!noKey) {
        dlg_DrawText(sFont, dlg_FindText(yesKey), Per(x + 300), Per(y + 230), 12, 64, 128, 128, 0,
                     txf_OUTLINE | txf_CENTRE);
        fx_DrawBoxShaded(gLsm.colours, i16(Per(x + 237)), i16(Per(y + 229)), Per(130), Per(40), 13);
        if (in & 0xFFC0) return 1;
        if (in & in_SPELL) return 0;
        return -1;
    }
    // The highlighted answer lives in gLsm.question and so lasts from frame to frame; a value that
    // is neither yes nor no becomes no.
    int& answer = gLsm.question;
    if (answer != lsm_YES && answer != lsm_NO) answer = lsm_NO;
    dlg_DrawText(sFont, dlg_FindText(yesKey), Per(x + 100), Per(y + 230), 12, answer == lsm_YES ? 64 : 128, 128, 128, 0,
                 txf_OUTLINE);
    dlg_DrawText(sFont, dlg_FindText(noKey), Per(x + 500), Per(y + 230), 12, answer == lsm_NO ? 64 : 128, 128, 128, 0,
                 txf_OUTLINE);
    fx_DrawBoxShaded(gLsm.colours, i16(Per(x + (answer == lsm_YES ? 40 : 440))), i16(Per(y + 228)), Per(130), Per(40),
                     13);
    if (!(gSettingsWord & MOUSE_STEERING)) {
        if (in & in_RIGHT) answer = lsm_NO;
        if (in & in_LEFT) answer = lsm_YES;
        if (in & (in_ACTION | in_JUMP)) return answer == lsm_YES ? 1 : 0;
        if (in & in_SPELL) return 0;
        return -1;
    }
    int mx = gMousePos[0] * 1000 / W, my = gMousePos[1] * 1000 / W;
    // The limits match the drawn highlight, 130 wide and 40 high. Elsewhere the last answer stays,
    // and a press still confirms it.
    if (my >= y + 228 && my <= y + 268) {
        if (mx >= x + 40 && mx <= x + 170) answer = lsm_YES;
        if (mx >= x + 440 && mx <= x + 570) answer = lsm_NO;
    }
    if ((gPrevInputWord & LSM_RIGHT_BUTTON) == LSM_RIGHT_BUTTON) return 0;
    if (in & 0xFF80) return answer == lsm_YES ? 1 : 0;
    return -1;
}

void lsm_OnMenuChoice(int item)
{
    if (item == item_EXIT) {
        gLsm.opening = 0;
        gGameMode = (gGameMode & ~mode_LOADSAVE) | mode_PLAY;
        gPauseWord = 0;
        // Without a living hero there is no game to go back to, so the play mode set above gives
        // way to the start menu.
        if (!gHeroObject || gHeroObject->hitPoints <= 0) {
            gGameMode = mode_STARTMENU;
            app_ForceMapChange();
        }
        return;
    }
    if (item < item_LOAD || item > item_DELETE) return;
    menu_SetVisible(0);
    gLsm.operation = item + 1;
    // Up and then down settles on a slot that fits: loading from slot 0 with only 3 used, the
    // first call gives 1 and the second 3.
    lsm_MoveSelection(-1);
    lsm_MoveSelection(1);
    menu_Select(item);
}

void lsm_Update()
{
    gLsm.boxDrawn = 0;
    if (gLsm.opening < 2) {
        gLsm.opening++;
        return;
    }
    if (gLsm.opening == 2) Open();
    UpdateColours();
    DrawScreen();
    // Done before the box and ChooseSlot read the setting, so this frame's input is already
    // treated as keys.
    if (gInputWord & LSM_POINTER_ENDS) gSettingsWord &= ~MOUSE_STEERING;
    if (gLsm.error) {
        lsm_DrawSlots();
        int r = lsm_MessageBox(200, 200, kErrors[gLsm.error], "LSM_ERROR_OK", nullptr);
        // OK and cancel both lead back to the operation list.
        if (r >= 0) gLsm.error = gLsm.operation = lsm_NONE;
        return;
    }
    if (gLsm.opening < LSM_RUNNING) {
        gLsm.opening++;
        return;
    }
    EnableItems();
    // The operation runs before the slots are drawn, so they already show the result of a
    // deletion.
    if (gLsm.countdown < 0 && ++gLsm.countdown == 0) {
        RunOperation();
        if (!(gGameMode & mode_LOADSAVE)) return;   // loaded or saved: the menu is left
    }
    if (gLsm.scan >= SAVE_SLOTS) lsm_DrawSlots();
    // One branch runs a frame, so the press that picks a slot cannot also answer the question.
    if (gLsm.operation == lsm_NONE) {
        Scan();
    } else if (gLsm.question != 0) {
        AskQuestion();
    } else if (gLsm.countdown == 0 && !gLsm.error) {
        ChooseSlot();
    }
    if (!gLsm.error && gLsm.question == 0 && gLsm.countdown == 0 && gLsm.operation != lsm_NONE && gLsm.slot >= 0 &&
        gLsm.slot < SAVE_SLOTS)
        fx_DrawBoxLines(gLsm.colours, i16(Per(120)), i16(Per(140 + 55 * gLsm.slot)), Per(340), Per(50), 10);
    // Set anew each frame, so the list returns by itself once the operation and the box are gone.
    menu_SetVisible(gLsm.operation == lsm_NONE && !gLsm.boxDrawn);
}
