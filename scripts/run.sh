#!/usr/bin/env bash
# Installs what is missing, builds Velmoraii and the simulated host, lays out a demo site
# (or reuses the one already there) and starts the program.
#
#   scripts/run.sh [/e] [/r]  site in $VELMORA_SITE, default ~/velmoraii-demo
#
# Running it again keeps the site's configuration and stored records. The demo host's
# monitor and collector, which the program starts, are stopped when the program ends.
set -euo pipefail
# A relative site is taken from where the script was called, before changing folder.
site=$(realpath -m -- "${VELMORA_SITE:-$HOME/velmoraii-demo}")
cd "$(dirname "$0")/.."
src=$(pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: run it under a virtual one with  xvfb-run -a -s \"-screen 0 1920x1080x24\" $src/scripts/run.sh"
  exit 1
fi

scripts/install-deps.sh
build=${VELMORA_RUN_BUILD_DIR:-build/run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" \
  --target VelmoraII pvlink tessctl pvwatch harvex velmora_demo_config

program="$site/program"
host="$site/host"
mkdir -p "$program" "$host"

# Binaries are refreshed on every run; data files (configuration, store files, tag table,
# collector profile) are only created when missing.
install -m 755 "$build/VelmoraII" "$program/VelmoraII"
rm -rf "$program/help" && cp -r help "$program/help"
for f in pvlink.so tessctl pvwatch harvex; do
  install -m 755 "$build/hostsim/$f" "$host/$f"
done
[ -f "$host/harvex.profile" ] || install -m 644 hostsim/harvex/demo.profile "$host/harvex.profile"
[ -f "$host/demo_readings.csv" ] || install -m 644 hostsim/harvex/demo_readings.csv "$host/demo_readings.csv"
# The configuration (new, or the one kept) says what each host tag it uses is; the host's
# tags take those names, so the tag monitor and the host's tag dialog read like a site.
"$build/velmora_demo_config" "$program" --tag-names |
  while IFS=$'\t' read -r tag name; do
    "$host/tessctl" --host "$host" name "$tag" "$name" || echo "Note: host tag $tag keeps its old name"
  done

config=${XDG_CONFIG_HOME:-$HOME/.config}
ini="$config/win.ini"
if [ ! -f "$ini" ]; then
  mkdir -p "$config"
  printf '[tesshost]\r\ndirectory=%s\r\n' "$host" > "$ini"
  echo "Wrote $ini pointing at the demo host folder $host"
elif ! tr -d '\r' < "$ini" | grep -qixF "directory=$host"; then
  echo "Note: $ini already exists and names another host folder; Velmoraii uses that one."
  echo "      For the demo host add to its [tesshost] section: directory=$host"
fi

# The host programs running from the demo host folder, found by their executable (a
# program replaced by a newer build shows as "... (deleted)").
stop_demo_host() {
  local exe target
  for exe in /proc/[0-9]*/exe; do
    target=$(readlink "$exe" 2>/dev/null) || continue
    case "${target% (deleted)}" in
    "$host/pvwatch" | "$host/harvex") kill "$(basename "$(dirname "$exe")")" 2>/dev/null || true ;;
    esac
  done
}
trap stop_demo_host EXIT

echo "Starting $program/VelmoraII (site $site)"
"$program/VelmoraII" "$@"
