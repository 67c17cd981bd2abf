// What the window, sitting below input and the rooms, is handed at start-up: the message pump's
// receiver, input's handlers, the platform's pause on losing activation and the room that the view-to-window mapping reads.
#pragma once

void Runner_InstallWindowHooks();
