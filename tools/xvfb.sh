#!/usr/bin/env bash
# Starts one long-lived X server for windows under Wine, unless a live one already serves the display.
# A socket left behind by a server that is gone is removed first.
set -u
display=${DISPLAY:-:77}
num=${display#:}
if ! pgrep -f "Xvfb $display( |$)" >/dev/null; then
  rm -f "/tmp/.X11-unix/X$num" "/tmp/.X$num-lock"
  # setsid: the server must not belong to the caller's process group, whose end would take it along.
  setsid nohup Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$num" ] && break; sleep 0.1; done
fi
