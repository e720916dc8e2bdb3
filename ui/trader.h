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
