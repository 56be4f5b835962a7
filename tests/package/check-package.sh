#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks what it holds:
# the program, its desktop entry, metainfo and icons, and dependencies that
# dpkg-shlibdeps derived from the binary.
set -euo pipefail
build=${1:?usage: check-package.sh BUILD_DIR}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log"
  exit 1
}
debs=("$out"/quorvel_*.deb)
deb=${debs[0]}
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
echo "$contents"

failed=0
for path in \
  ./usr/bin/quorvel \
  ./usr/share/applications/org.quorvel.Quorvel.desktop \
  ./usr/share/metainfo/org.quorvel.Quorvel.metainfo.xml \
  ./usr/share/icons/hicolor/16x16/apps/org.quorvel.Quorvel.png \
  ./usr/share/icons/hicolor/32x32/apps/org.quorvel.Quorvel.png \
  ./usr/share/icons/hicolor/48x48/apps/org.quorvel.Quorvel.png \
  ./usr/share/icons/hicolor/128x128/apps/org.quorvel.Quorvel.png \
  ./usr/share/icons/hicolor/scalable/apps/org.quorvel.Quorvel.svg; do
  if ! grep -qxF "$path" <<<"$contents"; then
    echo "missing from the package: $path" >&2
    failed=1
  fi
done
if grep -vE '^\./(usr/(share/)?)?$|^\./usr/bin/(quorvel)?$|^\./usr/share/(applications|metainfo|icons|doc)/' <<<"$contents"; then
  echo "unexpected files in the package (above)" >&2
  failed=1
fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libstdc++6 libc6; do
  grep -q "$library" <<<"$depends" || { echo "Depends lacks $library" >&2; failed=1; }
done
[[ $(dpkg-deb -f "$deb" Version) == 1.0.2 ]] || { echo "wrong version" >&2; failed=1; }
exit $failed
