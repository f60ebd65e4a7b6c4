#!/bin/sh
# Fetches the public OMR detector the readers' benchmark compares against
# (Debian's auto-multiple-choice, its AMC-detect program) into a private
# folder, without installing anything: `apt-get download` takes the package
# from the machine's own sources, `dpkg -x` unpacks it, and ldd checks that
# every library the detector needs is already on the system.
#
#   fetch_peer.sh [FOLDER]      default ~/.cache/brelo-peer
#
# Prints the detector's path on success; the benchmark takes it with
# --peer=PATH. Run by hand, never by CI.
set -eu

folder=${1:-"$HOME/.cache/brelo-peer"}
package=auto-multiple-choice
detector=usr/libexec/AMC/exec/AMC-detect

mkdir -p "$folder/deb" "$folder/root"
if [ ! -x "$folder/root/$detector" ]; then
  (cd "$folder/deb" && apt-get download "$package")
  deb=$(ls -t "$folder"/deb/${package}_*.deb | head -n 1)
  dpkg -x "$deb" "$folder/root"
fi

if [ ! -x "$folder/root/$detector" ]; then
  echo "fetch_peer: $detector is not in the package" >&2
  exit 1
fi

missing=$(ldd "$folder/root/$detector" | grep 'not found' || true)
if [ -n "$missing" ]; then
  echo "fetch_peer: libraries the detector needs are missing:" >&2
  echo "$missing" >&2
  exit 1
fi

echo "$folder/root/$detector"
