// Placeholders of the trader module (not built yet): each does the least a caller needs.
#include "ui/trader.h"

u8 gTraderCursor[2] = { 3, 0 };

void inv_OpenTrader(u8*, const char*) {}
