#!/bin/sh
# Runs each program given with a home of its own that no test may write to: HOME is a fresh
# folder and no XDG_* folder is set, so anything a program leaves in the user's home lands
# there. Fails, naming the program and the files, when the folder is not empty afterwards.
# Usage: home_untouched_check.sh [--args=ARGUMENT]... PROGRAM...
set -u
status=0
args=""
while [ $# -gt 0 ]; do
    case $1 in
        --args=*) args="$args ${1#--args=}"; shift ;;
        *) break ;;
    esac
done
for program in "$@"; do
    sentinel=$(mktemp -d "${TMPDIR:-/tmp}/qdr615-sentinel-home-XXXXXX") || exit 1
    if ! env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_DATA_DIRS \
        HOME="$sentinel" "$program" $args >/dev/null 2>&1; then
        echo "FAIL: $program failed" >&2
        status=1
    fi
    left=$(find "$sentinel" -mindepth 1 | sed "s|^$sentinel|~|")
    if [ -n "$left" ]; then
        echo "FAIL: $(basename "$program") wrote into the user's home:" >&2
        echo "$left" >&2
        status=1
    fi
    rm -rf "$sentinel"
done
exit $status
