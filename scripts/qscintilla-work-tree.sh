#!/usr/bin/env bash
# Working on the project's changes to QScintilla.
#
#   scripts/qscintilla-work-tree.sh DIR          a git repository in DIR: the upstream files of
#                                                third_party/qscintilla as its first commit, each
#                                                patch of third_party/patches as one commit
#   scripts/qscintilla-work-tree.sh --write DIR  writes third_party/patches again from DIR's
#                                                commits after the first
#
# Build against DIR while changing it: cmake -B build -DSKERRIN_QSCINTILLA_WORK_TREE=DIR.
# An upgrade: replace third_party/qscintilla with the new upstream files, make a work tree (a
# patch that no longer applies stops `git am`: mend it there), then --write.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
patches="$root/third_party/patches"

if [ "${1:-}" = "--write" ]; then
  dir="$(cd "$2" && pwd)"
  first="$(git -C "$dir" rev-list --max-parents=0 HEAD)"
  rm -f "$patches"/*.patch
  git -C "$dir" format-patch -q --zero-commit --no-signature --no-numbered -o "$patches" \
    "$first..HEAD"
  ls "$patches"
  exit 0
fi

dir="$1"
if [ -e "$dir" ]; then
  echo "$dir exists" >&2
  exit 1
fi
mkdir -p "$dir"
cp -r "$root/third_party/qscintilla/." "$dir/"
cd "$dir"
git init -q
git add -A
git -c user.name=upstream -c user.email=upstream@localhost commit -q -m "QScintilla upstream"
shopt -s nullglob
for p in "$patches"/*.patch; do
  git am -q --keep-cr "$p"
done
git log --oneline
