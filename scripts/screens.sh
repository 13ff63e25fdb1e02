#!/usr/bin/env bash
# `make screens`: a picture of every window of the console as an operator sees it. The
# real console runs from a copy of the installation tree under Xvfb with a window manager
# (openbox), against the stand-ins on free ports; the pictures land in OUT (the windows
# at 1x, the main window's tabs and meter types at 2x too) with a contact sheet index.png.
# Where several people share a machine, each picks its own X display and ports:
#   GW_SCREENS_DISPLAY=15 GW_SCREENS_PORT=45000 make screens
# (the display number, default the first free one from 90; the first port tried, default
# 47300: the four stand-ins take the first free ports from there).
# GW_SCREENS_LANGUAGE=de: the console speaks a shipped language, and only the windows that
# show it best are taken (log in, the main window with each meter type, the Event Manager, Setup
# Email, the data log and the graph).
set -euo pipefail
obj=${1:-build/obj}
out=$(mkdir -p "${2:-docs/images/screens}" && cd "${2:-docs/images/screens}" && pwd)
root=$(cd "$obj/../root" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    local port=$1
    while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
        port=$((port + 1))
    done
    echo "$port"
}
base=${GW_SCREENS_PORT:-47300}
portdesk_port=$(free_port "$base")
engine_port=$(free_port $((portdesk_port + 1)))
alert_port=$(free_port $((engine_port + 1)))
update_port=$(free_port $((alert_port + 1)))

cp -a "$root" "$work/root"
cp "$obj/tests/screenshots" "$work/root/console/"
ini=$work/root/ini
sed -i "s/^Port=.*/Port=$portdesk_port/; s/^0=.*/0=$engine_port/; s/^5=.*/5=$alert_port/" \
    "$ini/portdesk.ini"
sed -i "s/^Port=.*/Port=$alert_port/" "$ini/netlogsvc.ini"
sed -i "s/^Port=.*/Port=$engine_port/; s/^NetAlertServer=.*/NetAlertServer=localhost/" \
    "$ini/gwserver.ini"
cat "$(dirname "$0")/demo-notifications.ini" >> "$ini/gwserver.ini"
language=${GW_SCREENS_LANGUAGE:-}
printf '[Application]\nServer Name=localhost\nLanguage=%s\n\n[WebUpdate]\nBase URL=http://127.0.0.1:%s/\n' \
    "${language:-EN}" "$update_port" > "$ini/gwclient.ini"

display=${GW_SCREENS_DISPLAY:-}
if [ -z "$display" ]; then
    display=90
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
        display=$((display + 1))
    done
fi
# Xvfb clears a lock its dead owner left, and ends at once on a display in use.
Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
until xdpyinfo -display ":$display" > /dev/null 2>&1; do
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "screens: no X server on :$display" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
export DISPLAY=":$display"
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)

"$work/root/engine/portdesk" 2> "$work/portdesk.log" &
pids+=($!)
"$work/root/engine/netlogsvc" 2> "$work/netlogsvc.log" &
pids+=($!)
# A load in its warning zone and an event while the console watches (one that sends no
# broadcast box over the windows), so the pages and the alarms show their colours. The
# engine's day starts tomorrow at midnight, so that its made-up history covers today,
# which the log viewers and the graph show first.
"$work/root/engine/gwserver" --history 3 --scenario "load 0 85; event 20 7 0" \
    --clock-start "$(date -d tomorrow +%Y-%m-%d) 00:00:00" \
    2> "$work/gwserver.log" &
pids+=($!)
"$work/root/engine/updatehttpd" --port "$update_port" 2> "$work/updatehttpd.log" &
pids+=($!)
for _ in $(seq 1 120); do
    grep -qs "listening" "$work/gwserver.log" && break
    sleep 0.5
done

export GW_IPC_DIR=$work/ipc
mkdir -p "$GW_IPC_DIR"
rm -f "$out"/*.png
if [ -n "$language" ]; then
    "$work/root/console/screenshots" "$out" "$engine_port" --sheet --only \
        log-in,meters-vertical,meters-horizontal,meters-analog,event-manager,setup-email,data-log,graph
else
    "$work/root/console/screenshots" "$out" "$engine_port"
    QT_SCALE_FACTOR=2 "$work/root/console/screenshots" "$out" "$engine_port" --main-only \
        --suffix -2x --sheet
fi
echo "Contact sheet: $out/index.png"
