#include "game/Game_Image.h"

#ifndef QX_GAME_IMAGE
#error "QX_GAME_IMAGE names the data image the build made"
#endif

// The assembler takes the file in whole; its two labels bound it.
asm(".section .rodata\n"
    ".balign 16\n"
    ".globl qx_game_image_begin\n"
    "qx_game_image_begin:\n"
    ".incbin \"" QX_GAME_IMAGE "\"\n"
    ".globl qx_game_image_end\n"
    "qx_game_image_end:\n"
    ".previous\n");

extern "C" const uint8_t qx_game_image_begin[];
extern "C" const uint8_t qx_game_image_end[];

std::span<const uint8_t> Game_ImageBytes() {
    return {qx_game_image_begin, size_t(qx_game_image_end - qx_game_image_begin)};
}
