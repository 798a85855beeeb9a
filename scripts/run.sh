#!/usr/bin/env bash
# Installs what is missing, builds Velmoraii and the simulated host, lays out a demo site
# (or reuses the one already there) and starts the program.
#
#   scripts/run.sh            site in $VELMORA_SITE, default ~/velmoraii-demo
#
# Running it again keeps the site's configuration and stored records.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: run it under a virtual one with  xvfb-run -a $src/scripts/run.sh"
  exit 1
fi

scripts/install-deps.sh
build=${VELMORA_RUN_BUILD_DIR:-build/run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" \
  --target VelmoraII pvlink tessctl pvwatch harvex velmora_demo_config

site=${VELMORA_SITE:-$HOME/velmoraii-demo}
program="$site/program"
host="$site/host"
mkdir -p "$program" "$host"

# Binaries are refreshed on every run; data files (configuration, store files, tag table,
# collector profile) are only created when missing.
install -m 755 "$build/VelmoraII" "$program/VelmoraII"
for f in pvlink.so tessctl pvwatch harvex; do
  install -m 755 "$build/hostsim/$f" "$host/$f"
done
[ -f "$host/harvex.profile" ] || install -m 644 hostsim/harvex/demo.profile "$host/harvex.profile"
[ -f "$host/demo_readings.csv" ] || install -m 644 hostsim/harvex/demo_readings.csv "$host/demo_readings.csv"
"$build/velmora_demo_config" "$program"

config=${XDG_CONFIG_HOME:-$HOME/.config}
ini="$config/win.ini"
if [ ! -f "$ini" ]; then
  mkdir -p "$config"
  printf '[tesshost]\r\ndirectory=%s\r\n' "$host" > "$ini"
  echo "Wrote $ini pointing at the demo host folder $host"
elif ! grep -qiF "$host" "$ini"; then
  echo "Note: $ini already exists and names another host folder; Velmoraii uses that one."
  echo "      For the demo host add to its [tesshost] section: directory=$host"
fi

echo "Starting $program/VelmoraII (site $site)"
exec "$program/VelmoraII" "$@"
