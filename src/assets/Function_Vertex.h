// The vertex_format_* builtins (registered with the "Shaders.." family) and the vertex buffer
// builtins (registered with the "Buffers.." family): argument reading and checks around the
// vertex formats and vertex buffers of the rendering core.
#pragma once

void VertexFormat_RegisterBuiltins();
void VertexBuffer_RegisterBuiltins();
// Points the element writers, vertex_submit and vertex_freeze at the routines that check every
// call (true) or at the release-mode routines, which test only that the buffer exists (false).
void VertexBuffer_SelectVariants(bool validating);
