# Sourced by demo.sh for `make demo NUT=1`: a dummy UPS played by the dummy-ups driver
# from a sequence file (on utility, then a utility failure with the battery running
# down, and back) and served by a real upsd on 127.0.0.1; the engine takes its UPS from
# there through the two lines of gwserver.ini a site with a real UPS writes, plus the
# user the demo's commands run as.
nut_driver=/lib/nut/dummy-ups
nut_server=/lib/nut/upsd
if [ ! -x "$nut_driver" ] || [ ! -x "$nut_server" ]; then
    echo "NUT=1 needs the nut-server package: scripts/setup-deps.sh installs it." >&2
    exit 1
fi
nut_dir=$(mktemp -d /tmp/gw-demo-nut.XXXXXX)
# The first free port from 34930 on, unless one is given.
nut_port=${GW_DEMO_NUT_PORT:-}
if [ -z "$nut_port" ]; then
    for p in $(seq 34930 34999); do
        if [ -z "$(ss -ltnH "sport = :$p")" ]; then
            nut_port=$p
            break
        fi
    done
fi
nut_user=()
if [ "$(id -u)" -eq 0 ]; then
    nut_user=(-u root) # as root the programs would switch to a user who cannot read $nut_dir
fi
mkdir "$nut_dir/state"
printf 'MODE=standalone\n' > "$nut_dir/nut.conf"
printf '[dummy]\n    driver = dummy-ups\n    port = dummy.seq\n    desc = "Demo UPS"\n' \
    > "$nut_dir/ups.conf"
printf 'LISTEN 127.0.0.1 %s\n' "$nut_port" > "$nut_dir/upsd.conf"
printf '[admin]\n    password = secret\n    instcmds = ALL\n    actions = SET\n' \
    > "$nut_dir/upsd.users"
chmod 600 "$nut_dir/upsd.users"
cat > "$nut_dir/dummy.seq" <<'SEQ'
ups.status: OL
ups.mfr: Acme
ups.model: Dummy 1500
ups.firmware: 1.2
battery.charge: 100
battery.runtime: 2400
battery.voltage: 54.4
input.voltage: 231.0
input.frequency: 50.0
output.voltage: 230.0
output.frequency: 50.0
output.current: 4.6
ups.load: 38
ups.temperature: 31.5
ambient.temperature: 23.0
ups.test.result: Done and passed
TIMER 3
ups.status: OB DISCHRG
input.voltage: 0.0
input.frequency: 0.0
battery.charge: 81
battery.runtime: 1500
battery.voltage: 50.1
TIMER 30
ups.status: OL CHRG
input.voltage: 229.0
input.frequency: 50.0
battery.charge: 83
TIMER 30
SEQ
(
    export NUT_CONFPATH="$nut_dir" NUT_STATEPATH="$nut_dir/state"
    cd "$nut_dir"
    "$nut_driver" -a dummy "${nut_user[@]}" -D > "$nut_dir/driver.log" 2>&1 &
    echo $! > "$nut_dir/driver.pid"
    sleep 1
    "$nut_server" "${nut_user[@]}" -D > "$nut_dir/upsd.log" 2>&1 &
    echo $! > "$nut_dir/upsd.pid"
)
pids+=("$(cat "$nut_dir/driver.pid")" "$(cat "$nut_dir/upsd.pid")")
[ -f "$engine_ini.demo-saved" ] || cp "$engine_ini" "$engine_ini.demo-saved"
sed -i "s/^\[UPS\]\r\?$/[UPS]\nSource=nut\nNut=dummy@127.0.0.1:$nut_port\nNutUser=admin\nNutPassword=secret/" \
    "$engine_ini"
echo "NUT mode: the engine takes its UPS from upsd on 127.0.0.1:$nut_port (logs in $nut_dir)."
# The engine refuses consoles while its UPS has no data: wait until the server has the
# driver's (up to ten seconds).
nut_status() {
    (
        exec 3<>"/dev/tcp/127.0.0.1/$nut_port" || exit 0
        printf 'GET VAR dummy ups.status\n' >&3
        read -r -t 1 line <&3 && printf '%s' "$line"
    ) 2>/dev/null || true
}
for _ in $(seq 1 20); do
    case "$(nut_status)" in
    VAR*WAIT*) ;;
    VAR*) break ;;
    esac
    sleep 0.5
done
