#!/usr/bin/env bash
# The Debian package as a user's session starts it. Packs the build tree,
# unpacks the package into a temporary root (its program folder read-only, as
# the package makes it), and starts the installed monitor headless on the
# virtual clock: with the autostart entry's command over a desktop's sysfs
# tree (it watches this computer, with the site's default settings from the
# root's etc/qmv-orvesta) and over an empty one (the simulated board, said
# so); as the user unit starts it (its ExecStart and Environment): a calm
# hour, an alarm and a second start, as journal lines. Each run must end
# cleanly with its data log in the user's state folder and nothing written
# into the program folder. ModelSelect then installs a model as the site's
# defaults, and the shipped alerting rules pass promtool.
#
# Usage: installed_package_test.sh BUILD_DIR [CPACK]
set -euo pipefail

build=$(cd "$1" && pwd)
cpack=${2:-cpack}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qmv-test-package-XXXXXX")
first=
cleanup() {
    # A first monitor left running by a failed check.
    if [ -n "$first" ]; then kill -TERM "$first" 2>/dev/null || true; fi
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# ---- The package, unpacked --------------------------------------------------

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/pack" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$work"/pack/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "expected one package, got: ${debs[*]}"; fi
deb=${debs[0]}
root=$work/root
dpkg-deb -x "$deb" "$root"

depends=$(dpkg-deb -f "$deb" Depends)
# Linked (libc6), opened at run time (libcurl4), not a library (the fonts).
for needed in libc6 libcurl4 fonts-dejavu-extra; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)
for conffile in /etc/xdg/autostart/qmv-orvesta.desktop /etc/qmv-orvesta/defaults.ini \
    /etc/qmv-orvesta/sensors.conf; do
    grep -qx "$conffile" <<<"$conffiles" || fail "$conffile is not a conffile: $conffiles"
done

program_folder=$root/opt/qmv-orvesta
for file in "QMV ORVESTA" inpout32.dll Lang/English.ini Model/default.ini Model/host.ini \
            x64/Zendrel.sys XP/Zendrel.sys machines/default/machine.conf machines/host/machine.conf; do
    [ -e "$program_folder/$file" ] || fail "the program folder lacks $file"
done
# The default settings for new users are the site's, in /etc: this computer's model.
[ ! -e "$program_folder/QMV ORVESTA.ini" ] || fail "a default settings file in the program folder"
site_defaults=$root/etc/qmv-orvesta/defaults.ini
cmp -s "$site_defaults" "$program_folder/Model/host.ini" ||
    fail "the site's default settings are not the host model"
# Read-only as installed, for root too: no write bit at all.
mode=$(stat -c %a "$program_folder")
[ "$mode" = 555 ] || fail "the program folder has mode $mode, not 555"

# ---- Commands as the installed files give them ------------------------------

# The value of KEY= in an installed file (the last one wins, as for systemd).
value_of() {
    sed -n "s/^$1=//p" "$2" | tail -n 1
}

