// ui/questlog.cpp — the quest log: up to 16 tasks kept in the game state, drawn on a parchment.
#include "ui/questlog.h"

#include <cstdio>
#include <cstring>

#include "render/anim.h"
#include "render/prim.h"
#include "platform/drawlist.h"
#include "render/texture.h"
#include "shell/gamestate.h"
#include "shell/screen.h"
#include "ui/font.h"
#include "ui/text.h"

// Keeps the list of tasks in gGameState and draws it as icons and texts on a parchment built from
// sprites. The saved entries hold only names, so a second array, sTexts, carries the looked-up
// text under the same index; adding, removing and clearing must change both arrays together.
// quest_Init rebuilds the texts from the names and fetches the sprites and font, and has to run
// before quest_Draw. The log is drawn from the live entries at the front of the list, in the order
// they were added.
constexpr int QUEST_PREFIX = 9;   // "QUESTLOG_"
// Four rows of four pieces: 0..3 the top, 4..7 and 8..11 the two middles, 12..15 the bottom.
constexpr int QUEST_PARCHMENT_SPRITES = 16;
constexpr int QUEST_PARCHMENT_ROWS = 15;
constexpr int QUEST_BUCKET_PARCHMENT = 100;
constexpr int QUEST_BUCKET_TEXT = 35;
constexpr int QUEST_PAGE_OFFSET = 8;   // the quest pages follow the map and load/save pages

namespace {

// The entries' texts: the game state keeps only a meaningless 32-bit field for them.
const char16_t* sTexts[QUEST_ENTRIES];
Sprite* sParchment[QUEST_PARCHMENT_SPRITES];
Sprite* sTodo;
Sprite* sDone;
Font* sFont;
const char16_t* sTitle;
const char16_t* sNoJob;

int LiveCount()
{
    // The count comes from the saved state, so one above 16 is cut here. The loops rely on this to
    // stay inside quests and sTexts.
    u32 n = gGameState->questCount;
    return n > u32(QUEST_ENTRIES) ? QUEST_ENTRIES : int(n);
}

// The full key of an entry; its name need not end in a zero at 15 characters.
void EntryKey(const QuestEntry& e, char out[QUEST_PREFIX + QUEST_NAME_SIZE + 1])
{
    std::snprintf(out, QUEST_PREFIX + QUEST_NAME_SIZE + 1, "QUESTLOG_%.*s", QUEST_NAME_SIZE, e.name);
}

// Compares at most 15 characters, as many as an entry can store. Two longer names that agree in
// their first 15 count as the same task.
int Matches(const QuestEntry& e, const char* name) { return std::strncmp(e.name, name, QUEST_NAME_SIZE) == 0; }

// The entry name of a key, or null when the key is too short to hold the prefix.
const char* NameOf(const char* key)
{
    // Checks the length only, not the prefix text, so callers must pass the full key. strnlen
    // stops after nine characters and never reads past the end of a shorter key.
    if (!key || strnlen(key, QUEST_PREFIX) < size_t(QUEST_PREFIX)) return nullptr;
    return key + QUEST_PREFIX;
}

void SetName(QuestEntry& e, const char* name)
{
    // Clearing first removes the tail of a longer earlier name; the copy alone writes no
    // terminator.
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, name, strnlen(name, QUEST_NAME_SIZE));
}

}   // namespace

void quest_Init()
{
    char key[QUEST_PREFIX + QUEST_NAME_SIZE + 1];
    // Looks up the live entries only, so gGameState must already hold the current list.
    for (int i = 0; i < LiveCount(); i++) {
        EntryKey(gGameState->quests[i], key);
        sTexts[i] = dlg_FindText(key);
    }
    char name[16];
    for (int k = 0; k < QUEST_PARCHMENT_SPRITES; k++) {
        std::snprintf(name, sizeof name, "QL_%d", k + 1);
        sParchment[k] = anm_FindQuestSprite(name);
    }
    sTodo = anm_FindQuestSprite("QL_TODO");
    sDone = anm_FindQuestSprite("QL_DONE");
    sFont = dlg_FindFont("QUESTLOG");
    sTitle = dlg_FindText("QUEST_TITLE");
    sNoJob = dlg_FindText("QUEST_NO_JOB");
}

void quest_Clear()
{
    std::memset(gGameState->quests, 0, sizeof gGameState->quests);
    gGameState->questCount = 0;
    for (const char16_t*& t : sTexts) t = nullptr;
}

// A task already in the log keeps its place and its done flag; only the name and text are set
// again. A new one goes to the end, and nothing happens when the log is full or the key is too
// short.
void quest_Add(const char* key)
{
    const char* name = NameOf(key);
    if (!name) return;
    int n = LiveCount();
    for (int i = 0; i < n; i++) {
        QuestEntry& e = gGameState->quests[i];
        if (!Matches(e, name)) continue;
        SetName(e, name);
        sTexts[i] = dlg_FindText(key);
        return;
    }
    if (n >= QUEST_ENTRIES) return;   // a 17th task would lie on the count
    QuestEntry& e = gGameState->quests[n];
    SetName(e, name);
    e.flags = 0;
    e.text = 0;   // the text pointer lives outside the save
    sTexts[n] = dlg_FindText(key);
    // Raised last, after the entry and its text are filled in.
    gGameState->questCount = u32(n + 1);
}

