// The buffer builtin family ("Buffers.."): argument reading around the buffer table, the buffer
// operations and the asynchronous save and load groups.
#pragma once

void Buffer_RegisterFunctions();
