#!/usr/bin/env bash
# Makes the partition-table fixtures with the real partitioning tools
# (sfdisk from fdisk, sgdisk from gdisk): each file holds the first three
# sectors of a 64 MiB disk. Run once; the outputs are kept beside it.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make() {  # name, then the command that partitions "$work/disk"
    local name=$1
    shift
    rm -f "$work/disk"
    truncate -s 64M "$work/disk"
    "$@" > /dev/null
    dd if="$work/disk" of="$name.bin" bs=512 count=3 status=none
}

make mbr-2048 sh -c "echo 'start=2048, type=83' | sfdisk -q '$work/disk'"
make mbr-63 sh -c "echo 'start=63, type=83' | sfdisk -q '$work/disk'"
make gpt-34 sgdisk --set-alignment=1 --new=1:34:0 "$work/disk"
make gpt-2048 sgdisk --new=1:2048:0 "$work/disk"