void quest_AddDone(const char* key)
{
    // Makes sure the entry exists before it is marked. If the log was full and the task not in it,
    // the search below finds nothing and no flag is set.
    quest_Add(key);
    const char* name = NameOf(key);
    if (!name) return;
    for (int i = 0; i < LiveCount(); i++)
        if (Matches(gGameState->quests[i], name)) {
            gGameState->quests[i].flags |= 1;
            return;
        }
}

void quest_Remove(const char* key)
{
    const char* name = NameOf(key);
    if (!name) return;
    QuestEntry* q = gGameState->quests;
    int n = LiveCount();
    // i stays put after a removal, because the following entry has moved into its place. This way
    // neighbouring matches go too.
    for (int i = 0; i < n;) {
        if (!Matches(q[i], name)) {
            i++;
            continue;
        }
        // Closes the gap in both arrays alike: with n = 5 and i = 1, three entries move down. For
        // the last entry the length is 0.
        std::memmove(&q[i], &q[i + 1], sizeof(QuestEntry) * size_t(n - 1 - i));
        std::memmove(&sTexts[i], &sTexts[i + 1], sizeof sTexts[0] * size_t(n - 1 - i));
        n--;
        // Empties the slot left over at the end, so no stale copy of the last task stays in the
        // save.
        q[n] = QuestEntry{};
        sTexts[n] = nullptr;
    }
    gGameState->questCount = u32(n);
}

// Queues a sprite and, after it in the same bucket, the draw mode with its texture page. Returns
// null for a null sprite or when there is no room for it. The primitive may still be changed after
// the push, as DrawParchment does with its flags.
Prim* quest_AddSprite(Sprite* s, int x, int y, int bucket, int centred)
{
    if (!s) return nullptr;
    if (centred) x -= s->width / 2, y -= s->height / 2;
    Prim* p = ren_PrimAt(gPrimWrite, sizeof(PrimSprite));
    if (!p) return nullptr;
    auto* q = reinterpret_cast<PrimSprite*>(p);
    *q = PrimSprite{};
    q->p.r = q->p.g = q->p.b = 128;
    q->p.code = prm_SPRITE | prm_RAW;
    q->xy = { i16(x), i16(y) };
    q->uv = { s->u, s->v };
    q->clut = u16(s->clutRow * 64);
    q->width = s->width;
    q->height = s->height;
    ren_PushPrim(p, bucket);
    gPrimWrite += sizeof(PrimSprite);

    Prim* m = ren_PrimAt(gPrimWrite, sizeof(PrimDrawMode));
    if (!m) return p;
    auto* d = reinterpret_cast<PrimDrawMode*>(m);
    *d = PrimDrawMode{};
    d->p.code = prm_DRAWMODE;
    // The quest pages lie behind the level's own, so the page number depends on gLevelPageCount of
    // the loaded map.
    d->page = ren_PageWord(s->pageRow8 + s->pageColumn + QUEST_PAGE_OFFSET + int(gLevelPageCount), blend_ADD);
    ren_PushPrim(m, bucket);
    gPrimWrite += sizeof(PrimDrawMode);
    return p;
}

// Rows of four sprites: the top, thirteen rows alternating two middles, the bottom.
static void DrawParchment()
{
    int y = 0;
    for (int row = 0; row < QUEST_PARCHMENT_ROWS; row++) {
        // Row 0 takes the pieces from 0, row 14 those from 12; in between, odd rows start at 4 and
        // even rows at 8.
        int first = row == 0 ? 0 : row == QUEST_PARCHMENT_ROWS - 1 ? 12 : (row % 2 ? 4 : 8);
        int x = 0, height = 0;
        for (int k = 0; k < 4; k++) {
            Sprite* s = sParchment[first + k];
            if (Prim* p = quest_AddSprite(s, x, y, QUEST_BUCKET_PARCHMENT, 0)) p->flags = prf_NODEPTHTEST;
            // A missing piece takes no width. The row's height is that of its last piece found,
            // and a row without pieces takes no space.
            if (s) x += s->width, height = s->height;
        }
        y += height;
    }
}

void quest_Draw()
{
    const int W = gScreenWidth;
    DrawParchment();
    dlg_DrawText(sFont, sTitle, 500 * W / 1000, 30 * W / 1000, QUEST_BUCKET_TEXT, 128, 128, 128, 0, txf_CENTRE);
    int n = LiveCount();
    if (n == 0) {
        dlg_DrawText(sFont, sNoJob, 120 * W / 1000, 80 * W / 1000, QUEST_BUCKET_TEXT, 128, 128, 128, 0, 0);
        return;
    }
    // Positions scale with the width, vertical ones included. At 640 pixels the first task is at
    // 51 and the lines are 32 apart, so the third is at 51 + 64 = 115.
    int y = 80 * W / 1000;
    for (int i = 0; i < n; i++) {
        if (gGameState->quests[i].flags & 1)
            quest_AddSprite(sDone, 80 * W / 1000, y - 4 * W / 1000, QUEST_BUCKET_TEXT, 0);
        else
            quest_AddSprite(sTodo, 80 * W / 1000, y + 6 * W / 1000, QUEST_BUCKET_TEXT, 0);
        dlg_DrawText(sFont, sTexts[i], 120 * W / 1000, y, QUEST_BUCKET_TEXT, 128, 128, 128, 0, 0);
        y += 50 * W / 1000;
    }
}
