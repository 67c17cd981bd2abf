// The runner's services the compiled game calls directly, installed into the game before it starts.
#pragma once

void Main_InstallGameServices();
