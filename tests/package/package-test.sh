#!/usr/bin/env bash
# Builds the .deb in its own build tree BUILD_DIR-package (configured with VELMOR_PACKAGED=ON;
# beside BUILD_DIR and with ccache's base folder at the source, so that every object but the
# one the option changes comes from the cache of the main build), unpacks it into
# a temporary root with dpkg -x, checks what it installs and what it depends on, and starts
# the unpacked client on a private Xvfb until its home window shows, with a home folder of
# its own: per-user files must land in the XDG data folder, never beside the program.
#   tests/package/package-test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
build=${2%/}-package
export CCACHE_BASEDIR=$src CCACHE_NOHASHDIR=true
werror=$(sed -n 's/^VELMOR_WERROR:BOOL=//p' "$2/CMakeCache.txt" 2>/dev/null || true)
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z ${VELMOR_PACKAGE_INNER:-} ]]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_PACKAGED=ON -DBUILD_TESTING=OFF \
        -DVELMOR_WERROR="${werror:-OFF}" >/dev/null
  cmake --build "$build" -j2 --target VelmorFm $(grep -q VelmorFmBoot "$build/build.ninja" && echo VelmorFmBoot)
  (cd "$build" && cpack -G DEB >/dev/null)
  export VELMOR_PACKAGE_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$here/package-test.sh" "$src" "$2"
fi

deb=$(ls -t "$build"/velmorfm_*.deb | head -n1)
work=$(mktemp -d)
client=
trap '[[ -n $client ]] && kill $client 2>/dev/null; rm -rf "$work"' EXIT
root=$work/root
dpkg -x "$deb" "$root"
fail() { echo "package: $*" >&2; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-arphic-uming fonts-wqy-microhei vlc-plugin-base libqt6widgets6 libqt6dbus6 libcurl4 libvlc5 \
              libmpg123-0 libzip4 libnettle8 libhogweed6; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
for file in usr/lib/velmorfm/VelmorFm usr/share/applications/velmorfm.desktop \
            usr/share/icons/hicolor/16x16/apps/velmorfm.png usr/share/icons/hicolor/256x256/apps/velmorfm.png; do
  [[ -f $root/$file ]] || fail "missing /$file"
done
[[ -L $root/usr/bin/velmorfm && -x $root/usr/bin/velmorfm ]] || fail "/usr/bin/velmorfm is not a link to the program"
grep -qx 'Exec=velmorfm' "$root/usr/share/applications/velmorfm.desktop" || fail "the desktop entry does not start velmorfm"
grep -qx 'Icon=velmorfm' "$root/usr/share/applications/velmorfm.desktop" || fail "the desktop entry has no icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$root/usr/share/applications/velmorfm.desktop"; fi

export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share QT_QPA_PLATFORM=xcb
mkdir -p "$HOME"
before=$(ls -A "$root/usr/lib/velmorfm")
"$root/usr/bin/velmorfm" >"$work/client.log" 2>&1 &
launcher=$!
# The command is the launcher: it checks the media parts, starts the client and ends. The
# home window is a 302x205 top-level window.
for _ in $(seq 1 600); do
  if { xwininfo -root -tree || true; } | grep -q ' 302x205+'; then break; fi
  sleep 0.1
done
client=$(pgrep -f "^$root/usr/lib/velmorfm/VelmorFm( |$)" || true)
{ xwininfo -root -tree || true; } | grep -q ' 302x205+' || { cat "$work/client.log" >&2; fail "no home window within a minute"; }
wait "$launcher" || fail "the launcher ended with status $?"
[[ $(ls -A "$root/usr/lib/velmorfm") == "$before" ]] || fail "the client wrote beside the program: $(ls -A "$root/usr/lib/velmorfm")"
[[ -d $XDG_DATA_HOME/velmorfm ]] || fail "the client kept nothing in $XDG_DATA_HOME/velmorfm"
echo "package: $(basename "$deb") installs, depends on the fonts and starts its home window"
