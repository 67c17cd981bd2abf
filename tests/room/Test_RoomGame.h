// What the running-room tests read and do as a player would: a builtin variable's value, a view
// record for the writer, and events queued where SDL would queue them, taken by the game's pump.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "core/Run_State.h"
#include "core/Variable_BuiltIn.h"
#include "instance/Variable_Access.h"
#include "writer/Writer_Room.h"

namespace roomgame {

inline double Variable(const char* name) {
    ScriptValue out = ScriptValue::OfKind(VALUE_UNDEFINED);
    Variable_Get(nullptr, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, out);
    const double real = out.real;
    out.FreePayload();
    return real;
}

inline qxwriter::RoomViewInfo View(int32_t x, int32_t y, int32_t width, int32_t height, int32_t portX, int32_t portY,
                                   int32_t portWidth, int32_t portHeight) {
    qxwriter::RoomViewInfo view;
    view.visible = true;
    view.xview = x, view.yview = y, view.wview = width, view.hview = height;
    view.xport = portX, view.yport = portY, view.wport = portWidth, view.hport = portHeight;
    return view;
}

inline void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// The pointer moved to a client point, and the game's pump run.
inline void MoveMouse(int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
    Runner_ProcessMessages();
}

}  // namespace roomgame
