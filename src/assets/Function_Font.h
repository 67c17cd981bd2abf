// The font builtins of the resource family: queries, fonts added from TrueType files and
// sprites, replacing and deleting.
#pragma once

// Registers them in their order.
void Font_RegisterBuiltins();
