// Extracting zip archives into the save area.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Extracts every entry of the archive `archivePath` into the folder `folder`, both names as the
// file layer maps them (real paths inside the save area or the bundle map to themselves): the
// archive from the save area, else the bundle, the entries into the save area, below the folder
// and making the folders they name, without following links on the way. Entries of size 0
// (folders, empty files) write nothing. Entries whose names would leave the folder (absolute
// names, drive names, ".." parts) are skipped with a console line, and so are entries that cannot
// be read or written ("UNZIP: Failed to write compressed file entry :o"). Each entry is streamed
// in bounded pieces to a temporary file beside its place and renamed over it once complete, so
// no entry is ever held whole in memory and a failed one leaves the old file. When `names` is
// given it receives "<folder>/<entry name>" for every entry in order. Returns the number of
// entries, or 0 with "Unable to open %s for decompression" when the archive cannot be opened.
int32_t Command_ZipUnzip(const std::string& archivePath, const std::string& folder,
                         std::vector<std::string>* names = nullptr);

// zip_unzip: Command_ZipUnzip on the script's names.
int32_t Zip_UnzipNamed(const char* archive, const char* directory);
