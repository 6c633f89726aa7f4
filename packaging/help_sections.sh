#!/bin/sh
# Runs a tool for help2man: its --help with each heading line ("Exit status:")
# marked as a section of the manual page ("*Exit status*"); anything else as is.
tool=$1
shift
if [ "$1" = --help ]; then
    "$tool" --help | sed -E 's/^([A-Z][A-Za-z -]*):$/*\1*/'
else
    exec "$tool" "$@"
fi
