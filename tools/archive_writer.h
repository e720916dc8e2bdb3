// tools/archive_writer.h — byte-exact little-endian output and CMP level archives for mkdata and tests.
#pragma once

#include <string>
#include <vector>

#include "foundation/types.h"

using Bytes = std::vector<u8>;

void bw_U8(Bytes& out, u32 v);
void bw_U16(Bytes& out, u32 v);
void bw_U32(Bytes& out, u32 v);
void bw_I32(Bytes& out, i32 v);
void bw_Zero(Bytes& out, size_t n);
void bw_Append(Bytes& out, const Bytes& more);
void bw_Raw(Bytes& out, const void* data, size_t n);   // n bytes as they stand
// A fixed-size name field: the text, then zero bytes up to size (cut to size - 1 characters).
void bw_Name(Bytes& out, const char* name, int size);
void bw_PutU32(Bytes& out, size_t at, u32 v);   // overwrites 4 bytes already written

// Writes the bytes to a path of this machine (not a game name); 1 ok, 0 failed.
int bw_WriteHostFile(const std::string& path, const Bytes& bytes);
// Creates the folders along a path of this machine (the last element included).
int bw_MakeHostFolders(const std::string& path);

struct ArchiveMember {
    std::string name;   // at most 23 characters
    Bytes data;
};

// A CMP archive: 2048-byte directory of 64 entries {char[24] name, u32 size, u32 offset from the
// end of the directory}, then the members back to back.
Bytes arcw_Build(const std::vector<ArchiveMember>& members);
