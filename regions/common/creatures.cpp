// regions/common/creatures.cpp — small pieces that the regions' creature behaviours share.
#include <cstring>

#include "audio/sound.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/objeffect.h"

// Plays positional sounds, derives group courage from a head count and tells which weapon is among
// the live objects. The count uses two arrays: a creature adds itself to gCreatureCounts while
// courage is read from gCreatureCountsLast, so creatures updated earlier and later work from the
// same number.
void rgn_Sound3D(int index, i16 pitch, GameObject* at, SoundChannel** bind)
{
    if (index < 0) return;
    // The sound system only clears the handle when the channel ends: the channel is stored here.
    SoundChannel* ch = snd_PlaySound(index, pitch, -1, -1, sndf_3D, at->pos, bind);
    if (bind) *bind = ch;
}

void rgn_CountGroup(GameObject* cr, int group)
{
    CreatureArea& c = cr->area.creature;
    const CreatureRule* rule = c.creatureType ? c.creatureType->rule : nullptr;
    if (group < 0 || group >= CREATURE_COUNTERS || !rule) return;
    gCreatureCounts[group]++;
    // With a factor of 20 and a last count of 4 this gives 60; a last count of 0 gives -20, stored
    // as 0.
    const i64 v = (i64)rule->groupCourage * (gCreatureCountsLast[group] - 1);
    c.groupCourage = (u8)(v < 0 ? 0 : v > 255 ? 255 : v);
}

int rgn_LiveWeapon(u32 typeMask)
{
    // The index is returned as it is, so this order must match HeroWeapon.
    static const char kWeapons[6][5] = { "WARD", "WARB", "WARH", "WARM", "WARA", "BOW_" };
    for (int i = 0; i < gLiveCount; i++) {
        const GameObject* o = gCurrentLive[i];
        if (!(o->typeMask & typeMask) || !o->name) continue;
        for (int w = 0; w < 6; w++)
            if (std::strncmp(o->name, kWeapons[w], 4) == 0) return w;
    }
    return -1;
}