# The installed program a command's first word names: a bare name is looked
# up in /usr/bin, and a link into /opt is followed inside the temporary root.
installed_program() {
    local command=$1
    [[ $command == /* ]] || command=/usr/bin/$command
    local path=$root$command
    while [ -L "$path" ]; do
        local target
        target=$(readlink "$path")
        if [[ $target == /* ]]; then path=$root$target; else path=$(dirname "$path")/$target; fi
    done
    [ -x "$path" ] || fail "$1 does not lead to an installed program ($path)"
    printf '%s\n' "$path"
}

autostart=$root/etc/xdg/autostart/qmv-orvesta.desktop
unit=$root/usr/lib/systemd/user/qmv-orvesta.service
[ -f "$autostart" ] || fail "no autostart entry"
[ -f "$unit" ] || fail "no user unit"
read -r -a autostart_command <<<"$(value_of Exec "$autostart")"
read -r -a unit_command <<<"$(value_of ExecStart "$unit")"
read -r -a unit_environment <<<"$(sed -n 's/^Environment=//p' "$unit")"
[ ${#autostart_command[@]} -eq 1 ] || fail "the autostart entry passes arguments: ${autostart_command[*]}"
[ ${#unit_command[@]} -eq 1 ] || fail "the user unit passes arguments: ${unit_command[*]}"

# ---- Runs --------------------------------------------------------------------

# Sysfs trees: a desktop's, one whose CPU runs hot (95 °C, CPU Max is 85)
# and an empty one.
fixture=$source_dir/tests/support/sysfs/desktop
hot=$work/sysfs-hot
cp -rL "$fixture" "$hot"
echo 95000 >"$hot/class/hwmon/hwmon2/temp1_input"
empty=$work/sysfs-empty
mkdir -p "$empty"

# start_once NAME PROGRAM VAR=VALUE...: the program in a clean environment,
# for a virtual minute unless QMV_STOP_AFTER is given; sets status.
start_once() {
    local name=$1 program=$2
    shift 2
    mkdir -p "$work/$name/home" "$work/$name/run"
    chmod 0700 "$work/$name/run"
    status=0
    (cd "$work/$name/home" &&
        env -i PATH=/usr/bin:/bin HOME="$work/$name/home" XDG_RUNTIME_DIR="$work/$name/run" \
            QMV_DISKS="$work/$name/disks" QMV_CLOCK=virtual QMV_STOP_AFTER=60000 \
            QMV_SYSFS_ROOT="$fixture" "$@" \
            "$program" >"$work/$name/out" 2>"$work/$name/err") || status=$?
}

# start: start_once, again while another test's monitor holds the machine's
# single instance (status 3), a few times.
start() {
    local attempt
    for attempt in 1 2 3 4 5 6 7 8; do
        start_once "$@"
        [ $status -eq 3 ] || return 0
    done
}

# run NAME PROGRAM VAR=VALUE...: a run with a line per cycle that ends cleanly.
run() {
    start "$@"
    local name=$1
    [ $status -eq 0 ] || { cat "$work/$name/out" "$work/$name/err" >&2; fail "$name: exit code $status"; }
    grep -q "System status normal" "$work/$name/out" || fail "$name: no monitor cycle in the output"
    grep -q "^\[tray\] removed" "$work/$name/out" || fail "$name: the session did not end cleanly"
}

# The journal's lines of a run: standard output and error together.
journal_lines() {
    cat "$work/$1/out" "$work/$1/err"
}

# A run that was to be headless by choice, not by a failed window system.
expect_headless_by_choice() {
    if grep -q "running without windows" "$work/$1/err"; then
        fail "$1: headless only because the window system failed: $(cat "$work/$1/err")"
    fi
}

# The log of a run: a heading and at least one line in the given folder.
expect_log_in() {
    local name=$1 folder=$2
    local logs=("$folder"/QMV*.csv)
    [ -f "${logs[0]}" ] || fail "$name: no data log in $folder"
    [ "$(wc -l <"${logs[0]}")" -ge 2 ] || fail "$name: the data log has no line: $(cat "${logs[0]}")"
}

simulated_line="Simulated readings: these values come from a simulated board, not from the sensors of this computer."

# A desktop session at login; the check has no display, so headless. It
# watches this computer with the site's defaults, which become the user's.
monitor=$(installed_program "${autostart_command[0]}")
run autostart "$monitor" QMV_UI=headless XDG_STATE_HOME="$work/autostart/state"
expect_headless_by_choice autostart
expect_log_in autostart "$work/autostart/state/qmv-orvesta"
grep -q "CPU 43 | SYS 36 | FAN1 1896 | FAN2 1205 |" "$work/autostart/out" ||
    fail "autostart: not this computer's readings: $(head -3 "$work/autostart/out")"
if grep -qF "$simulated_line" "$work/autostart/out"; then fail "autostart: said simulated"; fi
# The host model's CPU limit (the simulated board's is 60).
grep -qx "CPU Max=85" "$work/autostart/home/.config/QMV ORVESTA/QMV ORVESTA.ini" ||
    fail "autostart: the user's settings are not the site's defaults"

# Without any reading from the kernel: the simulated board, said at once.
run simulated "$monitor" QMV_UI=headless QMV_SYSFS_ROOT="$empty"
[ "$(head -n 1 "$work/simulated/out")" = "$simulated_line" ] ||
    fail "simulated: the first line does not say so: $(head -n 1 "$work/simulated/out")"

# With a display named, the autostart command loads the installed window
# system; the display does not exist, so the run goes on without windows.
if [ -e "$build/bin/qmv-ui-fltk.so" ]; then
    run window "$(installed_program "${autostart_command[0]}")" DISPLAY=:qmv-no-display
    grep -q "FLTK backend: cannot open the X display" "$work/window/err" ||
        fail "the installed window system did not load: $(cat "$work/window/err")"
fi

# The user unit: its own environment makes it headless even with a display
# named (a display that does not exist, so a window attempt would show), and
# sends events to the journal: a calm hour is its start and its stop.
unit_program=$(installed_program "${unit_command[0]}")
start unit "$unit_program" DISPLAY=:qmv-no-display "${unit_environment[@]}" QMV_STOP_AFTER=3600000
[ $status -eq 0 ] || { journal_lines unit >&2; fail "unit: exit code $status"; }
expect_headless_by_choice unit
expect_log_in unit "$work/unit/home/.local/state/qmv-orvesta"
lines=$(journal_lines unit | wc -l)
[ "$lines" -le 5 ] || { journal_lines unit >&2; fail "unit: $lines lines in a calm hour"; }
grep -qx "<5>started, watching this computer (.*/opt/qmv-orvesta/machines/host/machine.conf)" \
    "$work/unit/err" || fail "unit: no start line: $(journal_lines unit)"
[ "$(tail -n 1 "$work/unit/err")" = "<5>stopped" ] || fail "unit: no stop line: $(journal_lines unit)"

# An alarm is one line at warning priority.
start unit-alarm "$unit_program" "${unit_environment[@]}" QMV_STOP_AFTER=3600000 QMV_SYSFS_ROOT="$hot"
[ $status -eq 0 ] || { journal_lines unit-alarm >&2; fail "unit-alarm: exit code $status"; }
warnings=$(journal_lines unit-alarm | grep -c "^<4>" || true)
[ "$warnings" -eq 1 ] || { journal_lines unit-alarm >&2; fail "unit-alarm: $warnings warning lines"; }
grep -qx "<4>alarm: CPU high 95 | CPU temperature too high" "$work/unit-alarm/err" ||
    fail "unit-alarm: $(journal_lines unit-alarm)"

# A second start while the unit runs fails, so the service manager sees it.
# The first runs for a virtual month; its journal is read as it is written,
# and its start line says it holds the machine's monitor.
mkdir -p "$work/unit-first/home" "$work/unit-first/run"
chmod 0700 "$work/unit-first/run"
mkfifo "$work/unit-first/journal"
(cd "$work/unit-first/home" &&
    exec env -i PATH=/usr/bin:/bin HOME="$work/unit-first/home" XDG_RUNTIME_DIR="$work/unit-first/run" \
        QMV_DISKS="$work/unit-first/disks" QMV_CLOCK=virtual QMV_STOP_AFTER=2592000000 \
        QMV_SYSFS_ROOT="$fixture" "${unit_environment[@]}" \
        "$unit_program" >"$work/unit-first/out" 2>"$work/unit-first/journal") &
first=$!
exec 3<"$work/unit-first/journal"
read -r -t 120 first_line <&3 || fail "unit-first: no start line"
[[ $first_line == "<5>started"* ]] || fail "unit-first: $first_line"
start_once unit-second "$unit_program" "${unit_environment[@]}"
[ $status -eq 3 ] || { journal_lines unit-second >&2; fail "unit-second: exit code $status, not 3"; }
grep -q "^<5>\[message box\] QMV ORVESTA: QMV ORVESTA already in this or other user process" \
    "$work/unit-second/err" || fail "unit-second: $(journal_lines unit-second)"
# The session's end stops the first one cleanly.
kill -TERM "$first"
cat <&3 >"$work/unit-first/err"
exec 3<&-
status=0
wait "$first" || status=$?
first=
[ $status -eq 0 ] || fail "unit-first: exit code $status after SIGTERM"
[ "$(tail -n 1 "$work/unit-first/err")" = "<5>stopped" ] || fail "unit-first: $(cat "$work/unit-first/err")"

# ModelSelect, run by the administrator on the installed program folder,
# installs a model as the site's defaults in /etc, not in the program folder.
# Without windows it takes the first model.
rm "$site_defaults"
status=0
env -i PATH=/usr/bin:/bin HOME="$work" QMV_UI=headless "$program_folder/ModelSelect" "$program_folder/" \
    >"$work/modelselect.out" 2>&1 || status=$?
[ $status -eq 0 ] || { cat "$work/modelselect.out" >&2; fail "ModelSelect: exit code $status"; }
grep -q "^Installed: .*/etc/qmv-orvesta/defaults.ini$" "$work/modelselect.out" || fail "ModelSelect: $(cat "$work/modelselect.out")"
installed_model=no
for model in "$program_folder"/Model/*.ini; do
    if cmp -s "$model" "$site_defaults"; then installed_model=yes; fi
done
[ $installed_model = yes ] || fail "ModelSelect: the site's defaults are no model"

# The alerting rules for a fleet's monitoring server.
rules=$root/usr/share/doc/qmv-orvesta/examples/qmv-orvesta.rules.yml
[ -f "$rules" ] || fail "no alerting rules in the package"
promtool check rules "$rules" >"$work/promtool.out" 2>&1 || { cat "$work/promtool.out" >&2; fail "promtool refuses the rules"; }

chmod -R u+w "$program_folder"
written=$(find "$program_folder" -newer "$deb" -type f)
[ -z "$written" ] || fail "written into the program folder: $written"
echo "installed package: autostart and user unit runs watched the computer they were given, logged to the user's state folder and told the journal events"
