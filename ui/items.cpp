// ui/items.cpp — item counts and item kinds: the count rules, the inventory grid and the pickup
// sounds of item changes.
#include "ui/items.h"

#include <cstdint>
#include <cstring>

#include "hero/hero.h"
#include "render/screenfx.h"
#include "shell/frame.h"
#include "ui/menu.h"
#include "ui/quickslot.h"
#include "ui/textupdate.h"
#include "ui/trader.h"
#include "world/pickups.h"

// Lookups take the first row of a key, so the second Q_HONEY is never found by name.
ItemCount gItemCounts[ITEM_COUNT_ROWS + 1] = {
    { "WP_DAGGER" },
    { "WP_LONGSWORD" },
    { "WP_WARMACE" },
    { "WP_WARHAMMER" },
    { "WP_AXE" },
    { "WP_BOW_BROAD" },
    { "WP_BOW_FIRE" },
    { "WP_BOW_WATER" },
    { "SP_FIREBALL" },
    { "SP_ICECLAW" },
    { "SP_VORTEX" },
    { "SP_METEOR" },
    { "SP_LIGHTNING" },
    { "SP_OSHIELD" },
    { "SP_EARTHQUAKE" },
    { "DEF_AMULET_ANKH" },
    { "DEF_RING_LIFE" },
    { "DEF_AMULET_SORCERY" },
    { "DEF_CHAINMAIL" },
    { "DEF_BELT_STONESKIN" },
    { "DEF_MAGICAL_CAPE" },
    { "DEF_AMULET_EXPERIENCE" },
    { "DEF_GLOVES_DEXTERITY" },
    { "TL_BOMB" },
    { "TL_RADAR" },
    { "TL_ACCELERATOR" },
    { "TL_CLAW" },
    { "WP_AMMO_BROAD" },
    { "WP_AMMO_FIRE" },
    { "WP_AMMO_WATER" },
    { "HEAL_POTION" },
    { "HEAL_POTION_B" },
    { "COMBI_POTION" },
    { "COMBI_POTION_B" },
    { "MANA_POTION" },
    { "MANA_POTION_B" },
    { "ANTIDOTE_FLOWER" },
    { "ANTIDOTE_POTION" },
    { "POINTCUBE_STR" },
    { "POINTCUBE_INT" },
    { "POINTCUBE_CON" },
    { "POINTCUBE_MYS" },
    { "KEY_COPPER" },
    { "KEY_SILVER" },
    { "KEY_GOLD" },
    { "KEY_STEEL" },
    { "KEY_RIDDLE" },
    { "TORCH_OFF" },
    { "TORCH_ON" },
    { "COMPASS" },
    { "CHALK" },
    { "GOLDCOIN" },
    { "CRYSTAL_GREEN" },
    { "CRYSTAL_YELLOW" },
    { "CRYSTAL_BLUE" },
    { "CRYSTAL_RED" },
    { "CRYSTAL_WHITE" },
    { "Q_ROSE" },
    { "Q_DREAMERBOOK" },
    { "Q_BALLON" },
    { "Q_FARN" },
    { "Q_STULLE" },
    { "Q_WINEBOTTLE" },
    { "Q_TRANQUILIZER" },
    { "Q_BRECHSTANGE" },
    { "Q_ERZ" },
    { "Q_KATZE" },
    { "Q_KORK" },
    { "Q_LEBERTRAN" },
    { "Q_SUPPE_LEER" },
    { "Q_SUPPE_OK" },
    { "Q_SUPPE_VERSEUCHT" },
    { "Q_TNT" },
    { "Q_PNEUL" },
    { "Q_OILCAN" },
    { "TELEKEYBLK" },
    { "TELEKEYBLU" },
    { "TELEKEYGRE" },
    { "TELEKEYRED" },
    { "Q_WEED" },
    { "Q_FLOWER_WI" },
    { "Q_FLOWER_SU" },
    { "Q_FLOWER_AU" },
    { "Q_FLOWER_SP" },
    { "Q_HONEY" },
    { "Q_WILLOW" },
    { "Q_WAND" },
    { "Q_POPPA" },
    { "Q_CRYSTAL" },
    { "Q_HONEY" },
    { "Q_BUCKET_E" },
    { "Q_BUCKET_F" },
    { "Q_BEE" },
    { "Q_HEARTA" },
    { "Q_HEARTB" },
    { "Q_HEARTC" },
    { "Q_SHRINKPOTION" },
    { "Q_STRINGS" },
    { "Q_KNIFE" },
    { "Q_MANTISSILK" },
    { "Q_BEESTING" },
    { "Q_FAIRYGOLD" },
    { "Q_BEEBASKET" },
    { "Q_TICKET" },
    { "Q_RAYGLASS_E" },
    { "Q_RAYGLASS_F" },
    { "Q_ANTIDOTE_B" },
    { "Q_ANTIDOTE_M" },
    { "Q_TUNINGFORK" },
    { "Q_BEEGLASS" },
    { "Q_ZAHNRAD" },
    { "CNCRYSTAL_RED" },
    { "CNCRYSTAL_GREEN" },
    { "CNCRYSTAL_BLUE" },
    { "CNCRYSTAL_YEL" },
    { "CN_LEVER" },
    { "Q_LENS_RED" },
    { "Q_LENS_GREEN" },
    { "Q_LENS_BLUE" },
    { "Q_HORN" },
    { "Q_LEVER" },
    { "Q_GLASSES" },
    { "Q_ASH" },
    { "Q_BLACKPEARL" },
    { "Q_TOLLKIRSCHE" },
    { "Q_URNE" },
    { "Q_URNEF" },
    { "Q_SPELLBOOK" },
    { "Q_BALLBLUE" },
    { "Q_EIMER" },
    { "Q_EIMERP" },
    { "Q_COIN_A" },
    { "Q_COIN_B" },
    { "Q_COIN_C" },
    { "Q_DOKU" },
    { "Q_SHOVEL" },
    { "Q_CRYST_BLUE" },
    { "Q_STARDUST" },
    { "Q_GAEN" },
    { "H_BUCH" },
    { "H_CONAN" },
    { "H_CRYSTAL" },
    { "H_DRAZAHN" },
    { "H_HIVEEI" },
    { "H_MET" },
    { "H_MUTTER" },
    { "H_PILZCHEN" },
    { "H_RING" },
    { "H_SCHAEDEL" },
    { "Q_CRYSTKEY" },
    { "R_FISH" },
    { "R_BERRIES" },
    { "Q_BLACKSTONE" },
    { "Q_WHITESTONE" },
    { "Q_REDSTONE" },
    { "Q_BLUESTONE" },
    { "Q_GREENSTONE" },
    { "Q_YELLOWSTONE" },
    { "Q_POWPEARL" },
    { "Q_GEAR" },
    { "Q_SWORD" },
    { "Q_SHIELD" },
    { "Q_SCROLL" },
    { nullptr },
};

