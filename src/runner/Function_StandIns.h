// The builtins the game calls whose families have not landed yet (keyboard and mouse checks,
// sounds, url_open), registered last and only when no family registered
// the name, so a family that lands takes its names over without a change here.
#pragma once

void StandIn_RegisterMissingBuiltins();
