// The name search of the object verbs: first match, walking on with the shared cursor, the hero.
#include "world/verbs.h"

#include <gtest/gtest.h>

#include "hero/hero.h"
#include "world/object.h"

namespace {

TEST(VerbsTest, NameSearchWalksTheLiveListWithOneCursor)
{
    obj_ResetAll();
    GameObject* a1 = obj_Create(okd_LOGIC);
    GameObject* b = obj_Create(okd_LOGIC);
    GameObject* gone = obj_Create(okd_LOGIC);
    GameObject* a2 = obj_Create(okd_LOGIC);
    ASSERT_NE(a2, nullptr);
    a1->name = a2->name = gone->name = "CRATE";
    b->name = "crate";   // names are compared whole and case-sensitively
    gone->flagsA |= ofa_REMOVED;
    EXPECT_EQ(obj_FindByName("CRATE", 0), a1);
    EXPECT_EQ(obj_FindByName("CRATE", 1), a2);   // the removed one is skipped
    EXPECT_EQ(obj_FindByName("CRATE", 1), nullptr);
    EXPECT_EQ(obj_FindByName("crate", 1), nullptr);   // the cursor is shared: b lies behind it
    EXPECT_EQ(obj_FindByName("crate", 0), b);
    EXPECT_EQ(obj_FindByName("CRAT", 0), nullptr);
    GameObject hero = {};
    gHeroObject = &hero;
    EXPECT_EQ(obj_FindByName(nullptr, 0), &hero);
    gHeroObject = nullptr;
    obj_ResetAll();
}

}   // namespace
