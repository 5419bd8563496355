#!/usr/bin/env bash
# scripts/check-package.sh DEB: checks a built velmar package as a player's Debian machine
# takes it. Its Depends name the libraries the program links; the program, its content,
# the desktop entry, icons, metadata and manual page are where desktops look; dpkg finds
# every dependency on this machine (a simulation: nothing is installed); and the program unpacked from
# it plays headless from another folder and says its version.
set -euo pipefail
deb=$(realpath "$1")
fail() {
    echo "package: $*" >&2
    exit 1
}

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libepoxy0 libbullet fonts-dejavu-core; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in usr/bin/velmar usr/share/velmar/content/scenes.json \
    usr/share/applications/velmar.desktop usr/share/metainfo/com.velmar.game.metainfo.xml \
    usr/share/icons/hicolor/48x48/apps/velmar.png usr/share/icons/hicolor/256x256/apps/velmar.png \
    usr/share/man/man6/velmar.6.gz; do
    grep -qxF "./$f" <<<"$files" || fail "$f is not in the package"
done

# apt's simulation of installing it: every dependency must already be on this machine.
plan=$(apt-get -s install "$deb" 2>&1) || fail "apt cannot install it: $plan"
extra=$(awk '$1 == "Inst" && $2 != "velmar" {print $2}' <<<"$plan" | tr '\n' ' ')
[ -z "$extra" ] || fail "installing it would first need: $extra"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
velmar=$work/root/usr/bin/velmar
version=$("$velmar" --version)
[ "$version" = "velmar $(dpkg-deb -f "$deb" Version)" ] || fail "--version says '$version'"
XDG_DATA_HOME=$work/data "$velmar" --headless --frames 60 --trace >"$work/trace" ||
    fail "the packaged program failed: $(tail -n 3 "$work/trace")"
grep -q '"ev":"scene","t":0.0,"name":"Splash"' "$work/trace" || fail "no splash in the trace"
desktop-file-validate "$work/root/usr/share/applications/velmar.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/com.velmar.game.metainfo.xml" >/dev/null

echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, installs $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "package: Depends: $depends"
