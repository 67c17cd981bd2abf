// Which module reads which chunk of the data image, and the services the image loader calls back:
// the builtin registration of the first pass and the globals object of the second.
#pragma once

void Runner_RegisterChunkOwners();
