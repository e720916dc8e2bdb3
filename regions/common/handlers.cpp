// regions/common/handlers.cpp — the eight regions' handler records, by region number 1..8. The
// engine tests every slot before it calls it; the first two regions keep no map state of their own.
#include "regions/common/region.h"
#include "regions/town/town.h"
#include "regions/steamtown/steamtown.h"
#include "regions/hive/hive.h"
#include "regions/forest/forest.h"
#include "regions/canyon/canyon.h"
#include "regions/tower/tower.h"
#include "regions/volcano/volcano.h"
#include "regions/ruins/ruins.h"

RegionHandlers gRegionHandlers[REGION_COUNT] = {
    // The starting town.
    { drm_Update, drm_GetStateBlock, drm_HandleWalkIn, drm_HandleAction, drm_HandleTalk, drm_EnterMap, nullptr,
      drm_CreateBoss, drm_CreateCreature, drm_GetCreatureTable, drm_ResetState, drm_GetObjectTable, drm_GetNpcTable },
    // The steam town.
    { stm_Update, stm_GetStateBlock, stm_HandleWalkIn, stm_HandleAction, stm_HandleTalk, stm_EnterMap, nullptr,
      stm_CreateBoss, stm_CreateCreature, stm_GetCreatureTable, stm_ResetState, stm_GetObjectTable, stm_GetNpcTable },
    // The hive.
    { hiv_Update, hiv_GetStateBlock, hiv_HandleWalkIn, hiv_HandleAction, hiv_HandleTalk, hiv_EnterMap,
      hiv_StoreMapState, hiv_CreateBoss, hiv_CreateCreature, hiv_GetCreatureTable, hiv_ResetState, hiv_GetObjectTable,
      hiv_GetNpcTable },
    // The fairy forest.
    { frs_Update, frs_GetStateBlock, frs_HandleWalkIn, frs_HandleAction, frs_HandleTalk, frs_EnterMap,
      frs_StoreMapState, frs_CreateBoss, frs_CreateCreature, frs_GetCreatureTable, frs_ResetState, frs_GetObjectTable,
      frs_GetNpcTable },
    // The canyon and the mine.
    { cny_Update, cny_GetStateBlock, cny_HandleWalkIn, cny_HandleAction, cny_HandleTalk, cny_EnterMap,
      cny_StoreMapState, cny_CreateBoss, cny_CreateCreature, cny_GetCreatureTable, cny_ResetState, cny_GetObjectTable,
      cny_GetNpcTable },
    // The tower and the ice world.
    { twr_Update, twr_GetStateBlock, twr_HandleWalkIn, twr_HandleAction, twr_HandleTalk, twr_EnterMap,
      twr_StoreMapState, twr_CreateBoss, twr_CreateCreature, twr_GetCreatureTable, twr_ResetState, twr_GetObjectTable,
      twr_GetNpcTable },
    // The volcano.
    { vlc_Update, vlc_GetStateBlock, vlc_HandleWalkIn, vlc_HandleAction, vlc_HandleTalk, vlc_EnterMap,
      vlc_StoreMapState, vlc_CreateBoss, vlc_CreateCreature, vlc_GetCreatureTable, vlc_ResetState, vlc_GetObjectTable,
      vlc_GetNpcTable },
    // The ruins.
    { rui_Update, rui_GetStateBlock, rui_HandleWalkIn, rui_HandleAction, rui_HandleTalk, rui_EnterMap,
      rui_StoreMapState, rui_CreateBoss, rui_CreateCreature, rui_GetCreatureTable, rui_ResetState, rui_GetObjectTable,
      rui_GetNpcTable },
};
