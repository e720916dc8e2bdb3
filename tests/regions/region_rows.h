// What the region tests share about rows: loading a rules file they wrote, and checking a creature
// or object table row by row against its expected keys, models, classes and hooks.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <span>

#include "foundation/bytes.h"
#include "shell/rules.h"
#include "tools/archive_writer.h"
#include "world/creature.h"
#include "world/objtype.h"

inline void rgnt_LoadRules(Bytes rules)
{
    FILE* f = fmemopen(rules.data(), rules.size(), "rb");
    ASSERT_NE(f, nullptr);
    rul_Load(f);
    fclose(f);
}

struct CreatureRowCase {
    const char* key;
    const char* model;
    int cls;
    i8 blood;
    CreatureCreateHook create;
    void (*behave)(GameObject*);
    void (*death)(GameObject*);
};

// The table holds exactly these rows, in order, and then its end row.
inline void rgnt_ExpectCreatureRows(const CreatureType* row, std::span<const CreatureRowCase> cases)
{
    for (const CreatureRowCase& c : cases) {
        ASSERT_NE(row->key, nullptr) << c.key;
        EXPECT_STREQ(row->key, c.key);
        EXPECT_STREQ(row->model, c.model) << c.key;
        EXPECT_EQ(row->cls, &gCreatureClasses[c.cls]) << c.key;
        EXPECT_EQ(row->bloodColour, c.blood) << c.key;
        EXPECT_EQ(row->prepare, crt_PrepareNone) << c.key;
        EXPECT_EQ(row->create, c.create) << c.key;
        EXPECT_EQ(row->behave, c.behave) << c.key;
        EXPECT_EQ(row->onDeath, c.death) << c.key;
        row++;
    }
    EXPECT_EQ(row->key, nullptr);
    EXPECT_NE(row->cls, nullptr);
}

struct ObjectRowCase {
    int row;
    u8 kind;
    const char *key, *model, *anim, *sound;
    u32 flagsA, typeMask;
    void (*init)(GameObject*);
};

// An object table's row against its expected key, kind, names, flags and init hook.
inline void rgnt_ExpectObjectRow(const ObjectType& r, const ObjectRowCase& c)
{
    auto text = [](const char* s) { return s ? s : "-"; };
    ASSERT_NE(r.key, nullptr) << c.key;
    EXPECT_STREQ(r.key, c.key) << c.row;
    EXPECT_EQ(r.kind, c.kind) << c.key;
    EXPECT_STREQ(text(r.model), text(c.model)) << c.key;
    EXPECT_STREQ(text(r.animation), text(c.anim)) << c.key;
    EXPECT_STREQ(text(r.pickupSound), text(c.sound)) << c.key;
    EXPECT_EQ(r.flagsA, c.flagsA) << c.key;
    EXPECT_EQ(r.typeMask, c.typeMask) << c.key;
    EXPECT_EQ(r.init, c.init) << c.key;
}
