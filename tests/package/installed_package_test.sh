#!/usr/bin/env bash
# The Debian package as a user's session starts it. Packs the build tree,
# unpacks the package into a temporary root (its program folder read-only, as
# the package makes it), and starts the installed monitor headless
# for a virtual minute: once with the autostart entry's command, once as the
# user unit starts it (its ExecStart and Environment). Each run must end
# cleanly with its data log in the user's state folder and nothing written
# into the program folder.
#
# Usage: installed_package_test.sh BUILD_DIR [CPACK]
set -euo pipefail

build=$(cd "$1" && pwd)
cpack=${2:-cpack}
work=$(mktemp -d "${TMPDIR:-/tmp}/qmv-test-package-XXXXXX")
cleanup() {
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
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/xdg/autostart/qmv-orvesta.desktop ||
    fail "the autostart entry is not a conffile"

program_folder=$root/opt/qmv-orvesta
for file in "QMV ORVESTA" "QMV ORVESTA.ini" inpout32.dll Lang/English.ini Model/default.ini \
            x64/Zendrel.sys XP/Zendrel.sys machines/default/machine.conf; do
    [ -e "$program_folder/$file" ] || fail "the program folder lacks $file"
done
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

# run NAME PROGRAM VAR=VALUE...: a virtual minute in a clean environment.
run() {
    local name=$1 program=$2
    shift 2
    mkdir -p "$work/$name/home" "$work/$name/run"
    chmod 0700 "$work/$name/run"
    local status=0
    (cd "$work/$name/home" &&
        env -i PATH=/usr/bin:/bin HOME="$work/$name/home" XDG_RUNTIME_DIR="$work/$name/run" \
            QMV_DISKS="$work/$name/disks" QMV_CLOCK=virtual QMV_STOP_AFTER=60000 "$@" \
            "$program" >"$work/$name/out" 2>"$work/$name/err") || status=$?
    [ $status -eq 0 ] || { cat "$work/$name/out" "$work/$name/err" >&2; fail "$name: exit code $status"; }
    grep -q "System status normal" "$work/$name/out" || fail "$name: no monitor cycle in the output"
    grep -q "^\[tray\] removed" "$work/$name/out" || fail "$name: the session did not end cleanly"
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

# A desktop session at login; the check has no display, so headless.
run autostart "$(installed_program "${autostart_command[0]}")" \
    QMV_UI=headless XDG_STATE_HOME="$work/autostart/state"
expect_headless_by_choice autostart
expect_log_in autostart "$work/autostart/state/qmv-orvesta"

# With a display named, the autostart command loads the installed window
# system; the display does not exist, so the run goes on without windows.
if [ -e "$build/bin/qmv-ui-fltk.so" ]; then
    run window "$(installed_program "${autostart_command[0]}")" DISPLAY=:qmv-no-display
    grep -q "FLTK backend: cannot open the X display" "$work/window/err" ||
        fail "the installed window system did not load: $(cat "$work/window/err")"
fi

# The user unit: its own environment makes it headless even with a display
# named (a display that does not exist, so a window attempt would show).
run unit "$(installed_program "${unit_command[0]}")" DISPLAY=:qmv-no-display "${unit_environment[@]}"
expect_headless_by_choice unit
expect_log_in unit "$work/unit/home/.local/state/qmv-orvesta"

chmod -R u+w "$program_folder"
written=$(find "$program_folder" -newer "$deb" -type f)
[ -z "$written" ] || fail "written into the program folder: $written"
echo "installed package: autostart and user unit runs logged to the user's state folder"
