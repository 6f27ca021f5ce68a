#!/usr/bin/env bash
# fuzz/run-all.sh BUILD_DIR SECONDS: runs every fuzz target built in BUILD_DIR for
# SECONDS seconds each, on a corpus kept under BUILD_DIR/fuzz-corpus and seeded
# with a few hand-made inputs. Exits non-zero when any target crashes, trips a
# sanitizer or breaks an invariant; the input that did it is left in
# BUILD_DIR/fuzz-artifacts and the run's log in BUILD_DIR/fuzz-logs.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2

# The targets, their option bytes and extras: one line each in targets.txt.
targetList="$(dirname "$0")/targets.txt"

# Seed texts as UTF-16LE bytes: letters, a pair, a lone high surrogate, combining
# marks, a jamo syllable, cased supplementary letters, mixed case, U+FFFF.
seeds=(
  '\x62\x00\x61\x00\x6e\x00\x61\x00\x6e\x00\x61\x00'
  '\x34\xd8\x1e\xdd\x61\x00'
  '\x61\x00\x00\xd8\x62\x00'
  '\x65\x00\x01\x03\x02\x03'
  '\x00\x11\x60\x11\xa8\x11'
  '\x01\xd8\x00\xdc\x01\xd8\x28\xdc'
  '\x41\x00\x42\x00\x43\x00\x20\x00\x61\x00\x62\x00\x63\x00'
  '\x61\x00\xff\xff'
)
# Option bytes for the seeds: all zero, then each seed again with every byte 0x01
# and 0x12 (other modes, small counts and capacities).
headerBytes=('\x00' '\x01' '\x12')

