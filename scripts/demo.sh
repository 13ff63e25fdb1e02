#!/usr/bin/env bash
# Starts the stand-ins of the installation tree and the console against them.
# With a display the console runs until it is closed; without one it runs under Xvfb
# for a few seconds and a screenshot of the screen is written.
set -euo pipefail
root=$(cd "${1:-build/root}" && pwd)
shot=${GW_DEMO_SCREENSHOT:-$(dirname "$root")/demo-screenshot.png}
pids=()

engine_ini="$root/ini/gwserver.ini"
console_ini="$root/ini/gwclient.ini"
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -f "$root/ini/gwserver-fleet.ini"
    if [ -f "$engine_ini.demo-saved" ]; then
        mv "$engine_ini.demo-saved" "$engine_ini"
    fi
    # The local run remembers this computer as the last system; the next demo should
    # find the console's settings as they were.
    if [ -f "$console_ini.demo-saved" ]; then
        mv "$console_ini.demo-saved" "$console_ini"
    fi
}
trap cleanup EXIT

# A first run watches the simulated UPS on this machine.
if [ ! -f "$console_ini" ]; then
    printf '[Application]\nServer Name=localhost\n' > "$console_ini"
fi

# LANG_CODE=de (GW_DEMO_LANGUAGE): the console starts in a language of the tree's language
# folder, as if the operator had chosen it in Display Options; the settings are put back
# when the demo ends.
language=${GW_DEMO_LANGUAGE:-}
if [ -n "$language" ]; then
    if [ "$language" != EN ] && [ ! -f "$root/language/$language.lng" ]; then
        echo "No language $language: the languages are EN and $(cd "$root/language" && ls -- *.lng | sed 's/\.lng$//' | tr '\n' ' ')" >&2
        exit 1
    fi
    [ -f "$console_ini.demo-saved" ] || cp "$console_ini" "$console_ini.demo-saved"
    sed -i '/^[Ll][Aa][Nn][Gg][Uu][Aa][Gg][Ee]=/d' "$console_ini"
    sed -i '/^\[Application\]/a Language='"$language" "$console_ini"
    if [ "$language" != EN ]; then
        echo "The console speaks $(head -n 1 "$root/language/$language.lng" | sed 's/^Language=//')."
    fi
fi

# Local mode: the engine's settings ask for shared memory; both the engine and the
# console read that. Both settings files are put back when the demo ends.
if [ "${GW_DEMO_LOCAL:-0}" = 1 ]; then
    [ -f "$engine_ini.demo-saved" ] || cp "$engine_ini" "$engine_ini.demo-saved"
    cp "$console_ini" "$console_ini.demo-saved"
    sed -i 's/^CommMode=.*/CommMode=0/' "$engine_ini"
    echo "Local mode: the console talks to the engine through shared memory."
fi

if [ "${GW_DEMO_NUT:-0}" = 1 ]; then
    . "$(dirname "$0")/demo-nut.sh"
fi

# The engine hands its alerts to the alert log server stand-in of this machine, which
# View > Logs > Network Alert Log asks; the engine's settings are put back at the end.
[ -f "$engine_ini.demo-saved" ] || cp "$engine_ini" "$engine_ini.demo-saved"
sed -i 's/^NetAlertServer=.*/NetAlertServer=localhost/' "$engine_ini"
# Something for System > Setup > Email, SNMP and Paging to show: receivers on this
# machine (docs/engine-standin.md tells how to watch them) and two paging recipients.
if ! grep -q '^\[Recipients\]' "$engine_ini"; then
    cat "$(dirname "$0")/demo-notifications.ini" >> "$engine_ini"
fi

for standin in portdesk netlogsvc gwserver; do
    args=()
    # The engine makes up a month of logs for the log viewers (once; existing days stay)
    # and shows a utility failure 40 s after its start, with its messages and mails.
    # It serves Prometheus metrics too (docs/metrics.md).
    [ "$standin" = gwserver ] &&
        args=(--history "${GW_DEMO_HISTORY:-30}" --scenario "${GW_DEMO_SCENARIO:-fail 40 90}"
              --metrics "${GW_DEMO_METRICS:-127.0.0.1:9464}")
    if [ -x "$root/engine/$standin" ]; then
        "$root/engine/$standin" "${args[@]}" &
        pids+=($!)
    fi
done
echo "Engine metrics for Prometheus: http://${GW_DEMO_METRICS:-127.0.0.1:9464}/metrics"
# The engine listens once its history is written (seconds on a first run).
engine_port=$(sed -n 's/^Port=//p' "$engine_ini" | head -n 1)
for _ in $(seq 1 120); do
    if (exec 3<>"/dev/tcp/127.0.0.1/${engine_port:-53334}") 2>/dev/null; then
        break
    fi
    sleep 0.5
done

# FLEET=N: one more engine process serves N simulated UPSes on 127.0.0.101 … (ports
# 53400 …), a few of them failing now and then, and they join the console's system list
# for the Systems Overview (View menu). The console's settings are put back at the end.
fleet=${GW_DEMO_FLEET:-0}
if [ "$fleet" -gt 0 ] && [ -x "$root/engine/gwserver" ]; then
    [ -f "$console_ini.demo-saved" ] || cp "$console_ini" "$console_ini.demo-saved"
    fleet_ini="$root/ini/gwserver-fleet.ini"
    sed -e 's/^Port=.*/Port=53400/' -e '/^BindAddress=/d' -e 's/^NetAlertServer=.*/NetAlertServer=none/' \
        "$engine_ini" > "$fleet_ini"
    sed -i '/^\[Application\]/a BindAddress=127.0.0.101' "$fleet_ini"
    "$root/engine/gwserver" --ini "$fleet_ini" --fleet "$fleet" --speed 10 \
        --fleet-scenario "fail 10% every 120 for 60" --metrics "${GW_DEMO_FLEET_METRICS:-127.0.0.1:9465}" &
    pids+=($!)
    python3 "$(dirname "$0")/demo-fleet-list.py" "$console_ini" "$fleet" 127.0.0.101 53400
    echo "Fleet: $fleet simulated UPSes on 127.0.0.101 … ports 53400 …; View > Systems Overview."
    echo "Fleet metrics: http://${GW_DEMO_FLEET_METRICS:-127.0.0.1:9465}/metrics"
fi

# The update server with the demo's site (one driver newer than the installed one);
# the console's "Base URL" points at it.
update_port=${GW_DEMO_UPDATE_PORT:-53380}
if [ -x "$root/engine/updatehttpd" ]; then
    "$root/engine/updatehttpd" --port "$update_port" &
    pids+=($!)
    base_url="http://127.0.0.1:$update_port/"
    if grep -q '^\[WebUpdate\]' "$console_ini"; then
        sed -i '/^Base URL=/d; /^\[WebUpdate\]/a Base URL='"$base_url" "$console_ini"
    else
        printf '\n[WebUpdate]\nBase URL=%s\n' "$base_url" >> "$console_ini"
    fi
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$root/console/gwclient"
    exit 0
fi

echo "No display: running the console under Xvfb."
# The screenshot shows the newest window: the Systems Overview, opened from the View menu.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$1/console/gwclient" &
    console=$!
    sleep "${GW_DEMO_SECONDS:-6}"
    if command -v xdotool >/dev/null; then
        xdotool key alt+v o 2>/dev/null || true
        sleep 3
    fi
    import -window root "$2"
    kill $console 2>/dev/null || true
    wait $console 2>/dev/null || true
' demo "$root" "$shot"
echo "Screenshot of the console: $shot"
