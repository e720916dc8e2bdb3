// Placeholders of the kept map states (not built yet).
#include "world/keptmap.h"

void trg_StoreKeptMap() {}

void trg_ClearKeptMaps() {}
void trg_RestoreKeptMap() {}
