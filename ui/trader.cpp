// ui/trader.cpp — the trader screen: a goods grid beside the hero's grid, buying and selling for gold.
#include "ui/trader.h"

#include <cstdio>
#include <cstring>

#include "render/anim.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "ui/items.h"
#include "ui/menu.h"
#include "ui/quickslot.h"
#include "ui/textbox.h"

// Runs the trading screen over a caller's list of 5-byte goods entries. Opening it resolves
// entries to item kinds and inventory rows in gTrader, then saves the menu's field, grid mode and
// cursor, which closing puts back. Buying and selling move whole packs between the list's stock
// bytes and the hero's inventory, with gold going the other way. Stock is written into the
// caller's own bytes, so that buffer must outlive the screen.
u8 gTraderCursor[2] = { 3, 0 };
TraderState gTrader;

namespace {

constexpr int GOODS_SIDE = 4;
constexpr int PRICE_UNIT = 5;
constexpr int FIRST_CELL_X = 50, FIRST_CELL_Y = 150;   // per mille of the screen width inside the box

// Does no range check itself: callers pass an index below gTrader.count or test it with Valid
// first.
TraderGood* Good(int i) { return reinterpret_cast<TraderGood*>(gTrader.goods + i * int(sizeof(TraderGood))); }
bool Valid(int i) { return gTrader.goods && i >= 0 && i < gTrader.count; }

// The row of the first arrows in the kind table; goods name kinds relative to it.
int BaseKind()
{
    // The walk relies on the kind table ending in a row with a null key.
    for (int i = 0; gItemKinds[i].key; i++)
        if (std::strcmp(gItemKinds[i].key, "WP_AMMO_BROAD") == 0) return i;
    return -1;
}

const ItemKind* HeroKind(int cell)
{
    if (cell < 0 || cell >= INVENTORY_GRID_SIZE || !gInventoryGrid[cell]) return nullptr;
    return inv_FindKind(gInventoryGrid[cell]->key);
}

}   // namespace

int inv_TraderPackSize(int entry)
{
    if (!Valid(entry)) return 1;
    int offset = Good(entry)->item;
    if (offset < 0) return 1;
    // Offsets count from the first arrow kind, so 0, 1 and 2 sell in tens whatever their keys are.
    if (offset <= 2) return 10;   // the three arrows
    const ItemKind* k = gTrader.kinds[entry];
    return k && std::strcmp(k->key, "CHALK") == 0 ? 5 : 1;
}

int inv_TraderFindKind(const ItemKind* kind)
{
    // A null kind must be turned away here, since entries that resolved to nothing also hold null
    // and would match.
    if (!kind) return -1;
    for (int i = 0; i < gTrader.count; i++)
        if (gTrader.kinds[i] == kind) return i;
    return -1;
}

int inv_TraderBuyer(const ItemKind* kind)
{
    if (!kind) return -1;
    for (int i = 0; i < gTrader.count; i++)
        if (gTrader.kinds[i] == kind && Good(i)->sellPrice != 255) return i;
    return -1;
}

void inv_OpenTrader(u8* goods, const char* titleKey) { inv_OpenTraderList(goods, TRADER_GOODS, titleKey); }

void inv_OpenTraderList(u8* goods, int maxGoods, const char* titleKey)
{
    // The rows and kinds arrays have TRADER_GOODS places, so a longer list is cut rather than
    // written past them.
    if (maxGoods > TRADER_GOODS) maxGoods = TRADER_GOODS;
    gGameMode |= mode_TRADER | mode_MENU;
    gTrader.goods = goods;
    gTrader.count = 0;
    std::memset(gTrader.rows, 0, sizeof gTrader.rows);
    std::memset(gTrader.kinds, 0, sizeof gTrader.kinds);
    int base = BaseKind();
    // Only 16 goods have cells; an offset outside the kind table leaves its entry empty.
    while (goods && gTrader.count < maxGoods && Good(gTrader.count)->item != TRADER_END) {
        int k = base + Good(gTrader.count)->item;
        if (base >= 0 && k >= 0 && k < ITEM_KIND_ROWS && gItemKinds[k].key) {
            gTrader.kinds[gTrader.count] = &gItemKinds[k];
            gTrader.rows[gTrader.count] = inv_FindItem(gItemKinds[k].key);
        }
        // Unresolved entries are counted too, which keeps an entry's index equal to its place in
        // the list and its cell on the screen.
        gTrader.count++;
    }
    gTrader.box = dlg_OpenBox("TRADER_BGND", titleKey, nullptr);
    gTrader.savedField = gMenu.field;
    gTrader.savedGridMode = gMenu.gridMode;
    gTrader.savedCursor[0] = gMenuCursor[0], gTrader.savedCursor[1] = gMenuCursor[1];
    gMenu.field = inv_FindField("IS_SLOTS2");
    gMenu.gridMode = 1;
    gMenuCursor[0] = gMenuCursor[1] = 0;
    // This toggles the pause bit, as closing does, so each opening needs exactly one closing or
    // the pause state ends up inverted.
    gPauseWord ^= 0x2;
    app_LockControls(0x2000);
}

