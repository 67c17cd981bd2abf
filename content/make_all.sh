#!/bin/sh
# Regenerates every picture, glyph page, sound and the manifest under content/.
# Needs python3 with PIL (python3-pil), fonts-dejavu-core, sox, espeak-ng and oggenc (vorbis-tools).
set -e
here=$(cd "$(dirname "$0")" && pwd)
py=python3
# The system interpreter carries PIL when a user-level one in PATH does not.
if ! $py -c "import PIL" 2>/dev/null && [ -x /usr/bin/python3 ]; then py=/usr/bin/python3; fi
$py "$here/tools/pictures.py"
$py "$here/tools/builtin_font.py"
$py "$here/tools/particle_shapes.py"
$py "$here/tools/builtin_images.py"
$py "$here/tools/sounds.py"
$py "$here/tools/manifest.py"
