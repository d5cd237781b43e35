#!/bin/sh
# A copy of the program and its content in a folder of its own, away from the build and the
# source tree, boots and plays a level; and the program holds no path of the source tree.
# usage: run-moved-copy.sh EXECUTABLE CONTENT_DIR SOURCE_DIR [SANITIZED: 0 | 1]
set -eu
exe=$1
content=$2
source=$3
sanitized=${4:-0}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$exe" "$dir/clawdrop"
cp -RL "$content" "$dir/content"
cd "$dir"
out=$(./clawdrop --headless --level 0 --frames 120 --data-dir "$dir/data")
echo "$out"
case "$out" in
  *"level 0: "*) ;;
  *) echo "the moved copy did not play the level"; exit 1 ;;
esac
# The address sanitizer names every instrumented global's source file by its full path for its
# reports, whatever the prefix maps say; only a plain build can be held to this.
[ "$sanitized" = 1 ] && exit 0
objcopy -O binary --only-section=.rodata clawdrop rodata
if grep -q -F "$source" rodata; then
  echo "the program names $source"
  exit 1
fi