void inv_CloseTrader()
{
    if (gTrader.box) dlg_CloseBox(gTrader.box);
    gTrader.box = nullptr;
    gMenu.field = gTrader.savedField;
    gMenu.gridMode = gTrader.savedGridMode;
    gMenuCursor[0] = gTrader.savedCursor[0], gMenuCursor[1] = gTrader.savedCursor[1];
    gGameMode = (gGameMode & ~mode_MENU) | mode_PLAY;
    gPauseWord ^= 0x2;
    app_UnlockControls(0xFFFFFFFF);
}

void inv_TraderBuy(int entry)
{
    if (!Valid(entry) || !gTrader.rows[entry]) return;
    TraderGood* g = Good(entry);
    if (g->stock == 0) return;
    int p = inv_TraderPackSize(entry);
    // The stock byte would wrap below 0: a pack larger than what is left is not sold.
    if (p > g->stock) return;
    // The price covers the whole pack: with buyPrice 4, ten arrows cost 20 gold together.
    int price = g->buyPrice * PRICE_UNIT;
    if (price > inv_GetCount("GOLDCOIN")) {
        inv_SetHelpText("INVBUY_NO_MONEY");
        return;
    }
    // Refuses when the count would reach ITEM_MAX: with a pack of 10, a count of ITEM_MAX - 11 may
    // still buy and ITEM_MAX - 10 may not.
    if (gTrader.rows[entry]->count >= ITEM_MAX - p) {
        inv_SetHelpText("INVBUY_ENOUGH");
        return;
    }
    g->stock = u8(g->stock - p);
    inv_AddItem(gTrader.rows[entry]->key, p);
    inv_RemoveItem("GOLDCOIN", price);
    if (g->stock == 0) inv_SetHelpText("INVBUY_EMPTY_SLOT");
}

void inv_TraderSell(int cell)
{
    const ItemKind* kind = HeroKind(cell);
    if (!kind) return;
    int e = inv_TraderBuyer(kind);
    if (e < 0) return;
    TraderGood* g = Good(e);
    // The limit is read as signed, so a byte of 200 means -56 and refuses every sale. Only the
    // stock before the sale is compared: limit 20, stock 19 and a pack of 10 end at 29.
    if (int(g->stock) >= int(i8(g->limit))) {
        inv_SetHelpText("INVSELL_ENOUGH");
        return;
    }
    int p = inv_TraderPackSize(e);
    // The key is fetched before the removal, because the later steps need it and the grid cell may
    // change by then.
    const char* key = gInventoryGrid[cell]->key;
    if (inv_GetCount(key) < p) {
        inv_SetHelpText("INVSELL_NOT_ENOUGH");
        return;
    }
    g->stock = u8(g->stock + p);
    inv_RemoveItem(key, p);
    inv_AddItem("GOLDCOIN", g->sellPrice * PRICE_UNIT);
    if (inv_GetCount(key) == 0) inv_SetHelpText("INVSELL_EMPTY_SLOT");
}

void inv_TraderBuyKey(int entry, char* out, int size)
{
    if (!Valid(entry) || !gTrader.rows[entry] || Good(entry)->stock == 0)
        std::snprintf(out, size_t(size), "INVBUY_EMPTY_SLOT");
    else
        std::snprintf(out, size_t(size), "INVBUY_%s", gTrader.rows[entry]->key);
}

void inv_TraderSellKey(int cell, char* out, int size)
{
    if (cell < 0 || cell >= INVENTORY_GRID_SIZE || !gInventoryGrid[cell])
        std::snprintf(out, size_t(size), "INVSELL_EMPTY_SLOT");
    else if (inv_TraderBuyer(HeroKind(cell)) < 0)
        std::snprintf(out, size_t(size), "INVSELL_NO_INTEREST");
    else
        std::snprintf(out, size_t(size), "INVSELL_%s", gInventoryGrid[cell]->key);
}

void inv_DrawTraderGoods()
{
    // Cells are 50 per mille of the width with a gap of 1. At width 640 a cell is 32, so entry 5
    // (column 1, row 1) is centred at bx + 32 + 33 + 16 = bx + 81.
    int W = gScreenWidth, cell = 50 * W / 1000;
    int bx = gTrader.box ? gTrader.box->x : 160 * W / 1000, by = gTrader.box ? gTrader.box->drawY : 245 * W / 1000;
    for (int i = 0; i < gTrader.count; i++) {
        ItemCount* row = gTrader.rows[i];
        // A sold-out or unresolved entry leaves its cell blank; the goods after it do not move up.
        if (!row || Good(i)->stock == 0) continue;
        int x = bx + FIRST_CELL_X * W / 1000 + (i % GOODS_SIDE) * (cell + 1) + cell / 2;
        int y = by + FIRST_CELL_Y * W / 1000 + (i / GOODS_SIDE) * (cell + 1) + cell / 2;
        inv_DrawIcon(row->icon, x, y, 10, 256, 0x808080, 0);
        if (Good(i)->stock > 1) inv_DrawCount(Good(i)->stock, x, y);
    }
    Sprite* mark = anm_FindSprite("NOTRADE");
    for (int c = 0; mark && c < INVENTORY_GRID_SIZE; c++) {
        // The mark depends only on the kind being listed, so a listed kind with sell price 255
        // carries none.
        if (!gInventoryGrid[c] || inv_TraderFindKind(HeroKind(c)) >= 0) continue;
        int x, y;
        inv_GridCellCentre(c, &x, &y);
        inv_DrawIcon(mark, x, y, 9, 256 * W / 640, 0x808080, 0);
    }
}
