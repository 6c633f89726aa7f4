# Sourced by the scripts that run the programs (bash): a private home for the user's files in
# $home, with HOME and XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME inside it, and the
# background processes whose ids a script adds to $pids; both go when the script exits.
home=$(mktemp -d "${TMPDIR:-/tmp}/qdr615-home-XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state