// Shorthands for the rows below, each adding to the one before it except TIMED, which is a usable
// grid item tied to the torch time.
static constexpr u32 GRID = ikf_GRID;
static constexpr u32 USE = ikf_GRID | ikf_USABLE;
static constexpr u32 WORLD = ikf_GRID | ikf_WORLDUSE | ikf_USABLE;
static constexpr u32 KEPT = ikf_GRID | ikf_WORLDUSE | ikf_USABLE | ikf_KEEP;
static constexpr u32 TIMED = ikf_GRID | ikf_USABLE | ikf_TIMED;

// Rows with flags 0 are counted but not listed in the inventory grid. A key without a row, such as
// Q_ROSE, is treated by inv_AddItem and inv_RemoveItem as a plain grid item. The null row ends the
// search in inv_FindKind, so it has to stay last.
ItemKind gItemKinds[ITEM_KIND_ROWS + 1] = {
    { "SP_FIREBALL", 0 },
    { "SP_ICECLAW", 0 },
    { "SP_VORTEX", 0 },
    { "SP_METEOR", 0 },
    { "SP_LIGHTNING", 0 },
    { "SP_OSHIELD", 0 },
    { "SP_EARTHQUAKE", 0 },
    { "WP_DAGGER", 0 },
    { "WP_LONGSWORD", 0 },
    { "WP_WARMACE", 0 },
    { "WP_WARHAMMER", 0 },
    { "WP_AXE", 0 },
    { "WP_BOW_BROAD", 0 },
    { "WP_BOW_FIRE", 0 },
    { "WP_BOW_WATER", 0 },
    { "TL_BOMB", 0 },
    { "TL_RADAR", 0 },
    { "TL_ACCELERATOR", 0 },
    { "TL_CLAW", 0 },
    { "DEF_AMULET_ANKH", 0 },
    { "DEF_RING_LIFE", 0 },
    { "DEF_AMULET_SORCERY", 0 },
    { "DEF_CHAINMAIL", 0 },
    { "DEF_BELT_STONESKIN", 0 },
    { "DEF_MAGICAL_CAPE", 0 },
    { "DEF_AMULET_EXPERIENCE", 0 },
    { "DEF_GLOVES_DEXTERITY", 0 },
    { "COMPASS", 0 },
    { "CRYSTAL_GREEN", 0 },
    { "CRYSTAL_YELLOW", 0 },
    { "CRYSTAL_BLUE", 0 },
    { "CRYSTAL_RED", 0 },
    { "CRYSTAL_WHITE", 0 },
    { "GOLDCOIN", 0 },
    // From the first arrows on, the rows are the trader's item table: 0..2 arrows, 3..10 potions and
    // antidotes, 11..14 the point cubes, 15..18 keys, 19 chalk, 20 and 21 the torch, then quest items.
    { "WP_AMMO_BROAD", GRID },
    { "WP_AMMO_FIRE", GRID },
    { "WP_AMMO_WATER", GRID },
    { "HEAL_POTION", USE },
    { "HEAL_POTION_B", USE },
    { "MANA_POTION", USE },
    { "MANA_POTION_B", USE },
    { "COMBI_POTION", USE },
    { "COMBI_POTION_B", USE },
    { "ANTIDOTE_FLOWER", USE },
    { "ANTIDOTE_POTION", USE },
    { "POINTCUBE_STR", USE },
    { "POINTCUBE_INT", USE },
    { "POINTCUBE_CON", USE },
    { "POINTCUBE_MYS", USE },
    { "KEY_SILVER", GRID },
    { "KEY_COPPER", GRID },
    { "KEY_GOLD", GRID },
    { "KEY_STEEL", GRID },
    { "CHALK", USE },
    { "TORCH_OFF", TIMED },
    { "TORCH_ON", USE },
    { "Q_KORK", GRID },
    { "Q_FARN", GRID },
    { "Q_TNT", GRID },
    { "Q_PNEUL", GRID },
    { "Q_ERZ", GRID },
    { "Q_HEARTA", GRID },
    { "Q_HEARTB", GRID },
    { "Q_HEARTC", GRID },
    { "Q_KNIFE", GRID },
    { "Q_BEEBASKET", GRID },
    { "Q_ZAHNRAD", GRID },
    { "Q_BEE", GRID },
    { "Q_ASH", GRID },
    { "Q_GLASSES", GRID },
    { "Q_OILCAN", GRID },
    { "Q_SHOVEL", GRID },
    { "Q_CRYSTAL", GRID },
    { "Q_EIMER", GRID },
    { "Q_GAEN", GRID },
    { "Q_STARDUST", GRID },
    { "Q_POWPEARL", GRID },
    { "R_FISH", GRID },
    { "R_BERRIES", GRID },
    { "Q_HORN", GRID },
    { "Q_LEVER", GRID },
    { "CNCRYSTAL_BLUE", GRID },
    { "CNCRYSTAL_RED", GRID },
    { "CNCRYSTAL_YEL", GRID },
    { "CNCRYSTAL_GREEN", GRID },
    { "Q_CRYST_BLUE", GRID },
    { "TELEKEYBLK", GRID },
    { "TELEKEYBLU", GRID },
    { "TELEKEYGRE", GRID },
    { "TELEKEYRED", GRID },
    { "Q_BLACKSTONE", GRID },
    { "Q_WHITESTONE", GRID },
    { "Q_REDSTONE", GRID },
    { "Q_BLUESTONE", GRID },
    { "Q_GREENSTONE", GRID },
    { "Q_YELLOWSTONE", GRID },
    { "Q_FAIRYGOLD", WORLD },
    { "Q_BLACKPEARL", WORLD },
    { "Q_TOLLKIRSCHE", WORLD },
    { "Q_URNE", WORLD },
    { "Q_SPELLBOOK", WORLD },
    { "Q_URNEF", WORLD },
    { "Q_RAYGLASS_E", KEPT },
    { "Q_RAYGLASS_F", KEPT },
    { "Q_ANTIDOTE_M", KEPT },
    { nullptr },
};

