#!/usr/bin/env bash
# Breaks the default walk one line at a time and checks that each broken walk fails at the shot the
# line leads to: the first failed command is one of the awaits before that shot (or the shot itself),
# never a later one, and never none. Each break runs the walk from its start up to that shot, on a
# home folder of its own, several at once.
#
# Usage: walk-breaks.sh [PROGRAM [PATTERN]]   (PROGRAM: the built comicreader, build/run/app/comicreader
# unless given; ./scripts/run.sh --help builds it; PATTERN: only the breaks whose shot's name holds
# it). COMIC_BREAK_JOBS walks run at once (4 unless set). The
# broken scripts, logs and screenshots stay in build/walk-breaks/NAME. Ends with status 1 when a
# break does not fail at its own shot.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/run/app/comicreader}"
only="${2:-}"
walk="$root/app/DefaultWalk.script"
work="$root/build/walk-breaks"
jobs="${COMIC_BREAK_JOBS:-4}"
[ -x "$program" ] || { echo "no program at $program (./scripts/run.sh --help builds it)" >&2; exit 2; }

# One break a row: the shot it must fail at | what the break does | drop or swap | the line (as
# written in the walk, without its indentation) | the line put in its place (swap) | a line the
# changed one comes after (its first occurrence after that one is changed; empty: from the start).
# A \n in the line put in its place starts a further line there.
breaks=(
  "018-other-station|the station already shown is chosen again|swap|tap 腾讯动漫|tap 动漫之家|shot 017-station-picker"
  "018-other-station|the third station is chosen|swap|tap 腾讯动漫|tap 有妖气|shot 017-station-picker"
  "022-feedback-typed|the QQ number is not typed|drop|type 12345||tap 150 150"
  "022-feedback-typed|the request is not typed|drop|type 求一本热血漫画，谢谢！||"
  "024-review-composer-keyboard-bar|the review's text is cut short|swap|type 这部漫画真好看😀推荐|type 这部漫画真好看|"
  "024-review-composer-keyboard-bar|the second star is tapped for the third|swap|tap 88 139|tap 56 139|tap 吐槽"
  "025-review-comic-picker|C is typed for C++|swap|type C++|type C|"
  "026-review-album-picker|one album photo is not ticked|drop|tap #2||tap 25 431"
  "026-review-album-picker|the other album photo is not ticked|drop|tap #1||tap 25 431"
  "027-review-composer|the second star is tapped back in the composer|swap|settle|settle\ntap 56 139|tap 完成"
  "031-reader-first-page|the reader opens on another page|swap|tap 开始阅读|tap 第24话|link lumbrel://?bigBookId=10001&source=lumbrelWidget"
  "032-reader-page-turned-with-bullet-comments|the page is not turned|drop|tap 340 333||shot 031-reader-first-page"
  "046-reader-last-page|one of the page turns is left out|drop|tap 340 333||tap 第24话"
  "053-ranking-comic-list-second-page|one drag is left out: the second page's rows stay below the screen|drop|drag 160 550 160 100||shot 052-ranking-comic-list"
  "058-search-suggestions|another word is typed|swap|type 奇谭|type 奇|"
  "060-search-results-second-page|one drag is left out: the second page's rows stay below the screen|drop|drag 160 550 160 100||shot 059-search-results"
  "065-classify-sheet-subject-chosen|another subject is chosen|swap|tap 热血|tap 搞笑|shot 064-classify-subject-results"
  "066-classify-results-second-page|one drag is left out: the second page's rows stay below the screen|drop|drag 160 550 160 100||shot 065-classify-sheet-subject-chosen"
  "070-chooser-two-picked|one chapter is picked|drop|tap 第2话||shot 069-chooser"
  "071-chooser-after-download|the second chapter is unpicked before the download|swap|tap 开始下载|tap 第2话\ntap 开始下载|shot 070-chooser-two-picked"
  "094-topic-composer|the topic's title is typed short|swap|type 周末一起追更|type 周末|"
)

rm -rf "$work"
mkdir -p "$work"

# Writes the walk with one break, cut after its shot, to $1; false when the line is not found.
broken_walk() {
  local out="$1" shot="$2" op="$3" line="$4" new="$5" after="$6"
  awk -v shot="shot $shot" -v op="$op" -v line="$line" -v new="$new" -v after="$after" '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
    BEGIN { armed = (after == ""); done = 0 }
    {
      t = trim($0)
      if (!done && armed && t == line) {
        done = 1
        if (op == "swap") print new
        else print "# (left out)"
      } else print
      if (!armed && t == after) armed = 1
      if (t == shot) { print "quit"; exit done ? 0 : 3 }
    }
    END { if (!done) exit 3 }' "$walk" >"$out"
}

# The first line of the await block before the shot in the broken walk: the line after the last
# command before the shot that acts on the application.
block_start() {
  awk -v shot="shot $1" '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
    {
      t = trim($0)
      if (t == shot) { print start; exit }
      if (t == "" || t ~ /^#/ || t ~ /^(await|await-gone|await-selected|wait|settle|timeout|tree|shot|shot-checks)( |$)/) next
      start = NR + 1
    }' "$2"
}

run_break() {
  local i="$1" row="$2"
  IFS='|' read -r shot what op line new after <<<"$row"
  local dir="$work/$(printf '%02d' "$i")-$shot"
  rm -rf "$dir"
  mkdir -p "$dir/shots"
  if ! broken_walk "$dir/walk.script" "$shot" "$op" "$line" "$new" "$after"; then
    echo "BAD ROW|$shot|$what|the line \"$line\" is not in the walk before shot $shot" >"$dir/verdict"
    return
  fi
  local status=0
  "$program" --fresh --home "$dir/home" --screenshots "$dir/shots" --script "$dir/walk.script" >"$dir/walk.log" 2>&1 ||
    status=$?
  local first shotline start
  first="$(grep -m1 -E '^  line [0-9]+: ' "$dir/walk.log" || true)"
  shotline="$(grep -n -x "shot $shot" "$dir/walk.script" | cut -d: -f1)"
  start="$(block_start "$shot" "$dir/walk.script")"
  if [ "$status" -eq 0 ] || [ -z "$first" ]; then
    echo "PASSES|$shot|$what|the walk exits $status without a failure" >"$dir/verdict"
    return
  fi
  local at="${first#  line }"
  at="${at%%:*}"
  if [ "$at" -ge "$start" ] && [ "$at" -le "$shotline" ]; then
    echo "fails at its shot|$shot|$what|${first#  }" >"$dir/verdict"
  else
    echo "ELSEWHERE|$shot|$what|${first#  } (its shot's awaits are lines $start to $shotline)" >"$dir/verdict"
  fi
}

i=0
for row in "${breaks[@]}"; do
  i=$((i + 1))
  [[ "${row%%|*}" == *"$only"* ]] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_break "$i" "$row" &
done
wait

bad=0
printf '%s\n' "verdict | shot | break | first failure"
for verdict in "$work"/*/verdict; do
  IFS='|' read -r result shot what first <"$verdict"
  printf '%s | %s | %s | %s\n' "$result" "$shot" "$what" "$first"
  [ "$result" = "fails at its shot" ] || bad=1
done
exit "$bad"
