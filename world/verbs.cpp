// world/verbs.cpp — object verbs for scripts: the name search with its shared cursor.
#include "world/verbs.h"

#include <cstring>

#include "hero/hero.h"
#include "world/object.h"

// Index in the live list after the object the last name search returned.
static int sSearchCursor;

GameObject* obj_FindByName(const char* name, int continueSearch)
{
    if (!name) return gHeroObject;
    int i = continueSearch ? sSearchCursor : 0;
    for (; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (o->name && !(o->flagsA & ofa_REMOVED) && std::strcmp(o->name, name) == 0) {
            sSearchCursor = i + 1;
            return o;
        }
    }
    sSearchCursor = gLiveCount;
    return nullptr;
}