// Holds pointers into gItemCounts, null for a free place. It is kept in step with
// gInventoryGridIndex: ListInGrid, Unlist and inv_Reset write both at the same place.
ItemCount* gInventoryGrid[INVENTORY_GRID_SIZE];
// Empty is 0xFFFF and not 0, because 0 is a real row of gItemCounts, the dagger's.
u16 gInventoryGridIndex[INVENTORY_GRID_SIZE] = {
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
};
PickupSoundQueue gPickupSounds;
// While 0, QueuePickupSound drops item changes without queuing a sound; the counts still change.
int gPickupNotices = 1;

static const char* const kRings[QUICK_SLOT_RINGS] = { "CS_WEAPON", "CS_DEFENSE", "CS_SPELL", "CS_TOOL" };

// A linear search that returns the table row itself, so callers can change its count. The table
// does not move, and the pointer can be kept, as the HUD does for gold. A null or unknown key
// gives null.
ItemCount* inv_FindItem(const char* itemKey)
{
    if (!itemKey) return nullptr;
    for (ItemCount* row = gItemCounts; row->key; row++)
        if (std::strcmp(row->key, itemKey) == 0) return row;
    return nullptr;
}

// Null means that the key has no kind row, which is a normal case and not an error: the add and
// remove functions go on without it.
ItemKind* inv_FindKind(const char* itemKey)
{
    if (!itemKey) return nullptr;
    for (ItemKind* kind = gItemKinds; kind->key; kind++)
        if (std::strcmp(kind->key, itemKey) == 0) return kind;
    return nullptr;
}

