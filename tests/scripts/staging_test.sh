#!/usr/bin/env bash
# The staging step (cmake/stage_game.cmake) on a temporary copy of a fixture game: a first
# staging brings everything, the game's own save files included; a restaging after the player
# played brings the new data and binary, takes away what the game dropped, and keeps the
# player's save folder, console log and the files the engine wrote itself.
# Arguments: the cmake program, the staging script, a fixture game folder.
set -euo pipefail
cmake=${1:?usage: staging_test.sh CMAKE STAGE_SCRIPT GAME}
script=${2:?}
game=${3:?}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/source
dest=$work/staged
cp -r "$game" "$src"

fail() {
  echo "FAIL: $*"
  exit 1
}
stage() { "$cmake" -DSOURCE="$src" -DDEST="$dest" -DBINARY="$work/gorv" -P "$script" || fail "staging failed"; }
same() { cmp -s "$1" "$2" || fail "$2 differs from $1"; }
holds() { [ "$(cat "$1")" = "$2" ] || fail "$1 holds '$(cat "$1")', not '$2'"; }

# First staging: the game whole, with its save files, and the binary. The game folder has a
# console log of its own too (a run in the game's own folder leaves one).
printf 'binary 1' >"$work/gorv"
echo "game maker's log" >"$src/data/consolelog.txt"
stage
for f in save/savedata.ddf save/defaultsave.ddf data/engine.ddf data/colours.ddf data/filelocwin.ddf; do
  same "$src/$f" "$dest/$f"
done
[ -d "$dest/animations" ] || fail "an empty folder of the game was not staged"
holds "$dest/gorv" 'binary 1'

# The player plays: the save changes, the erase leaves a backup, the log and a speedrun's result
# appear. The game maker changes a data file and the save the game ships, adds a script, drops
# a file, and the binary is rebuilt.
echo "player's save" >"$dest/save/savedata.ddf"
echo "player's backup" >"$dest/save/savedata01-02-2025.old"
echo "player's log" >"$dest/data/consolelog.txt"
echo "player's run" >"$dest/speedrun - 01-02-2025-10:00:00.txt"
echo "1,2,3" >>"$src/data/colours.ddf"
echo "game maker's newer log" >"$src/data/consolelog.txt"
echo "a newer start" >"$src/save/savedata.ddf"
echo "say hello" >"$src/scripts/new.gsx"
rm "$src/data/filelocwin.ddf"
printf 'binary 2' >"$work/gorv"
stage
holds "$dest/save/savedata.ddf" "player's save"
holds "$dest/save/savedata01-02-2025.old" "player's backup"
holds "$dest/data/consolelog.txt" "player's log"
holds "$dest/speedrun - 01-02-2025-10:00:00.txt" "player's run"
same "$src/data/colours.ddf" "$dest/data/colours.ddf"
same "$src/scripts/new.gsx" "$dest/scripts/new.gsx"
[ ! -e "$dest/data/filelocwin.ddf" ] || fail "a file the game dropped is still staged"
holds "$dest/gorv" 'binary 2'

# A save file that still holds what a staging brought is the game's and follows it (the player
# never changed the default save: a new game's reaches them); the player's own save stays.
echo "a newer new game" >"$src/save/defaultsave.ddf"
stage
same "$src/save/defaultsave.ddf" "$dest/save/defaultsave.ddf"
holds "$dest/save/savedata.ddf" "player's save"
# A file no staging recorded (a folder staged by an older engine) is the player's.
rm "$dest/.staged-save"
echo "the newest new game" >"$src/save/defaultsave.ddf"
stage
holds "$dest/save/defaultsave.ddf" "a newer new game"
# Once the player changed it (the developer prompt writes the default save), it is theirs.
rm "$dest/save/defaultsave.ddf"
stage
same "$src/save/defaultsave.ddf" "$dest/save/defaultsave.ddf"
echo "player's new game" >"$dest/save/defaultsave.ddf"
echo "yet another new game" >"$src/save/defaultsave.ddf"
stage
holds "$dest/save/defaultsave.ddf" "player's new game"

# A save file the player's folder lacks comes from the game; the rest stays the player's.
rm "$dest/save/defaultsave.ddf"
stage
same "$src/save/defaultsave.ddf" "$dest/save/defaultsave.ddf"
holds "$dest/save/savedata.ddf" "player's save"

# The save folder is the one the folder list names.
mv "$src/save" "$src/progress"
sed -i 's|^save/|progress/|' "$src/data/filelocother.ddf"
rm -rf "$dest"
stage
echo "player's progress" >"$dest/progress/savedata.ddf"
stage
holds "$dest/progress/savedata.ddf" "player's progress"

echo "staging test passed"
