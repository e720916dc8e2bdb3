// Placeholders of the hive module (not built yet): each does the least a caller needs.
#include "regions/hive/hive.h"

// The big spider's fighting body: none yet, so the fight's entry and the prelude's end make nothing.
GameObject* hiv_CreateBigSpider(int, const i32*) { return nullptr; }
void hiv_MakeSpiderCorpse() {}
