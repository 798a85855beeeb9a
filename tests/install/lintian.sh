#!/usr/bin/env bash
# Makes the Debian package from the build folder, as `cpack -G DEB` does, into a scratch
# folder and checks it with lintian: no error, no warning, no information tag (hardening
# included) may remain. Skips (exit 77) where lintian is not installed.
#   lintian.sh <build folder>
set -euo pipefail
build=$1
command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }

out=$(mktemp -d /tmp/velmora-lintian-XXXXXX)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/velmoraii_*.deb)
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Version), $(dpkg-deb -c "$deb" | wc -l) entries"
# Information tags too: hardening-no-bindnow and hardening-no-fortify-functions are of them.
status=0
lintian --display-info --fail-on error,warning,info "$deb" || status=$?
if [ "$status" -eq 0 ]; then echo "lintian: clean"; fi
exit "$status"
