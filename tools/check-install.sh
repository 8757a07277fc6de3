#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and uses the installed programs
# the way a user would: kalvinora-cli converts a PostScript file and speaks
# the language of its language files, and the desktop files are valid.
# Usage: tools/check-install.sh BUILD_DIR [POSTSCRIPT_FILE]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
input=${2:-$source_dir/tests/data/threepages.ps}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kalvinora-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/kalvinora bin/kalvinora-cli share/kalvinora/deutsch.lng share/kalvinora/english.lng \
         share/kalvinora/style.css share/applications/org.kalvinora.Kalvinora.desktop \
         share/metainfo/org.kalvinora.Kalvinora.metainfo.xml share/man/man1/kalvinora-cli.1 \
         share/icons/hicolor/scalable/apps/kalvinora.svg share/icons/hicolor/48x48/apps/kalvinora.png; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ ! -e "$prefix/lib/kalvinora" ] || fail "lib/kalvinora still receives files"

# The programs find their files relative to themselves, never through a
# path of the machine that built them.
for p in kalvinora kalvinora-cli; do
  if strings -d "$prefix/bin/$p" | grep -qF -e "$build" -e "$source_dir"; then
    fail "bin/$p carries a path of the build machine"
  fi
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/org.kalvinora.Kalvinora.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.kalvinora.Kalvinora.metainfo.xml" >/dev/null
fi

# A user without settings, in an English locale: the installed program
# converts, and its message is the English language file's (the program's
# own texts are German), so the file was found in share/kalvinora.
home=$scratch/home
mkdir -p "$home" "$scratch/out"
cp "$input" "$scratch/out/input.ps"
env -i PATH=/usr/bin:/bin HOME="$home" LANG=en_US.UTF-8 QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/kalvinora-cli" "$scratch/out/input.ps" >"$scratch/stdout" 2>"$scratch/stderr" \
  || { cat "$scratch/stdout" "$scratch/stderr" >&2; fail "the installed kalvinora-cli did not convert"; }
grep -q "converted successfully" "$scratch/stdout" \
  || { cat "$scratch/stdout" >&2; fail "no English message: the language files were not found"; }
pages=$(pdfinfo "$scratch/out/input.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" -ge 1 ] || fail "the PDF has no pages"

# The same user asking for German.
env -i PATH=/usr/bin:/bin HOME="$home" LANG=en_US.UTF-8 QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/kalvinora-cli" --lang de "$scratch/out/input.ps" >"$scratch/stdout" 2>&1 \
  || { cat "$scratch/stdout" >&2; fail "the installed kalvinora-cli --lang de did not convert"; }
grep -q "erfolgreich konvertiert" "$scratch/stdout" || { cat "$scratch/stdout" >&2; fail "no German message with --lang de"; }

echo "check-install: installed tree works ($pages pages)"