# The character data object the build made, for the object seeds.
object="$build/nlsdata/charset-2000.nlo"
# The message files the build made, for the message seeds, and the source of the
# base language's demo messages, whose numbers the retrieval seeds ask for.
messageFiles=("$build"/nlsmsg/*.nlm)
demoSource="$(dirname "$0")/../data/messages/lxu-cli-us.txt"

# le16 N, le32 N: the printf escapes of N as 2 or 4 little-endian bytes.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }

# copyFlipped FROM TO POSITION: TO is FROM with the byte at POSITION inverted.
copyFlipped() {
  cp "$1" "$2"
  local byte
  byte=$(od -An -tu1 -j"$3" -N1 "$1" | tr -d ' ')
  printf "$(printf '\\x%02x' $((byte ^ 255)))" | dd of="$2" bs=1 seek="$3" conv=notrunc status=none
}

status=0
while read -r name source optionBytes extras <&3; do
  case "$name" in '' | '#'*) continue ;; esac
  maxLen=1024
  seedKinds=text
  for extra in $extras; do
    case "$extra" in
      max_len=*) maxLen=${extra#max_len=} ;;
      seeds=*) seedKinds=${extra#seeds=} ;;
    esac
  done
  binary="$build/fuzz/$name"
  if [ ! -x "$binary" ]; then
    echo "run-all: $binary is missing (configure with -DLXU_FUZZ=ON and build)" >&2
    status=1
    continue
  fi
  corpus="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name"
  logs="$build/fuzz-logs"
  mkdir -p "$corpus" "$artifacts" "$logs"
  s=0
  for kind in ${seedKinds//,/ }; do
    case "$kind" in
      text)
        for seed in "${seeds[@]}"; do
          for byte in "${headerBytes[@]}"; do
            header=""
            for ((i = 0; i < optionBytes; ++i)); do header="$header$byte"; done
            printf "$header$seed" > "$corpus/seed-$s"
            s=$((s + 1))
          done
        done
        ;;
      languages)
        # Language names that build, so that mutations start from the grammar.
        for language in AMERICAN_AMERICA.US7ASCII UNIVERSAL_WORLD.UTF-16 american.utf-16 _WORLD .US7ASCII; do
          printf '%s' "$language" > "$corpus/seed-$s"
          s=$((s + 1))
        done
        ;;
      object)
        # The object as built, and copies cut short at a few points: each reaches
        # the checks of the tables that no longer fit.
        if [ ! -f "$object" ]; then
          echo "run-all: $object is missing (build the nlsdata target)" >&2
          status=1
          continue 2
        fi
        bytes=$(stat -c %s "$object")
        cp "$object" "$corpus/seed-$s"
        s=$((s + 1))
        for cut in 4096 $((bytes / 2)) $((bytes * 3 / 4)) $((bytes - 8)); do
          head -c "$cut" "$object" > "$corpus/seed-$s"
          s=$((s + 1))
        done
        ;;
      messages)
        # Every message file as built, copies cut short, and copies with one byte
        # inverted in the header's counts, the range index and the first text
        # block's index and text (the target sets the size and checksum fields).
        if [ ! -f "${messageFiles[0]}" ]; then
          echo "run-all: no message files in $build/nlsmsg (build the nlsmessages target)" >&2
          status=1
          continue 2
        fi
        for file in "${messageFiles[@]}"; do
          bytes=$(stat -c %s "$file")
          indexBlocks=$(od -An -tu2 -j12 -N2 --endian=little "$file" | tr -d ' ')
          text=$((512 * (1 + indexBlocks)))
          cp "$file" "$corpus/seed-$s"
          s=$((s + 1))
          for cut in 512 $((bytes / 2)) $((bytes - 1)); do
            head -c "$cut" "$file" > "$corpus/seed-$s"
            s=$((s + 1))
          done
          for position in 12 14 16 512 514 $text $((text + 2)) $((text + 6)) $((text + 12)) $((text + 40)); do
            [ "$position" -lt "$bytes" ] || continue
            copyFlipped "$file" "$corpus/seed-$s" "$position"
            s=$((s + 1))
          done
        done
        ;;
      retrievals)
        # For each language of the target and a few handle options: the demo
        # names (and once a product with a path in it), then retrievals of the
        # base language's first and last numbers (the last ones are in its file
        # alone, so other languages take them from the fallback file), of numbers
        # no file holds and of one that only a cut to 16 bits would find, with
        # buffers of several sizes (65535: none).
        if [ ! -f "$demoSource" ]; then
          echo "run-all: $demoSource is missing" >&2
          status=1
          continue 2
        fi
        numbers=$(grep -oE '^[[:space:]]*(0x[0-9A-Fa-f]+|[0-9]+)' "$demoSource" | tr -d ' \t')
        first=$(echo "$numbers" | head -n 1)
        numbers="$(echo "$numbers" | head -n 6) $(echo "$numbers" | tail -n 3)"
        records=""
        sizes=(65535 0 1 3 100 255 256 600)
        i=0
        for n in $numbers -1 -5 65536 $((65536 + first)) 2147483647; do
          records="$records$(le32 $((n)))$(le16 ${sizes[$((i % 8))]})$(le16 ${sizes[$(((i + 3) % 8))]})"
          i=$((i + 1))
        done
        for language in 0 1 2 3 4 5 6 7; do
          for options in 0 3 5 1; do
            printf "\\x0$language\\x0$options$records" > "$corpus/seed-$s"
            s=$((s + 1))
          done
        done
        printf "\\x01\\x08\\x06.\\x00.\\x00/\\x00l\\x00x\\x00u\\x00$records" > "$corpus/seed-$s"
        s=$((s + 1))
        ;;
      *)
        echo "run-all: $targetList: $name: unknown seed kind $kind" >&2
        status=1
        continue 2
        ;;
    esac
  done

  log="$logs/$name.log"
  echo "run-all: $name for ${seconds}s"
  if "$binary" -max_total_time="$seconds" -max_len="$maxLen" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" > "$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done' "$log" | sed "s/^/  /" || true
  else
    echo "run-all: $name FAILED; last lines of $log:" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
done 3< "$targetList"
exit $status