// An unknown key also gives 0 and cannot be told from an item not owned; inv_AddItem and
// inv_RemoveItem return -1 for it.
int inv_GetCount(const char* itemKey)
{
    const ItemCount* row = inv_FindItem(itemKey);
    return row ? row->count : 0;
}

static bool IsGold(const ItemCount* row) { return std::strcmp(row->key, "GOLDCOIN") == 0; }

// Gold has no upper bound (short of the count's range) and never falls below 0; 255 is unlimited.
static i32 ChangedCount(const ItemCount* row, i64 n)
{
    // Added in 64 bits so that a large n cannot overflow before the clamp. An ordinary item at 95
    // plus 10 stops at 99, and 3 minus 5 stops at 0.
    i64 c = i64(row->count) + n;
    // Gold has to be tested before the unlimited mark, since 255 is an ordinary amount of gold.
    if (IsGold(row)) return i32(c < 0 ? 0 : c > INT32_MAX ? INT32_MAX : c);
    if (row->count == ITEM_UNLIMITED) return row->count;
    return i32(c < 0 ? 0 : c > ITEM_MAX ? ITEM_MAX : c);
}

static void QueuePickupSound(const ItemCount* row)
{
    PickupSoundQueue& q = gPickupSounds;
    // No sound is queued while the menu is sliding, a screen effect is active or notices are off.
    // With all four slots waiting, the new one is dropped and the older ones are kept.
    if (gMenuSlide != gMenuSlideTarget || scrfx_GetState() || !gPickupNotices || q.count >= PICKUP_SOUND_SLOTS) return;
    // The row's own key is stored, not the caller's string, so the pointer stays valid until the
    // sound is played.
    q.keys[q.write] = row->key;
    // The write position wraps from 3 to 0. It equals the read position both when the queue is
    // full and when it is empty, so count has to tell the two apart.
    q.write = (q.write + 1) % PICKUP_SOUND_SLOTS;
    q.count++;
}

// The torch word keeps its lit bit; its burning time follows the torches gained or lost.
static void ChangeBurningTime(i64 torches)
{
    // The lit bit is masked off for the sum and put back afterwards. The time is limited to
    // 42768000, far below the top bit, so it cannot spill into the lit bit. One torch gained at
    // 100000 gives 532000.
    i64 t = i64(gHeroItemEffect & ~TORCH_LIT) + torches * TORCH_BURN_TIME;
    t = t < 0 ? 0 : t > TORCH_BURN_MAX ? TORCH_BURN_MAX : t;
    gHeroItemEffect = (gHeroItemEffect & TORCH_LIT) | u32(t);
}

// Finds the place by comparing row pointers, -1 when the item is not listed.
static int GridPlace(const ItemCount* row)
{
    for (int i = 0; i < INVENTORY_GRID_SIZE; i++)
        if (gInventoryGrid[i] == row) return i;
    return -1;
}

