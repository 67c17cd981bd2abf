// The script chunks of the data image: the script table's records and the list of
// global-initialisation code.
#pragma once

class ImageReader;

// The chunk readers of the data image's chunk table. A damaged chunk is a fault on the reader
// and leaves the table (or the list) empty.
// "SCPT": the table becomes one slot per record. Records and their string references are image
// offsets; a reference other than 0 that does not lie inside the image is damage.
void Script_Load(ImageReader& body);
// "GLOB": the code indices of the global-initialisation code that Script_Prepare runs.
void Script_LoadGlobalInit(ImageReader& body);
