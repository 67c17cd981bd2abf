// Extracting zip archives into the save area.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Extracts every entry of the archive at the real path `archivePath` into `folder` (a real path
// inside the save area), making the folders the entries name. Entries of size 0 (folders, empty
// files) write nothing. Entries whose names would leave the folder (absolute names, drive names,
// ".." parts) are skipped with a console line, and so are entries that cannot be read or written
// ("UNZIP: Failed to write compressed file entry :o"). Data is read in bounded pieces whatever
// size the archive claims. When `names` is given it receives "<folder>/<entry name>" for every
// entry in order. Returns the number of entries, or 0 with "Unable to open %s for decompression"
// when the archive cannot be opened.
int32_t Command_ZipUnzip(const std::string& archivePath, const std::string& folder,
                         std::vector<std::string>* names = nullptr);

// zip_unzip: the archive from the save area, else the bundle, extracted into the save mapping of
// `directory`.
int32_t Zip_UnzipNamed(const char* archive, const char* directory);
