// ds maps stored so that only the machine that stored them reads them back: an 80-character
// header derived from the machine's identifier, then the Base64 text of the map's JSON with its
// terminating zero byte. Files are written readable by the user only. Main thread only.
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t DS_SECURE_HEADER_LENGTH = 80;

// Where the machine identifier comes from. The platform installs the one it gives the running
// game (the machine's id mixed with the game's, so that no two games share it) at start-up; with
// none installed it is the system's machine id, "NOT SUPPORTED" when the system has none. Null
// restores that default; tests install their own.
using DS_MachineIdSource = std::string (*)();
void DS_SetMachineIdSource(DS_MachineIdSource source);

// 80 lower-case hexadecimal digits: two SHA-1 digests of the machine identifier, each under its
// own label, so the header tells nothing about the map and differs between machines.
std::string DS_SecureHeader();

// The stored form of map `mapIndex` ("{ }" for an index that names no map).
std::string DS_SecureData(int32_t mapIndex);
// A new map from stored data, or -1 when the header is not this machine's or the body is damaged.
// With an identifier installed, the header made from the system's machine id alone is this
// machine's too: maps stored before the identifier took the game into account still load.
int32_t DS_SecureMapFromData(const uint8_t* data, int32_t length);

// ds_map_secure_save: writes the file into the save area (0600). Whether it was written.
bool DS_SecureSave(int32_t mapIndex, const char* name);
// ds_map_secure_load: the new map's index, or -1.
int32_t DS_SecureLoad(const char* name);
// ds_map_secure_save_buffer: the stored form written at the buffer's cursor as text; the buffer
// write's result, or -1 with "Illegal Buffer Index".
int32_t DS_SecureSaveBuffer(int32_t mapIndex, int32_t buffer);
// ds_map_secure_load_buffer: the stored form read from the buffer's cursor to its end; the new
// map's index, or -1 (a missing buffer included, without a message).
int32_t DS_SecureLoadBuffer(int32_t buffer);

// Registers the four ds_map_secure_* builtins; the ds family calls it in its order.
void DS_SecureMap_RegisterFunctions();
