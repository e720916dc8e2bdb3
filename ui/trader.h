// ui/trader.h — the trader screen.
#pragma once

#include "foundation/types.h"

// Goods: 5-byte entries {i8 item, u8 stock, u8 limit, u8 buy / 5, u8 sell / 5} ended by item 127.
struct TraderGood {
    i8 item;
    u8 stock;
    u8 limit;
    u8 buyPrice;
    u8 sellPrice;   // 255: the trader does not buy it
};
static_assert(sizeof(TraderGood) == 5);

extern u8 gTraderCursor[2];   // the goods cursor's column and row

void inv_OpenTrader(u8* goods, const char* titleKey);
// The same over a list of at most maxGoods entries, which may then lack its end mark.
void inv_OpenTraderList(u8* goods, int maxGoods, const char* titleKey);

struct ItemCount;
struct ItemKind;
struct TextBox;
struct MenuField;

constexpr int TRADER_GOODS = 16;
constexpr i8 TRADER_END = 127;

struct TraderState {
    u8* goods;
    int count;   // entries read, at most 16
    ItemCount* rows[TRADER_GOODS];
    ItemKind* kinds[TRADER_GOODS];
    TextBox* box;
    MenuField* savedField;
    int savedGridMode;
    u8 savedCursor[2];
};

extern TraderState gTrader;

// Items per purchase or sale of a goods entry.
int inv_TraderPackSize(int entry);
// The goods entry that buys this kind back, or -1.
int inv_TraderBuyer(const ItemKind* kind);
// The goods entry whose item is this kind, or -1 (selling price not looked at).
int inv_TraderFindKind(const ItemKind* kind);
void inv_TraderBuy(int entry);
void inv_TraderSell(int cell);
void inv_CloseTrader();
// Help key of a goods cell or of a hero's grid cell in the trader screen.
void inv_TraderBuyKey(int entry, char* out, int size);
void inv_TraderSellKey(int cell, char* out, int size);
void inv_DrawTraderGoods();
