// tools/rules_writer.h — rule files "RUL\<region>.RUL" for mkdata and tests.
#pragma once

#include <vector>

#include "shell/rules.h"
#include "tools/archive_writer.h"

CreatureRule rulw_Creature(const char* name, u8 level, u32 hitDice, u16 experience);
AttackRule rulw_Attack(const char* name, u32 diceSmall, u32 diceLarge, i8 kind);
// The two counts, then the records field by field.
Bytes rulw_Build(const std::vector<CreatureRule>& creatures, const std::vector<AttackRule>& attacks);
// The nine "W_PROT_" records whose damage shares are the worn items' resistances.
std::vector<AttackRule> rulw_ProtectionAttacks();
// The seven spells' attacks (intelligence adds to their damage).
std::vector<AttackRule> rulw_SpellAttacks();
// The attacks the engine looks up by name on every map: the hero's weapons, arrows, bomb and the
// traps, the creatures' plain blows by size and the lava.
std::vector<AttackRule> rulw_EngineAttacks();
// A rule file with more attack records after its own (the attacks are the file's last records).
Bytes rulw_AddAttacks(Bytes rules, const std::vector<AttackRule>& attacks);
// A region's rule file: its own records, then the protection and the spells' attacks every
// region has.
Bytes rulw_RegionRules(Bytes own);
// The sample starting town's rules.
Bytes rulw_SampleTown();
