#!/usr/bin/env bash
# Builds the Debian package from a built tree and uses it the way a user
# would: installed, kalvinora-cli --version, a PostScript file converted
# with the installed program, then removed again.
#
#   tools/check-deb.sh [BUILD_DIR] [--system]
#
# Without --system the package is unpacked into a scratch root and apt only
# checks (without changing anything) that it would install with all of its
# dependencies; this is safe on a developer's machine. With --system (as root,
# on a machine of its own such as CI) it is installed with apt, used from
# /usr/bin and purged, and nothing of it may be left behind.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$source_dir/build
system=0
for a in "$@"; do
  case $a in
    --system) system=1 ;;
    *) build=$(cd "$a" && pwd) ;;
  esac
done
fail() { echo "check-deb: $*" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kalvinora-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) \
  || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$scratch"/package/kalvinora_*.deb)
echo "check-deb: built $(basename "$deb") ($(du -k "$deb" | cut -f1) kB)"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in ghostscript libreoffice-writer poppler-utils qpdf libqt6widgets6 libqt6gui6 libqt6core6 \
              libnettle8 zlib1g libuno-cppu3; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/kalvinora ./usr/bin/kalvinora-cli ./usr/share/kalvinora/deutsch.lng \
         ./usr/share/applications/org.kalvinora.Kalvinora.desktop ./usr/share/man/man1/kalvinora-cli.1 \
         ./usr/share/icons/hicolor/scalable/apps/kalvinora.svg ./usr/share/metainfo/org.kalvinora.Kalvinora.metainfo.xml; do
  grep -qF " $f" <<<"$contents" || fail "the package lacks $f"
done

# What a user converts: a PostScript file, with fresh settings.
home=$scratch/home
mkdir -p "$home" "$scratch/files"
cp "$source_dir/tests/data/threepages.ps" "$scratch/files/report.ps"
use_program() {
  local cli=$1
  env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 "$cli" --version | grep -qE '^kalvinora-cli [0-9]+\.' \
    || fail "$cli --version"
  env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 "$cli" "$scratch/files/report.ps" >"$scratch/out" 2>&1 \
    || { cat "$scratch/out" >&2; fail "$cli did not convert"; }
  grep -q "converted successfully" "$scratch/out" || { cat "$scratch/out" >&2; fail "no English message from $cli"; }
  [ "$(pdfinfo "$scratch/files/report.pdf" | awk '/^Pages:/ {print $2}')" = 3 ] || fail "the PDF lacks pages"
  rm -f "$scratch/files/report.pdf"
}

if [ "$system" = 1 ]; then
  [ "$(id -u)" = 0 ] || fail "--system needs root"
  ! dpkg -s kalvinora >/dev/null 2>&1 || fail "kalvinora is installed already; not touching it"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 \
    || { cat "$scratch/apt.log" >&2; fail "the package does not install"; }
  use_program /usr/bin/kalvinora-cli
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -q kalvinora >"$scratch/apt.log" 2>&1 \
    || { cat "$scratch/apt.log" >&2; fail "the package does not remove"; }
  for f in /usr/bin/kalvinora /usr/bin/kalvinora-cli /usr/share/kalvinora /usr/share/applications/org.kalvinora.Kalvinora.desktop; do
    [ ! -e "$f" ] || fail "$f is left after removal"
  done
else
  # apt resolves every dependency without installing anything.
  apt-get install -s -q "$deb" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "the package would not install"; }
  dpkg-deb -x "$deb" "$scratch/root"
  use_program "$scratch/root/usr/bin/kalvinora-cli"
fi
echo "check-deb: the package installs, converts and goes again"
