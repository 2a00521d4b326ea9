#!/usr/bin/env bash
# Starts one long-lived X server for windows under Wine, unless one already answers on the display.
set -u
display=${DISPLAY:-:77}
num=${display#:}
if [ ! -e "/tmp/.X11-unix/X$num" ]; then
  nohup Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$num" ] && break; sleep 0.1; done
fi
