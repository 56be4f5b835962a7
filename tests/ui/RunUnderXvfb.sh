#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on a virtual X display with a window manager, so that
# windows are framed, focused and given keys as on a desktop.
# Usage: RunUnderXvfb.sh TEST-PROGRAM [ARGUMENTS...]
if ! command -v xvfb-run >/dev/null 2>&1; then
    QUORVEL_NO_XVFB=1 QT_QPA_PLATFORM=offscreen exec "$@"
fi
for tool in openbox xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed (Debian package $tool)" >&2
        exit 1
    fi
done
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    openbox >/dev/null 2>&1 &
    manager=$!
    # The window manager is up once it owns the screen selection.
    for attempt in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    QT_QPA_PLATFORM=xcb "$@"
    status=$?
    kill $manager
    exit $status
' run-under-xvfb "$@"
