// The game-structure dump (command 2): code units with their bytecode, objects with their events,
// scripts, the names the code refers to, room creation codes and time lines, in one reply.
//
// STAND-IN: the reply is its header alone.
#pragma once

class DebugReply;

void Debug_SendGameStructure(DebugReply& reply);
