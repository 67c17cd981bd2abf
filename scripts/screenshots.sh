#!/usr/bin/env bash
# Takes the README's two screenshots from the real program: builds the test configuration as
# `make test` does, lets the screen test play a whole run of `typewords` on a virtual X screen
# (Xvfb), and copies its shots of the title menu and of a round into docs/. Run it again after
# changing what the game shows; it takes a few minutes, most of them the run under the sanitizers.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"
shots="$build/typewords-screens"

"$root/scripts/install-deps.sh"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_SANITIZE=ON
fi
cmake --build "$build" -j "$(nproc)" --target test_game typewords

rm -rf "$shots"
# The shots are kept whatever the test's checks say; a missing one stops the script below.
(cd "$build" && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
  ./test_game --gtest_filter=TypeWordsPlayback.AWholeRunIsSeenOnTheScreen) ||
  echo "screenshots: the screen test reported a fault; checking its shots" >&2

mkdir -p "$root/docs"
cp "$shots/menu.png" "$root/docs/title-menu.png"
cp "$shots/round.png" "$root/docs/round.png"
echo "screenshots: docs/title-menu.png and docs/round.png"
