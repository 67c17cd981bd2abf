#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and benchmarks with.
# Quick when everything is present: it asks dpkg first and touches apt only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang
  # clang's sanitizer and libFuzzer run-time libraries (`make fuzz`), only recommended by clang.
  libclang-rt-14-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libfreetype-dev
  libopenal-dev libalut-dev libvorbisidec-dev libogg-dev libmpg123-dev libzip-dev libjson-c-dev
  # The script object model's white-space test and case mappings read Unicode categories.
  libutf8proc-dev
  libsdl2-dev libepoxy-dev libcurl4-openssl-dev libssl-dev libbox2d-dev libffi-dev
  # TrueType tests draw text in a font every machine has.
  fonts-dejavu-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev lua5.4 liblua5.4-dev
  # The benchmarks set the engine beside Lua 5.4 (linked) and LuaJIT (run as `luajit` where present).
  luajit
  # The room drawing benchmark draws the same scene in LOVE 11 (`love`) beside the engine.
  love
  # Mesa's software renderer through EGL: a GL context without a display (SDL's offscreen driver).
  xvfb xauth libgl1-mesa-dri libgl1 libegl1 libegl-mesa0 xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
