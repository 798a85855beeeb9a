#!/usr/bin/env bash
# The installed program, used by two operators of the station's group one after the other:
# the build is installed into a scratch root (DESTDIR, prefix /usr) and its data folder
# laid out by the package's own postinst; two throw-away users, both members of the group
# velmoraii, each start it against a simulated host until it has stored a minute. The
# second must store into the files the first created, and neither may be refused.
#   two_operators.sh <build folder> <source folder> [fast|slow]
# Needs root (to add the users); skips (exit 77) without it. "fast" starts each run just
# before a minute change through libfaketime; "slow" (sanitizer builds, which must come
# first in the library list) waits for a real one.
set -euo pipefail
build=$1 src=$2 pace=${3:-fast}

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: adding throw-away users and a group needs root"
  exit 77
fi
for tool in useradd userdel groupdel runuser addgroup sqlcipher; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done

# The group and the users are the machine's own: two runs at once (two checkouts, two build
# folders) would delete the group under each other. They take turns.
exec 9>/tmp/velmora-two-operators.lock
flock 9

scratch=$(mktemp -d /tmp/velmora-operators-XXXXXX)
chmod 755 "$scratch"
root=$scratch/root host=$scratch/host
users=("vlmopa$$" "vlmopb$$")
group_made=0

stop_from() { # every process whose executable lies in the folder $1
  local exe target
  for exe in /proc/[0-9]*/exe; do
    target=$(readlink "$exe" 2>/dev/null) || continue
    case "${target% (deleted)}" in "$1"/*) kill -9 "$(basename "$(dirname "$exe")")" 2>/dev/null || true ;; esac
  done
}
cleanup() {
  stop_from "$root"
  stop_from "$host"
  for u in "${users[@]}"; do userdel "$u" 2>/dev/null || true; done
  [ "$group_made" -eq 1 ] && groupdel velmoraii 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
# The package's postinst makes the group and the data folder (under DPKG_ROOT).
getent group velmoraii >/dev/null || group_made=1
DPKG_ROOT=$root sh "$src/packaging/postinst" configure
data=$root/var/lib/velmoraii
[ "$(stat -c '%a %G' "$data")" = "2775 velmoraii" ] || fail "data folder is $(stat -c '%a %G' "$data")"

# The simulated host, writable by the group (it stands for the SCADA host, not our files).
mkdir -p "$host"
for f in pvlink.so tessctl pvwatch harvex; do install -m 755 "$build/hostsim/$f" "$host/$f"; done
install -m 644 "$src/hostsim/harvex/demo.profile" "$host/harvex.profile"
install -m 644 "$src/hostsim/harvex/demo_readings.csv" "$host/demo_readings.csv"
"$host/tessctl" --host "$host" name 1 "H2S Digester" >/dev/null
chgrp -R velmoraii "$host"
chmod -R g+rwX "$host"
chmod g+s "$host"

for u in "${users[@]}"; do
  useradd -M -N -g users -G velmoraii -s /usr/sbin/nologin "$u"
  mkdir -p "$scratch/$u/config" "$scratch/$u/run"
  printf '[tesshost]\r\ndirectory=%s\r\n' "$host" >"$scratch/$u/config/win.ini"
  chown -R "$u" "$scratch/$u"
  chmod 700 "$scratch/$u/run"
done

# The site's configuration: the demo sensors, put there by the first operator.
runuser -u "${users[0]}" -- sh -c "umask 002 && '$build/velmora_demo_config' '$data'" >/dev/null

faketime=""
for lib in /usr/lib/*/faketime/libfaketimeMT.so.1; do [ -e "$lib" ] && faketime=$lib; done
[ "$pace" = fast ] && [ -z "$faketime" ] && pace=slow
store=$data/Velmora/Vl2026_03.mdb
[ "$pace" = slow ] && store=$data/Velmora/$(TZ=UTC date +Vl%Y_%m).mdb

# The minute rows in the month's store file (0 while it cannot be read), read as the
# README shows with the store password.
minutes() {
  [ -f "$store" ] || { echo 0; return; }
  sqlcipher -batch -noheader "$store" "PRAGMA key = 'Kq4vRt8Lm2Z';" "SELECT count(*) FROM Minute_Utc;" 2>/dev/null |
    grep -E '^[0-9]+$' | tail -1 || echo 0
}

# Runs the installed program as user $1 (from the fake time $2 when fast) until it has
# stored a minute into the month's store file, then ends it.
run_as() {
  local u=$1 start=$2 before
  before=$(minutes)
  # What the host's programs left (their lock files) stays usable by the next operator:
  # the host is not under test.
  chmod -R g+rwX "$host"
  local env=(HOME="$scratch/$u" XDG_CONFIG_HOME="$scratch/$u/config" XDG_RUNTIME_DIR="$scratch/$u/run"
    QT_QPA_PLATFORM=offscreen PATH=/usr/bin:/bin LANG=C.UTF-8 TZ=UTC)
  [ "$pace" = fast ] && env+=(LD_PRELOAD="$faketime" FAKETIME="@$start")
  runuser -u "$u" -- env -i "${env[@]}" "$root/usr/bin/velmoraii" >"$scratch/$u.out" 2>&1 &
  local pid=$! limit=150 waited=0
  [ "$pace" = fast ] && limit=100
  until [ "$(minutes)" -gt "$before" ]; do
    kill -0 "$pid" 2>/dev/null || { cat "$scratch/$u.out"; fail "$u: the program ended"; }
    [ "$waited" -ge "$limit" ] && { cat "$scratch/$u.out"; fail "$u: nothing stored within $limit s"; }
    sleep 1
    waited=$((waited + 1))
  done
  sleep 2 # the rest of the minute's writes
  stop_from "$root"
  stop_from "$host"
  wait "$pid" 2>/dev/null || true
  if grep -q "already running" "$scratch/$u.out"; then fail "$u was refused: $(cat "$scratch/$u.out")"; fi
  echo "$u stored minutes after ${waited}s ($before minute rows before, $(minutes) after)"
}

# Each start 20 s before a minute change: the first scan after the 15-second start delay
# reads in the old minute, the next one closes it and stores its rows.
run_as "${users[0]}" "2026-03-10 10:00:40"
run_as "${users[1]}" "2026-03-10 10:05:40"

# Nothing of the data went beside the executable, and what the first operator created the
# group may write.
[ ! -e "$root/usr/lib/velmoraii/VelmoraII.mdb" ] || fail "data written beside the installed executable"
for f in "$data/Velmora" "$store" "$data/VelmoraII.mdb"; do
  perms=$(stat -c '%A %G' "$f")
  [[ "$perms" == ?????w*" velmoraii" ]] || fail "$f is $perms"
done
log=$data/VelmoraII.log
if [ -f "$log" ] && grep -E "not stored|Permission denied|70-" "$log"; then fail "the status log reports the failures above"; fi
echo "both operators stored into $data"
