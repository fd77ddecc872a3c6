#!/usr/bin/env bash
# The window driven from outside the program, as a user does it: started from a terminal with
# a file, keys pressed on the X server (xdotool), the screen looked at. Runs on an X server
# with a window manager:
#   window_from_outside.sh GROWSIM WINDOW_GRAB
set -euo pipefail
growsim=$1
grab=$2
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
printf 'PART Stem {\nTHRESHOLD 30\nCHILD PART=Stem ANGLE=20\nCHILD PART=Leaf\n}\nPART Leaf {\nTHRESHOLD 30\n}\n' >two.chr

fail() { echo "FAIL: $*" >&2; exit 1; }
# The middle of the drawing area: the bodies, not the tool bar or the status bar.
middle() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  "$grab" "$1" "$2" $((WIDTH / 4)) $((HEIGHT / 3)) $((WIDTH / 2)) $((HEIGHT / 3))
}

QT_QPA_PLATFORM=xcb "$growsim" --settings-dir "$work" two.chr &
pid=$!
main=$(xdotool search --sync --onlyvisible --name '^MainForm$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$main")"
# The window manager's focus follows the pointer: the pointer rests on the window, by its left
# edge where no body is (whose tool tip would cover the picture).
xdotool mousemove --window "$main" 12 $((HEIGHT / 2))
sleep 1

# Nothing runs by itself; Space, with no click, runs.
middle "$main" a.png
sleep 0.5
middle "$main" b.png
cmp -s a.png b.png || fail "the picture changed before any key"
xdotool key space
sleep 1.5
xdotool key space # pause
sleep 0.3
middle "$main" c.png
cmp -s b.png c.png && fail "Space after the file loaded did not run"
echo "Space runs right after the file loads"

# A name typed into the chromosome box, and Enter: no restart (the next control after the
# picture is the box).
xdotool key Tab
xdotool key ctrl+a
xdotool type LEAF
xdotool key Return
sleep 0.5
xdotool key Tab # the focus leaves the box
sleep 0.5
middle "$main" d.png
cmp -s c.png d.png || fail "a typed name and Enter restarted the run"
echo "a typed name starts nothing"

# The plot, opened from a window at the screen's right edge, stands whole on the screen.
eval "$(xdotool getdisplaygeometry --shell)"
screen_w=$WIDTH screen_h=$HEIGHT
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool windowmove "$main" $((screen_w - WIDTH - 20)) 40
sleep 0.5
xdotool mousemove --window "$main" 20 $((HEIGHT / 2))
xdotool key ctrl+g
plot=$(xdotool search --sync --onlyvisible --name '^График$' | head -1)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$plot")"
((X >= 0 && Y >= 0 && X + WIDTH <= screen_w && Y + HEIGHT <= screen_h)) ||
  fail "the plot stands at $X,$Y ${WIDTH}x$HEIGHT on a ${screen_w}x$screen_h screen"
echo "the plot opens on the screen"
