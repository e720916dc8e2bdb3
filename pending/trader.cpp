// Placeholders of the trader module (not built yet): each does the least a caller needs.
#include "ui/trader.h"

void inv_OpenTrader(u8*, const char*) {}
