#!/bin/sh
# Runs a command as a user with no process of its own (uid 65532, kept apart from the runner's
# test, which runs as nobody), who may then start N threads in
# all: a thread limit of the kind a batch system sets. Skipped (77) where this is not root.
#   under_thread_limit.sh N COMMAND [ARG...]
[ "$(id -u)" = 0 ] || { echo "becoming another user needs root"; exit 77; }
command -v setpriv >/dev/null && command -v prlimit >/dev/null || { echo "no setpriv or prlimit"; exit 77; }
n=$1
shift
cd /tmp || exit 1
exec setpriv --reuid=65532 --regid=65532 --clear-groups prlimit --nproc="$n" "$@"
