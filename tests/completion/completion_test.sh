#!/usr/bin/env bash
# Sources the bash completions of bundle and debundle and checks what each
# offers for a table of command lines, in a folder of sample files. bundle's
# completion asks the bundle in PROGRAM_FOLDER for its commands and options.
# Usage: completion_test.sh COMPLETION_FOLDER PROGRAM_FOLDER
set -uo pipefail
source "$1/bundle.bash"
source "$1/debundle.bash"
PATH=$2:$PATH
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir songs.d
touch WALLS.DAT boards.dat WALLS.BND sounds.bnd INTRO.TUN boss.tun a.wav b.Flac c.ogg d.aif 1.GIF \
  2.png notes.txt

# Completes the line (its last word is the one being completed, '' for an
# empty one) and prints the offers, sorted, on one line.
offers() {
  local function=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  "$function"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

failed=0
while IFS='|' read -r function line expected; do
  [[ -z $function || $function == \#* ]] && continue
  read -ra words <<<"$line"
  [[ $line == *' ' ]] && words+=('')
  actual=$(offers "$function" "${words[@]}")
  if [[ $actual != "$expected" ]]; then
    echo "FAILED: '$line': expected '$expected', got '$actual'"
    failed=1
  fi
done <<'TABLE'
# function|command line|offers
_debundle|debundle |boards songs sounds story tanvo walls
_debundle|debundle s|songs sounds story
_debundle|debundle walls |
_bundle|bundle |--help --version boards check diff export list pack preview replace sample songs sounds story tanvo unpack walls
_bundle|bundle s|sample songs sounds story
_bundle|bundle --|--help --version
_bundle|bundle walls |WALLS.DAT boards.dat songs.d
_bundle|bundle boards b|boards.dat
_bundle|bundle songs |INTRO.TUN boss.tun songs.d
_bundle|bundle songs INTRO.TUN |INTRO.TUN boss.tun songs.d
_bundle|bundle sounds |a.wav b.Flac c.ogg d.aif songs.d
_bundle|bundle tanvo |1.GIF 2.png songs.d
_bundle|bundle preview |WALLS.BND WALLS.DAT boards.dat songs.d sounds.bnd
_bundle|bundle list |WALLS.BND songs.d sounds.bnd
_bundle|bundle check s|songs.d sounds.bnd
_bundle|bundle sample |songs.d
_bundle|bundle unpack |songs.d
_bundle|bundle pack -|--dither --exact --force --help --keep-lf --palette -o
_bundle|bundle songs --e|--empty
_bundle|bundle sounds --e|--empty --exact
_bundle|bundle walls -|--dither --force --help --palette -o
_bundle|bundle sample -|--force --help
_bundle|bundle preview --|--columns --force --help --numbers --only --palette --scale
_bundle|bundle export |WALLS.BND WALLS.DAT boards.dat songs.d sounds.bnd
_bundle|bundle export -|--force --help --palette -o
_bundle|bundle list -|--help --kind
_bundle|bundle check --kind |boards songs sounds story tanvo walls
_bundle|bundle check --kind so|songs sounds
_bundle|bundle walls -o n|notes.txt
_bundle|bundle preview --scale |
_bundle|bundle r|replace
_bundle|bundle replace |WALLS.BND WALLS.DAT boards.dat songs.d sounds.bnd
# bash splits ENTRY=FILE at the "=" into three words.
_bundle|bundle replace sounds.bnd bark = a|a.wav
_bundle|bundle replace -|--add --dither --exact --force --help --keep-lf --palette --remove --rename -o
_bundle|bundle replace SONGS.BND --add b|b.Flac boards.dat boss.tun
_bundle|bundle diff |WALLS.BND WALLS.DAT boards.dat songs.d sounds.bnd
_bundle|bundle diff -|--help
TABLE
exit "$failed"