// A listed item enters the first empty place; with all 27 taken it is counted but not listed.
static void ListInGrid(ItemCount* row)
{
    // An item already listed keeps its place when more of it is added, so a row takes up at most
    // one place.
    if (GridPlace(row) >= 0) return;
    for (int i = 0; i < INVENTORY_GRID_SIZE; i++) {
        if (gInventoryGrid[i]) continue;
        gInventoryGrid[i] = row;
        // The index is the distance from the table's start, so row must point into gItemCounts:
        // WP_AMMO_BROAD gives 27.
        gInventoryGridIndex[i] = u16(row - gItemCounts);
        return;
    }
}

// Leaves a gap; the other items do not move up, and the next newly listed item takes the first
// gap.
static void Unlist(const ItemCount* row)
{
    int i = GridPlace(row);
    if (i < 0) return;
    gInventoryGrid[i] = nullptr;
    gInventoryGridIndex[i] = 0xFFFF;
}

// Rebuilds the four quick-slot rings whatever the item was. It is called last, after the count and
// the grid have their new values.
static void RebuildRings()
{
    for (const char* ring : kRings) inv_RebuildRing(ring);
}

// Returns the new count, or -1 for an unknown key, in which case nothing has changed.
int inv_AddItem(const char* itemKey, int n)
{
    ItemCount* row = inv_FindItem(itemKey);
    if (!row) return -1;
    row->count = ChangedCount(row, n);
    // Queued even if the count is already at its limit and did not change; a removal makes a sound
    // only for a real change.
    QueuePickupSound(row);
    const ItemKind* kind = inv_FindKind(itemKey);
    if (kind) {
        if (kind->flags & ikf_TIMED) ChangeBurningTime(n);
        if (kind->pickupText) dlg_ShowQuickMessage(kind->pickupText, row->icon);
        // Items outside the grid, such as weapons and spells, stop here, but the rings still have
        // to learn of the new count.
        if (!(kind->flags & ikf_GRID)) {
            RebuildRings();
            return row->count;
        }
    }
    // A negative n may use the count up: the place is then freed as a removal frees it.
    if (row->count != 0)
        ListInGrid(row);
    else
        Unlist(row);
    RebuildRings();
    return row->count;
}

// Returns the count left, or -1 for an unknown key. Asking for more than is owned takes what there
// is and leaves 0.
int inv_RemoveItem(const char* itemKey, int n)
{
    ItemCount* row = inv_FindItem(itemKey);
    if (!row) return -1;
    i32 before = row->count;
    // Widened before the sign is turned, since the lowest int has no positive counterpart in 32
    // bits. An unlimited item keeps its 255, so no sound follows.
    row->count = ChangedCount(row, -i64(n));
    if (row->count != before) QueuePickupSound(row);
    const ItemKind* kind = inv_FindKind(itemKey);
    if (kind && (kind->flags & ikf_TIMED)) ChangeBurningTime(-i64(n));
    // The place is freed only when the last one is gone. As in inv_AddItem, an item without a kind
    // counts as listed.
    if (row->count == 0 && (!kind || (kind->flags & ikf_GRID))) Unlist(row);
    RebuildRings();
    return row->count;
}

// Empties the counts, the grid, both cursors and the sound queue. It leaves the icons and the
// torch word alone and does not rebuild the rings.
void inv_Reset()
{
    for (ItemCount* row = gItemCounts; row->key; row++) row->count = 0;
    for (int i = 0; i < INVENTORY_GRID_SIZE; i++) {
        gInventoryGrid[i] = nullptr;
        gInventoryGridIndex[i] = 0xFFFF;
    }
    gMenuCursor[0] = 0, gMenuCursor[1] = 0;
    gTraderCursor[0] = 3, gTraderCursor[1] = 0;
    // Clears the positions, the count and the delay together, so no sound queued earlier is played
    // after the reset.
    gPickupSounds = {};
    gPickupNotices = 1;
}

void inv_SetPickupNotices(int on) { gPickupNotices = on; }

void inv_UpdatePickupSounds()
{
    PickupSoundQueue& q = gPickupSounds;
    // Falls by 16 at a step of 4096, so the 120 set below runs out in the eighth such frame.
    q.delay -= gFrameStep * 16 / 4096;
    if (q.delay > 0) return;
    // Held at 0 while idle; otherwise the delay would sink further each frame.
    q.delay = 0;
    if (q.count == 0) return;
    const char* key = q.keys[q.read];
    // The slot is released before the sound is played, oldest first.
    q.read = (q.read + 1) % PICKUP_SOUND_SLOTS;
    q.count--;
    obj_PlayPickupSound(key);
    q.delay = 120;
}
