// tests/fuzz/fuzz_support.h — what every fuzz target shares: a private user and data folder, the
// memory pool, and inputs as files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Once per process: the folders (QUILLHAVEN_HOME and QUILLHAVEN_DATA point at one new temporary
// folder, no CD) and the main memory pool.
void fz_Init();
// The input as an open file at its start (closed by the loader or the caller).
FILE* fz_Open(const uint8_t* data, size_t size);
// The input as a game file (a Windows name such as "Saves\\QHN_01.QHS") in the user folder.
void fz_WriteGameFile(const char* name, const uint8_t* data, size_t size);
// Removes a game file written by fz_WriteGameFile.
void fz_RemoveGameFile(const char* name);
