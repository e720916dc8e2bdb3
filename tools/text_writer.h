// tools/text_writer.h — text files (.DLG): u32 text-block size, u32 entry count, then each entry's
// zero-terminated UTF-16LE key and text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/archive_writer.h"

using DlgEntries = std::vector<std::pair<std::string, std::u16string>>;

Bytes dlgw_Build(const DlgEntries& entries);
// The sample texts of a language folder ("TAI", "ENG"): the global file and the town's file.
DlgEntries dlgw_SampleGlobals(const std::string& language);
DlgEntries dlgw_SampleTown(const std::string& language);
