#!/usr/bin/env bash
# Installs the Debian packages Quorvel needs to build, test and run, and
# nothing when they are all there already.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  googletest libgtest-dev libbenchmark-dev time
  qt6-base-dev qt6-translations-l10n
  fonts-noto-cjk
  xvfb xauth x11-utils openbox xdotool
  desktop-file-utils appstream dpkg-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

sudo=()
((EUID == 0)) || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
