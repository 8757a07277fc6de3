#!/usr/bin/env bash
# Takes the manual's pictures from the real windows, offscreen: German ones
# (resources/png) for the German manual, English ones (resources/png/en) for
# the English manual, and the README's pictures of the main window and the
# options dialog (docs/).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh kalvinora-screenshots >/dev/null
mkdir -p docs resources/png/en
build/bin/kalvinora-screenshots deutsch.lng resources/png
build/bin/kalvinora-screenshots english.lng resources/png/en docs/screenshot.png docs/options.png
