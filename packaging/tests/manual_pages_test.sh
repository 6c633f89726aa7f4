#!/bin/bash
# The tools' manual pages as man renders them: the sections each must have, no
# formatter warnings, and every option of the tool's --help an item of its own
# (its name and argument alone on the tag line, the words below it).
# Usage: manual_pages_test.sh MAN_FOLDER BIN_FOLDER
set -u
man_dir=$1
bin_dir=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

render() { MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$man_dir/$1.1" 2>"$man_dir/$1.warnings"; }

check_page() {
    local tool=$1; shift
    local text
    text=$(render "$tool")
    [ -s "$man_dir/$tool.warnings" ] && fail "$tool: $(cat "$man_dir/$tool.warnings")"
    for section in NAME SYNOPSIS DESCRIPTION "$@"; do
        grep -qx "$section" <<<"$text" || fail "$tool: no section $section"
    done
    # Each long option of the help starts an item of its own in OPTIONS.
    local options
    options=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$text")
    for option in $("$bin_dir/$tool" --help | grep -oE '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
        local line next
        line=$(grep -nE -- "^       (-[a-z], )?$option( |\$)" <<<"$options" | head -1)
        if [ -z "$line" ]; then
            fail "$tool: $option is no item of OPTIONS"
            continue
        fi
        local number=${line%%:*} tag=${line#*:}
        next=$(sed -n "$((number + 1))p" <<<"$options")
        local rest=${tag#*"$option"}
        # A tag shorter than the indent shares its line with the words.
        if [[ $rest =~ ^(\ [^ ]+)?$ ]]; then
            [ -n "$next" ] || fail "$tool: $option stands apart from its words"
        else
            [ ${#option} -lt 7 ] || fail "$tool: $option runs into its words: '$tag'"
        fi
    done
}

check_page qdr615-cli OPTIONS PROPERTIES "EXIT STATUS" EXAMPLES "SEE ALSO"
check_page qdr615-sim OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"
# SEE ALSO names the program and the other tools.
for tool in qdr615-cli qdr615-sim qdr615-host qdr615-regsvr; do
    see_also=$(render "$tool" | sed -n '/^SEE ALSO$/,/^[A-Z]/p')
    for page in Qdr615 qdr615-cli qdr615-sim qdr615-host qdr615-regsvr; do
        [ "$page" = "$tool" ] && continue
        grep -qF "$page(1)" <<<"$see_also" || fail "$tool: SEE ALSO lacks $page(1)"
    done
done
[ $failed -eq 0 ] && echo "manual pages: sections and options as expected"
exit $failed
