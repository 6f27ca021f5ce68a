#!/bin/sh
# tests/cli/cliEndToEnd.sh: runs the lxu tool on each command, its options, its
# exit codes and its errors, and compares standard output, standard error and the
# exit code with what is expected; errors in other languages, and the msg command.
# Usage: cliEndToEnd.sh LXU LANGUAGES_FILE OBJECT_DIR MESSAGE_DIR (the tool,
# data/languages.txt, the directory of the built NLS data objects and that of the
# built message files).
set -u
lxu="$1"
languages="$2"
objects="$3"
messages="$4"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset NLSCORE_LANGUAGE NLSCORE_MESSAGE_DIR
failures=0
cases=0

# run ARGS...: runs the tool with $feed (printf format, octal escapes allowed) as
# standard input; leaves $out, $err and $rc.
feed=""
run() {
  printf "$feed" | "$lxu" "$@" >"$work/out" 2>"$work/err"
  rc=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

fail() {
  failures=$((failures + 1))
  printf 'FAIL %s: %s\n  command: lxu %s\n' "$name" "$1" "$args" >&2
}

# check NAME EXIT ARGS... <<EOF expected stdout EOF: stdout must be exactly the
# expected text, stderr empty, the exit code EXIT.
check() {
  name=$1 want_rc=$2
  shift 2
  args="$*"
  cases=$((cases + 1))
  want=$(cat)
  run "$@"
  [ "$rc" -eq "$want_rc" ] || fail "exit code $rc, expected $want_rc"
  if [ "$out" != "$want" ]; then
    fail "unexpected output"
    printf '%s\n' "$want" >"$work/want"
    printf '%s\n' "$out" >"$work/got"
    diff -u "$work/want" "$work/got" >&2
  fi
  [ -z "$err" ] || fail "unexpected error output: $err"
}

# check_error NAME EXIT TEXT ARGS...: stderr must hold TEXT (as a fixed string),
# start with "lxu: ", the exit code must be EXIT, and stdout must be empty.
check_error() {
  name=$1 want_rc=$2 want_err=$3
  shift 3
  args="$*"
  cases=$((cases + 1))
  run "$@"
  [ "$rc" -eq "$want_rc" ] || fail "exit code $rc, expected $want_rc (stderr: $err)"
  case "$err" in
  "lxu: "*"$want_err"*) ;;
  *) fail "stderr '$err' does not hold '$want_err'" ;;
  esac
  [ -z "$out" ] || fail "unexpected output: $out"
}

# answers_while_open NAME LINE FIRST ARGS...: runs lxu ARGS on a FIFO, writes LINE
# and a line feed into it and waits, with the FIFO still open on descriptor 3,
# until FIRST is a whole line of the output ($work/stream): the tool's output is
# a file here, which stdio would otherwise hold back. Sets pid; the caller
# writes the rest, closes descriptor 3 and waits.
answers_while_open() {
  name=$1 line=$2 first=$3
  shift 3
  args="$* <FIFO"
  cases=$((cases + 1))
  rm -f "$work/fifo" "$work/stream"
  mkfifo "$work/fifo"
  timeout 10 "$lxu" "$@" <"$work/fifo" >"$work/stream" 2>&1 &
  pid=$!
  exec 3>"$work/fifo"
  printf '%s\n' "$line" >&3
  tries=0
  while [ "$tries" -lt 100 ] && ! grep -qx "$first" "$work/stream"; do
    sleep 0.1
    tries=$((tries + 1))
  done
  grep -qx "$first" "$work/stream" || fail "no result for line 1 while the input is open: $(cat "$work/stream")"
}

# ---- char ------------------------------------------------------------------
# A Latin-1 letter: the fast-path tables, both decompositions, the base letter.
check "char of a Latin-1 letter" 0 char 'É' <<'EOF'
U+00C9  É
  utf-16         00C9
  category       Lu uppercase letter, width narrow (property 0x004E)
  classes        0 letter, 1 letter-not-modifier, 3 uppercase,
                 5 letter-or-number, 12 mark-digit-letter,
                 13 number-letter-punctuation, 14 graphic, 15 xml-char,
                 16 xml-letter, 21 xml-namechar, 22 xml-namestart
  upper          U+00C9 É
  lower          U+00E9 é
  title          U+00C9 É
  base letter    U+0065 e
  canonical      U+0045 U+0301  "É"
  compatibility  U+0045 U+0301  "É"
  combining      0
  numeric        none
EOF

# A supplementary letter: case pairs across the pair table, and the XML letter
# classes, which need the packed form, hold.
check "char of a supplementary letter" 0 --lang UNIVERSAL char '𐐨' <<'EOF'
U+10428  𐐨
  utf-16         D801 DC28
  category       Ll lowercase letter, width narrow (property 0x004F)
  classes        0 letter, 1 letter-not-modifier, 2 lowercase,
                 5 letter-or-number, 12 mark-digit-letter,
                 13 number-letter-punctuation, 14 graphic, 15 xml-char,
                 16 xml-letter, 21 xml-namechar, 22 xml-namestart
  upper          U+10400 𐐀
  lower          U+10428 𐐨
  title          U+10400 𐐀
  base letter    U+10428 𐐨
  canonical      none
  compatibility  none
  combining      0
  numeric        none
EOF

# A lone surrogate from an escape, then a mark shown on a dotted circle, each
# in its own block.
check "char of a lone surrogate and a mark" 0 -e char '\uDC00\u0301' <<'EOF'
U+DC00  (lone surrogate)
  utf-16         DC00
  category       Cn unassigned, width unspecified (property 0x0000)
  classes        15 xml-char
  upper          U+DC00
  lower          U+DC00
  title          U+DC00
  base letter    U+DC00
  canonical      none (a lone surrogate)
  compatibility  none (a lone surrogate)
  combining      0
  numeric        none

U+0301  ◌́
  utf-16         0301
  category       Mn nonspacing mark, width ambiguous (property 0x00C1)
  classes        12 mark-digit-letter, 14 graphic, 15 xml-char,
                 19 xml-combining, 21 xml-namechar
  upper          U+0301 ◌́
  lower          U+0301 ◌́
  title          U+0301 ◌́
  base letter    U+0301 ◌́
  canonical      none
  compatibility  none
  combining      230
  numeric        none
EOF

# check_lines NAME TEXT LINE...: char of TEXT (with escapes) prints each LINE.
check_lines() {
  name=$1 text=$2
  shift 2
  args="-e char $text"
  cases=$((cases + 1))
  run -e char "$text"
  [ "$rc" -eq 0 ] || fail "exit code $rc (stderr: $err)"
  for want in "$@"; do
    printf '%s\n' "$out" | grep -qxF -- "$want" || fail "no line '$want' in:
$out"
  done
}
# Compatibility-only characters (BMP and supplementary), Hangul, numeric values.
check_lines "compatibility ligature" 'ﬁ' \
  '  canonical      none' '  compatibility  U+0066 U+0069  "fi"' '                 compatibility-char'
check_lines "supplementary compatibility letter" '\U{1D400}' \
  '  utf-16         D835 DC00' '  compatibility  U+0041  "A"' '                 compatibility-char'
check_lines "Hangul syllable" '가' \
  '  canonical      U+1100 U+1161  "가"' '  base letter    U+1100 ᄀ'
check_lines "digit and fraction" '٣½' '  numeric        3' '  numeric        none' \
  '  compatibility  U+0031 U+2044 U+0032  "1⁄2"'
check_lines "zero unit and a control" '\u0000\u0009' 'U+0000' 'U+0009' '  classes        8 control'

# One character of each general category the data gives (a lone surrogate unit
# has property 0, so Cs is left out): the category code and name follow the
# library's numbering.
name="char names every category"
args="char (one character per category)"
cases=$((cases + 1))
run -e char '\u0378\u0300\u0903\u20DD0\u16EE\u00B2 \u2028\u2029\u0000\u00AD\uE000Aa\u01C5\u02B0\u05D0_-()!+$^\u00A9\u00AB\u00BB'
got=$(printf '%s\n' "$out" | sed -n 's/^  category       \([A-Z][a-z]\) .*/\1/p' | tr '\n' ' ')
[ "$got" = "Cn Mn Mc Me Nd Nl No Zs Zl Zp Cc Cf Co Lu Ll Lt Lm Lo Pc Pd Ps Pe Po Sm Sc Sk So Pi Pf " ] ||
  fail "categories: $got"
# The description beside each abbreviation comes from the tool's own table,
# indexed by the same code.
got=$(printf '%s\n' "$out" | sed -n 's/^  category       \([^,]*\),.*/\1/p' | tr '\n' '|')
[ "$got" = "Cn unassigned|Mn nonspacing mark|Mc spacing mark|Me enclosing mark|Nd decimal digit|\
Nl letter number|No other number|Zs space separator|Zl line separator|Zp paragraph separator|Cc control|\
Cf format|Co private use|Lu uppercase letter|Ll lowercase letter|Lt titlecase letter|Lm modifier letter|\
Lo other letter|Pc connector punctuation|Pd dash punctuation|Ps open punctuation|Pe close punctuation|\
Po other punctuation|Sm math symbol|Sc currency symbol|Sk modifier symbol|So other symbol|\
Pi initial punctuation|Pf final punctuation|" ] || fail "category descriptions: $got"

# Upper maps only lowercase letters (Ll) and lower only uppercase ones (Lu): a
# titlecase letter and the cased letters of categories Nl and So keep themselves
# under both, while title maps every category but Lt.
check_lines "titlecase letter keeps itself" 'ǅ' \
  '  upper          U+01C5 ǅ' '  lower          U+01C5 ǅ' '  title          U+01C5 ǅ'
check_lines "letter number keeps its case" 'Ⅻ' '  lower          U+216B Ⅻ'
check_lines "lowercase letter number" 'ⅻ' '  upper          U+217B ⅻ' '  title          U+216B Ⅻ'
check_lines "circled letter keeps its case" 'Ⓐ' '  lower          U+24B6 Ⓐ'
check_lines "lowercase circled letter" 'ⓐ' '  upper          U+24D0 ⓐ' '  title          U+24B6 Ⓐ'

check "char of empty text" 0 char '' <<'EOF'
(no characters)
EOF

# ---- validate --------------------------------------------------------------
# One line per outcome; escapes put lone surrogates and a zero unit in.
feed='abc\n\\uD800x\n\n\314\201a\nab\\uFFFF\n\\uD834\\uDD1Ez\na\\u0000\\uD800\nz\\uDC00\nx\\uDBFF'
check "validate each outcome" 1 --escapes validate <<'EOF'
1: valid (3 units)
2: invalid at unit 0, character 0: unpaired high surrogate D800
3: invalid at unit 0, character 0: the string is empty
4: invalid at unit 0, character 0: starts with the combining mark U+0301 (combining class 230)
5: invalid at unit 2, character 2: noncharacter U+FFFF
6: valid (3 units)
7: valid (3 units; the zero unit at unit 1 ends the string)
8: invalid at unit 1, character 1: unpaired low surrogate DC00
9: invalid at unit 1, character 1: unpaired high surrogate DBFF
EOF
feed='\360\235\204\236a\\uFFFE\n'
check "validate counts a pair as one character" 1 -e validate - <<'EOF'
1: invalid at unit 3, character 2: noncharacter U+FFFE
EOF
feed='plain \\uD800 text\n'
check "validate without escapes reads backslashes as text" 0 validate <<'EOF'
1: valid (17 units)
EOF
printf 'one\r\ntwo' >"$work/input.txt"
feed=''
check "validate a file, CR kept, no final line feed" 0 validate "$work/input.txt" <<'EOF'
1: valid (4 units)
2: valid (3 units)
EOF
feed='ok\nbad\377x\nnever reached\n'
name="validate stops at invalid UTF-8"
run validate
[ "$rc" -eq 3 ] || fail "exit code $rc, expected 3"
[ "$out" = "1: valid (2 units)" ] || fail "output before the error: $out"
[ "$err" = "lxu: invalid UTF-8 in line 2 at byte 3 of the line (byte 6 of the input): byte 0xFF never appears in UTF-8" ] ||
  fail "error: $err"
feed='\\uD80\n'
check_error "validate reports a bad escape" 3 "bad escape in line 1 at byte 0" -e validate
feed=''
check_error "validate of a missing file" 3 "cannot read '$work/missing': No such file or directory" \
  validate "$work/missing"

# ---- compare ---------------------------------------------------------------
check "compare a prefix" 1 compare a ab <<'EOF'
< -98
EOF
check "compare within a count" 0 compare --count 1 a ab <<'EOF'
= 0
EOF
check "compare case-insensitively" 0 compare ABC abc --nocase <<'EOF'
= 0
EOF
check "compare lower-case mappings" 1 compare --nocase A b <<'EOF'
< -1
EOF
check "compare in code-unit order" 1 -e compare '\uFFFD' '\U{10000}' <<'EOF'
> 10237
EOF
check "compare with count 0" 0 compare --count=0 x y <<'EOF'
= 0
EOF
check "compare text starting with a dash" 1 compare -- -a -b <<'EOF'
< -1
EOF
check_error "compare with invalid UTF-8" 3 "invalid UTF-8 in B at byte 1: encoded surrogate U+D800" \
  compare x "x$(printf '\355\240\200')"
check_error "compare with a bad count" 2 "--count needs a number" compare --count -1 x y

# ---- find ------------------------------------------------------------------
check "find the second occurrence" 0 find --nth 2 a banana <<'EOF'
unit 3, character 3
EOF
check "find backward" 0 find a banana --backward <<'EOF'
unit 5, character 5
EOF
check "find case-insensitively" 0 find --nocase A banana <<'EOF'
unit 1, character 1
EOF
check "find exactly" 1 find A banana <<'EOF'
not found
EOF
check "find a supplementary character" 0 find U+1D11E 'a𝄞b𝄞' --nth 2 <<'EOF'
unit 4, character 3
EOF
check "a lone high surrogate is no match for a pair" 1 -e find '\U{1D11E}' 'x\uD834y' <<'EOF'
not found
EOF
check "find a low surrogate inside a pair" 0 -e find '\uDD1E' 'x𝄞y' <<'EOF'
unit 2, character 1 (the low half of that character's surrogate pair)
EOF
check "find in empty text" 1 find a '' <<'EOF'
not found
EOF
check "find occurrence 0" 1 find --nth 0 a aaa <<'EOF'
not found
EOF
check_error "find more than one character" 2 "CHAR must be one character or U+XXXX; 'ab' has 2" find ab abc
check_error "find above U+10FFFF" 2 "CHAR U+110000 is above U+10FFFF" find U+110000 a
check_error "find with invalid UTF-8" 3 "invalid UTF-8 in TEXT at byte 0: truncated sequence" \
  find a "$(printf '\342\202')"

# ---- normalize -------------------------------------------------------------
# codepoints TEXT: the code points of TEXT as char lists them, on one line.
codepoints() {
  "$lxu" char "$1" | grep -o '^U+[0-9A-F]*' | tr '\n' ' ' | sed 's/ $//'
}
# Each row: the form, the text (with escapes), the code points of the result.
while IFS='|' read -r form text want; do
  case "$form" in "#"* | "") continue ;; esac
  name="normalize $form $text"
  args="-e normalize $form $text"
  cases=$((cases + 1))
  run -e normalize "$form" "$text"
  [ "$rc" -eq 0 ] || fail "exit code $rc (stderr: $err)"
  [ -z "$err" ] || fail "unexpected error output: $err"
  got=$(codepoints "$out")
  [ "$got" = "$want" ] || fail "code points '$got', expected '$want'"
done <<'EOF'
# Vietnamese: two marks on one letter come apart in canonical order (class 220
# below before 230 above), are put into that order, and compose again.
--nfd|Việt|U+0056 U+0069 U+0065 U+0323 U+0302 U+0074
--nfd|tiếng|U+0074 U+0069 U+0065 U+0302 U+0301 U+006E U+0067
--nfc|Vie\u0302\u0323t|U+0056 U+0069 U+1EC7 U+0074
--nfc|ti\u00EA\u0301ng|U+0074 U+0069 U+1EBF U+006E U+0067
--nfkc|Vie\u0323\u0302t|U+0056 U+0069 U+1EC7 U+0074
--order|Vie\u0302\u0323t|U+0056 U+0069 U+0065 U+0323 U+0302 U+0074
--order|Việt|U+0056 U+0069 U+1EC7 U+0074
# A mark that is not blocked composes past one of a lower class; one of the
# same class is blocked by the mark before it.
--nfc|a\u0316\u0301|U+00E1 U+0316
--nfc|a\u0301\u0301|U+00E1 U+0301
# Hangul: leading and vowel jamo, with or without a trailing one, to a syllable;
# a syllable with a trailing jamo; a vowel after a non-jamo stays.
--nfc|\u1100\u1161\u11A8|U+AC01
--nfc|\u1100\u1161|U+AC00
--nfc|\uAC00\u11A8|U+AC01
--nfkc|\u1100\u1161\u11A8\u1100|U+AC01 U+1100
--nfc|a\u1161|U+0061 U+1161
--nfd|\uAC01|U+1100 U+1161 U+11A8
# Compatibility characters decompose only in the K forms, then compose as any
# text: the ligature, a superscript, a square word whose kana decompose again,
# the long s with dot above under a dot below.
--nfkd|\uFB01|U+0066 U+0069
--nfkc|\uFB01|U+0066 U+0069
--nfd|\uFB01|U+FB01
--nfc|\uFB01|U+FB01
--nfkc|x\u00B2|U+0078 U+0032
--nfkd|\u3300|U+30A2 U+30CF U+309A U+30FC U+30C8
--nfkc|\u3300|U+30A2 U+30D1 U+30FC U+30C8
--nfd|\u1E9B\u0323|U+017F U+0323 U+0307
--nfc|\u1E9B\u0323|U+1E9B U+0323
--nfkd|\u1E9B\u0323|U+0073 U+0323 U+0307
--nfkc|\u1E9B\u0323|U+1E69
# Singletons and excluded composites never come back; supplementary characters
# decompose and their marks are ordered as whole pairs.
--nfc|\u212B|U+00C5
--nfc|\u2126|U+03A9
--nfc|\u0344|U+0308 U+0301
--nfc|\U{1D15F}|U+1D158 U+1D165
--nfd|\U{1D160}|U+1D158 U+1D165 U+1D16E
--order|a\u0301\U{1D167}|U+0061 U+1D167 U+0301
# A lone surrogate cannot be written in UTF-8 and comes out as U+FFFD.
--nfd|x\uD800|U+0078 U+FFFD
EOF

check "normalize each argument on its line" 0 -e normalize --nfc 'e\u0301' '' '\u1100\u1161' <<'EOF'
é

가
EOF
check "normalize text starting with a dash" 0 normalize --nfkc -- -ﬁ <<'EOF'
-fi
EOF
feed='Vie\314\202\314\243t\n\n\341\204\200\341\205\241\357\254\201\n'
check "normalize standard input by lines" 0 normalize --nfkc <<'EOF'
Việt

가fi
EOF
check "normalize standard input as -" 0 normalize --nfc - <<'EOF'
Việt

가ﬁ
EOF
feed='a\\u0301\\U{212B}\n'
check "normalize standard input with escapes" 0 -e normalize --nfc <<'EOF'
áÅ
EOF
# hexout ARGS...: the tool's standard output for $feed as hex bytes, so that
# carriage returns and a missing last line feed show.
hexout() { printf "$feed" | "$lxu" "$@" | od -An -tx1 | tr -d ' \n'; }
name="normalize keeps carriage returns and a last line without a line feed"
args="normalize --nfc <'e U+0301 CR LF a U+0301'"
cases=$((cases + 1))
feed='e\314\201\r\na\314\201'
got=$(hexout normalize --nfc)
[ "$got" = "c3a90d0ac3a1" ] || fail "bytes $got"
feed='e\314\201\nbad\377x\nnever reached\n'
name="normalize stops at invalid UTF-8"
args="normalize --nfc"
cases=$((cases + 1))
run normalize --nfc
[ "$rc" -eq 3 ] || fail "exit code $rc, expected 3"
[ "$out" = "é" ] || fail "output before the error: $out"
[ "$err" = "lxu: invalid UTF-8 in line 2 at byte 3 of the line (byte 7 of the input): byte 0xFF never appears in UTF-8" ] ||
  fail "error: $err"
feed='a\\u030\n'
check_error "normalize reports a bad escape" 3 "bad escape in line 1 at byte 1" -e normalize --nfd
feed=''
check_error "normalize an argument with invalid UTF-8" 3 "invalid UTF-8 in TEXT at byte 1: truncated sequence" \
  normalize --nfc "a$(printf '\314')"
check_error "normalize names the argument" 3 "invalid UTF-8 in TEXT 2 at byte 0" normalize --nfd "" "$(printf '\377')"
check_error "normalize without a form" 2 "normalize needs a form: --nfd, --nfkd, --nfc, --nfkc or --order" normalize a
check_error "normalize with two forms" 2 "normalize takes one form, not both --nfd and --nfc" normalize --nfc --nfd a
# check_stderr NAME EXIT TEXT: the command just run ended with EXIT and the one
# error line "lxu: TEXT" in $work/err.
check_stderr() {
  name=$1
  cases=$((cases + 1))
  [ "$rc" -eq "$2" ] || fail "exit code $rc, expected $2"
  [ "$(cat "$work/err")" = "lxu: $3" ] || fail "stderr '$(cat "$work/err")', expected 'lxu: $3'"
}
args="normalize --nfc <$work"
"$lxu" normalize --nfc <"$work" >"$work/out" 2>"$work/err"
rc=$?
check_stderr "normalize standard input that is a directory" 3 "cannot read standard input: Is a directory"
if [ -w /dev/full ]; then
  args="normalize --nfc a >/dev/full"
  "$lxu" normalize --nfc a >/dev/full 2>"$work/err"
  rc=$?
  check_stderr "normalize to a full device" 5 "cannot write standard output: No space left on device"
  args="normalize --nfd <long line >/dev/full"
  yes abc | head -n 100000 | tr -d '\n' | "$lxu" normalize --nfd >/dev/full 2>"$work/err"
  rc=$?
  check_stderr "normalize standard input to a full device" 5 "cannot write standard output: No space left on device"
fi

# Standard input streams in chunks cut where normalization restarts, so one long
# line gives what the same text gives line by line. The words mix every kind of
# text the cuts meet: decomposed marks, jamo, compatibility characters, CJK, and
# Cyrillic, before which no first-choice cut is made.
words=$(printf 'Vie\314\202\314\243t ti\303\252\314\201ng \341\204\200\341\205\241\341\206\250 \357\254\201 \346\274\242\345\255\227\343\203\206 \343\214\200 \320\232\320\270\321\200\320\270\320\273\320\273\320\270\321\206\320\260\320\271 \341\272\233\314\243 x\302\262')
yes "$words" | head -n 40000 >"$work/lines"
tr '\n' ' ' <"$work/lines" >"$work/line"
for form in --nfd --nfkd --nfc --nfkc --order; do
  name="normalize $form streams one long line"
  args="normalize $form <one line of $(wc -c <"$work/line") bytes"
  cases=$((cases + 1))
  "$lxu" normalize "$form" <"$work/line" >"$work/streamed" 2>"$work/err" || fail "exit code $? ($(cat "$work/err"))"
  "$lxu" normalize "$form" <"$work/lines" | tr '\n' ' ' >"$work/by-lines"
  cmp -s "$work/streamed" "$work/by-lines" || fail "the long line differs from the same text by lines"
  # Through a pipe the reads are shorter, so the cuts fall elsewhere.
  cat "$work/line" | "$lxu" normalize "$form" | cmp -s - "$work/streamed" || fail "piped input differs"
done

# marks N UTF8...: the bytes UTF8 (printf format) N times, without line feeds.
marks() { yes "$(printf "$2")" | head -n "$1" | tr -d '\n'; }
# One base with 600000 marks in order: 1.2 MB without a cut (more than one read)
# and a segment far longer than the first destination, which has to grow.
{ printf a; marks 300000 '\314\243'; marks 300000 '\314\201'; } >"$work/marks"
name="normalize --nfd of a base with 600000 marks"
args="normalize --nfd <marks"
cases=$((cases + 1))
"$lxu" normalize --nfd <"$work/marks" | cmp -s - "$work/marks" || fail "the marks changed"
name="normalize --nfc of a base with 600000 marks"
args="normalize --nfc <marks"
cases=$((cases + 1))
{ printf '\341\272\241'; marks 299999 '\314\243'; marks 300000 '\314\201'; } >"$work/want"
"$lxu" normalize --nfc <"$work/marks" | cmp -s - "$work/want" || fail "not the dot-below letter and the other marks"
# Alternating classes, reordered: every dot below moves before every acute.
{ printf a; marks 5000 '\314\201\314\243'; } >"$work/alternating"
{ printf a; marks 5000 '\314\243'; marks 5000 '\314\201'; } >"$work/want"
for form in --nfd --order; do
  name="normalize $form orders 10000 alternating marks"
  args="normalize $form <alternating"
  cases=$((cases + 1))
  "$lxu" normalize "$form" <"$work/alternating" | cmp -s - "$work/want" || fail "marks not in canonical order"
done
# 18 MB of Cyrillic, no space or line feed: past the 16 MiB cap the chunk is cut
# before a letter of class 0, which is exact here.
name="normalize --nfc past the chunk cap"
args="normalize --nfc <18 MB without a first-choice cut"
cases=$((cases + 1))
yes "$(printf '\320\270\314\206\320\265\314\210\320\266')" | head -n 1800000 >"$work/lines"
tr -d '\n' <"$work/lines" | "$lxu" normalize --nfc >"$work/streamed"
"$lxu" normalize --nfc <"$work/lines" | tr -d '\n' | cmp -s - "$work/streamed" || fail "the capped chunks differ"
rm -f "$work/lines" "$work/line" "$work/streamed" "$work/by-lines" "$work/marks" "$work/alternating" "$work/want"

# Each line is written once its line feed is read, while the input stays open.
answers_while_open "normalize writes each line when it is read" "$(printf 'e\314\201')" 'é' normalize --nfc
exec 3>&-
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc, expected 0"

name="help of normalize"
args="help normalize"
cases=$((cases + 1))
run help normalize
case "$out" in "Usage: lxu [--lang NAME] [--escapes] normalize --nfd|"*) ;; *) fail "no usage line: $out" ;; esac
help_text=$out
run normalize --help
[ "$rc" -eq 0 ] && [ "$out" = "$help_text" ] || fail "--help differs from help normalize"

# ---- count, pad, trim, search ----------------------------------------------
# rows PREFIX <<EOF "EXIT|OUTPUT|ARG|ARG..." lines EOF: runs lxu PREFIX ARG...
# for each row (PREFIX split into words; fields split at '|', so none holds one)
# and checks the exit code, that stdout is exactly OUTPUT (trailing spaces count)
# and that stderr is empty. Lines starting with '#' are comments.
rows() {
  prefix=$1
  while IFS= read -r row; do
    case "$row" in "#"* | "") continue ;; esac
    set -f
    saved_ifs=$IFS
    IFS='|'
    # $row is split into its fields on purpose, and $prefix into its words.
    set -- $row
    IFS=$saved_ifs
    want_rc=$1 want=$2
    shift 2
    name="$prefix $*"
    args="$prefix $*"
    cases=$((cases + 1))
    run $prefix "$@"
    set +f
    [ "$rc" -eq "$want_rc" ] || fail "exit code $rc, expected $want_rc (stderr: $err)"
    [ "$out" = "$want" ] || fail "output '$out', expected '$want'"
    [ -z "$err" ] || fail "unexpected error output: $err"
  done
}
feed=''

rows "-e count" <<'EOF'
# Code points: a pair is one, a lone surrogate one, each mark one; a zero unit
# ends the text.
0|3|--codepoints|a𝄞b
0|2|--codepoints|\uD800x
0|3|--codepoints|e\u0301\u0323
0|1|--codepoints|a\u0000b
# Elements: a starter keeps its marks, a run of conjoining jamo is one, a pair
# is one; marks before the first starter belong to its element.
0|1|--elements|e\u0301\u0323
0|2|--elements|\u1100\u1161\u11A8x
0|2|--elements|a\U{1D11E}
0|1|--elements|\u0301a
# Columns: ideographs, the ideographic space and plane 2 take two, halfwidth
# katakana one; an ambiguous character takes one here and two in Japanese.
0|3|--columns|abc
0|4|--columns|日本
0|2|--columns|\u3000
0|2|--columns|\U{20000}
0|1|--columns|ｱ
0|1|--columns|\uD800x
0|3|--columns|é日
0|4|--columns|--lang|JAPANESE|é日
0|2|--columns|--lang|JAPANESE|±
0|6|--columns|--lang|JAPANESE|日本語
# The units of the first N: an element keeps its marks, a pair is not cut, a
# wide character is not split, and N past the end gives the whole text.
0|2|--codepoints|--units|1|\U{1D11E}x
0|3|--elements|--units|1|e\u0301\u0323x
0|1|--columns|--units|3|日本語
0|1|--columns|--units|2|a日b
0|0|--columns|--units|1|--lang|JAPANESE|±x
0|1|--columns|--units|1|±x
0|0|--codepoints|--units|0|abc
0|3|--codepoints|--units|9|abc
EOF
check "count each text on its line" 0 count --codepoints a '' 'a𝄞b' <<'EOF'
1
0
3
EOF
check_error "count without a unit" 2 "count needs a unit: --codepoints, --elements or --columns" count a
check_error "count with two units" 2 "count takes one unit, not both --codepoints and --columns" \
  count --columns --codepoints a
check_error "count with a bad --units" 2 "--units needs a number from 0 to 4294967295, not '-1'" \
  count --elements --units -1 a
check_error "count names the argument" 3 "invalid UTF-8 in TEXT 2 at byte 0" count --codepoints a "$(printf '\377')"

rows "-e pad" <<'EOF'
# Copies of the pad at the start or the end; a partial copy ends at an element
# boundary of the pad, so a pair or a mark is never cut from its copy.
0|***abc|--to|6|--with|*|abc
0|xyxabc|--to|6|--with|xy|abc
0|abcxyx|--to|6|--right|--with|xy|abc
0|𝄞a|--to|4|--with|\U{1D11E}|a
0|a|--to|2|--with|\U{1D11E}|a
0|ééa|--to|5|--with|e\u0301|a
0|a|--to|3|--with|e\u0323\u0301|a
# Already as long, or an empty pad: unchanged; an empty text is padded whole.
0|abc|--to|2|--with|*|abc
0|abc|--to|3|--with|*|abc
0|abc|--to|5|--with||abc
# Columns: a wide copy that does not fit is left out; an ambiguous character is
# two columns wide in Japanese, one elsewhere.
0|日日ab|--to|6|--columns|--with|日|ab
0|日日ab|--to|7|--columns|--with|日|ab
0|±±a|--to|5|--columns|--with|±|--lang|JAPANESE|a
0|±±±±a|--to|5|--columns|--with|±|a
0|日本..|--to|6|--columns|--right|--with|.|--lang|JAPANESE|日本
0|日|--to|3|--columns|--with|é|--lang|JAPANESE|日
0|é日|--to|3|--columns|--with|é|日
EOF
check_error "pad without --to" 2 "pad needs --to N" pad --with a b
check_error "pad without --with" 2 "pad needs --with PAD" pad --to 3 b
check_error "pad with a bad --to" 2 "--to needs a number from 0 to 4294967295, not 'x'" pad --to x --with a b
check_error "pad with a pad of no width" 2 "PAD takes no display columns, so no number of copies pads to 3 columns" \
  -e pad --columns --to 3 --with '\uD800' a
check_error "pad past the tool's limit" 2 "the tool pads to at most 67108864" pad --to 100000000 --with a b
check_error "pad with invalid UTF-8 in the pad" 3 "invalid UTF-8 in PAD at byte 0" pad --to 3 --with "$(printf '\377')" b

rows "-e trim" <<'EOF'
# Spaces and the other separators (no-break space, ideographic space, line and
# paragraph separators) go from the start, or with --right from the end.
0|abc  |  abc  
0|  abc|--right|  abc  
0|x|\u3000\u00A0x
0|x |\u2028x\u2029
0| x|--right|\u2028x\u2029
0|x 𝄞|--right|x \U{1D11E} 
# A lone surrogate, which UTF-8 cannot carry, is written as U+FFFD.
0|�x| \uD800x
0||   
0||--right|   
EOF
check "trim of empty text" 0 trim '' <<'EOF'

EOF
check "pad an empty text" 0 pad --to 3 --with - '' <<'EOF'
---
EOF
check "trim keeps a tab" 0 -e trim '\u0009 x' <<EOF
$(printf '\t x')
EOF
check "trim keeps a line feed at the end" 0 -e trim --right 'x\u000A ' <<EOF
x

EOF

rows "-e search" <<'EOF'
# Occurrences overlap, and count from the end backward.
0|unit 1, character 1|ana|bananas
0|unit 3, character 3|--nth|2|ana|bananas
1|not found|--nth|3|ana|bananas
0|unit 3, character 3|--backward|ana|bananas
0|unit 1, character 1|--backward|--nth|2|ana|bananas
0|unit 1, character 1|--nocase|ANA|Bananas
1|not found|ANA|Bananas
# Pairs count as one character in the character offset; units are compared, so
# a precomposed letter does not match its decomposition.
0|unit 1, character 1|\U{1D11E}b|a\U{1D11E}b\U{1D11E}
0|unit 4, character 3|--nth|2|\U{1D11E}|a\U{1D11E}b\U{1D11E}
1|not found|é|e\u0301
0|unit 2, character 1 (the low half of that character's surrogate pair)|\uDD1E|a\U{1D11E}b
# No match: an empty pattern, occurrence 0, a pattern longer than the text.
1|not found||abc
1|not found|--nth|0|a|a
1|not found|abcd|abc
# Sets: the first (or last) character of the text in the set; a pair matches only
# a pair, a lone surrogate only a lone one.
0|unit 1, character 1|--set|zb|abcz
0|unit 4, character 4|--backward|--set|ab|abcab
0|unit 1, character 1|--nocase|--set|B|abc
1|not found|--set|B|abc
0|unit 2, character 2|--set|\U{1D11E}|\uD834a\U{1D11E}
1|not found|--set|\uD834|ab\U{1D11E}
0|unit 2, character 2|--set|\uD834|ab\uD834x
1|not found|--set||abc
1|not found|--set|xyz|abc
EOF
check_error "search --set with --nth" 2 "--nth counts pattern occurrences and cannot go with --set" search --set a --nth 2 abc
check_error "search --set with a pattern" 2 "too many arguments; usage: lxu search" search --set a b c
check_error "search without text" 2 "too few arguments; usage: lxu search" search a
check_error "search with a bad --nth" 2 "--nth needs a number from 0 to 4294967295, not 'x'" search --nth x a b
check_error "search with invalid UTF-8" 3 "invalid UTF-8 in SET at byte 0" search --set "$(printf '\377')" a

# ---- segment ---------------------------------------------------------------
# A segment a line, in the form --escapes reads: CR LF stays one grapheme, a
# pair is one, a base keeps its marks, a jamo syllable is one.
check "segment graphemes" 0 -e segment --grapheme 'e\u0301x\u000D\u000A\U{1D11E}\u1100\u1161\u11A8' <<'EOF'
é
x
\u000D\u000A
𝄞
각
EOF
check "segment graphemes backward" 0 -e segment --grapheme --backward 'e\u0301x\u000D\u000Ay' <<'EOF'
y
\u000D\u000A
x
é
EOF
# Offsets: forward the boundaries after the start, backward those before the
# end down to the start; both find the same places.
check "segment grapheme offsets" 0 -e segment --grapheme --offsets 'e\u0301x\u000D\u000Ay' <<'EOF'
2 3 5
EOF
check "segment grapheme offsets backward" 0 -e segment --grapheme --offsets --backward 'e\u0301x\u000D\u000Ay' <<'EOF'
5 3 2 0
EOF
check "segment code points" 0 -e segment --codepoint 'a\U{1D11E}e\u0301' <<'EOF'
a
𝄞
e
́
EOF
check "segment code point offsets backward" 0 -e segment --codepoint --offsets --backward 'a\U{1D11E}b' <<'EOF'
3 1 0
EOF
# Invisible units are written as escapes, spaces as they are, a backslash doubled.
check "segment shows controls, separators and lone surrogates" 0 -e segment --codepoint 'a\u0009\u2028\uD800\\ ' <<'EOF'
a
\u0009
\u2028
\uD800
\\
 
EOF
check "segment words" 0 segment --word "Hello, world. can't 3.14" <<'EOF'
Hello
,
 
world
.
 
can't
 
3.14
EOF
check "segment word offsets" 0 segment --word --offsets 'Hello, world.' <<'EOF'
5 6 7 12
EOF
check "segment sentences" 0 segment --sentence 'Hi there. How are you? Fine.' <<'EOF'
Hi there. 
How are you? 
Fine.
EOF
check "segment sentences backward" 0 segment --sentence --backward 'Hi there. How are you? Fine.' <<'EOF'
Fine.
How are you? 
Hi there. 
EOF
# Line ends are spaces to the sentence rules: alone they end no sentence (hard-
# wrapped prose), and after a full stop they stay with the sentence they end.
check "segment sentences at CR LF" 0 -e segment --sentence 'One\u000D\u000ATwo' <<'EOF'
One\u000D\u000ATwo
EOF
check "segment sentences at a full stop and CR LF" 0 -e segment --sentence 'One.\u000D\u000ATwo' <<'EOF'
One.\u000D\u000A
Two
EOF
check "segment lines" 0 segment --line 'Hello world' <<'EOF'
Hello 
world
EOF
check "segment lines of Japanese" 0 --lang JAPANESE segment --line '日本語' <<'EOF'
日
本
語
EOF
check "segment lines after CR LF" 0 -e segment --line --offsets --backward 'a\u000D\u000Ab' <<'EOF'
3 0
EOF
check "segment empty text" 0 segment --grapheme '' <<'EOF'
EOF
check "segment offsets of empty text" 0 segment --word --offsets '' <<'EOF'

EOF
# Standard input goes line by line, each line with its line feed; with
# --offsets one output line per input line, counted from its start.
feed='ab\r\ncd\n\nx'
check "segment standard input" 0 segment --grapheme <<'EOF'
a
b
\u000D\u000A
c
d
\u000A
\u000A
x
EOF
check "segment standard input offsets" 0 segment --grapheme --offsets - <<'EOF'
1 2
1 2

EOF
feed='a\\u0301b\n'
check "segment standard input with escapes" 0 -e segment --grapheme <<'EOF'
á
b
\u000A
EOF
feed='ok\nbad\377x\nnever reached\n'
name="segment stops at invalid UTF-8"
args="segment --codepoint"
cases=$((cases + 1))
run segment --codepoint
[ "$rc" -eq 3 ] || fail "exit code $rc, expected 3"
[ "$out" = "o
k
\\u000A" ] || fail "output before the error: $out"
[ "$err" = "lxu: invalid UTF-8 in line 2 at byte 3 of the line (byte 6 of the input): byte 0xFF never appears in UTF-8" ] ||
  fail "error: $err"
feed=''
check_error "segment without a kind" 2 "segment needs a kind: --grapheme, --word, --sentence, --line or --codepoint" \
  segment a
check_error "segment with two kinds" 2 "segment takes one kind, not both --grapheme and --word" segment --word --grapheme a
check_error "segment with invalid UTF-8" 3 "invalid UTF-8 in TEXT at byte 1" segment --word "a$(printf '\377')"
args="segment --word <$work"
"$lxu" segment --word <"$work" >"$work/out" 2>"$work/err"
rc=$?
check_stderr "segment standard input that is a directory" 3 "cannot read standard input: Is a directory"
answers_while_open "segment answers each line when it is read" ab '\\u000A' segment --codepoint
exec 3>&-
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc, expected 0"
[ "$(cat "$work/stream")" = 'a
b
\u000A' ] || fail "output: $(cat "$work/stream")"

# ---- number ----------------------------------------------------------------
# Writing: decimal by default, hexadecimal, zeros up to the width (the sign
# counts, the zeros go after it), separators of the language, Roman numerals in
# lower case, or upper case with --upper.
rows "number" <<'EOF'
0|0|--format|0
0|-2147483648|--format|-2147483648
0|2147483647|--format|+2147483647
0|ff|--format|255|--hex
0|FF|--format|255|--hex|--upper
0|-80000000|--format|-2147483648|--hex
0|00042|--format|42|--width|5
0|007|--format|7|--decimal|--width|3
0|-0042|--format|-42|--width|5
0|-000FF|--format|-255|--hex|--upper|--width|6
0|1,234,567|--format|1234567|--group
0|-2,147,483,648|--format|-2147483648|--group
0|999|--format|999|--group
0|xiv|--format|14|--roman
0|MCMXCIV|--format|1994|--roman|--upper
0|ⅺ|--format|11|--roman|--roman-chars
0|ⅻ|--format|12|--roman|--roman-chars
0|xiii|--format|13|--roman|--roman-chars
EOF
# Separators and group sizes come from the language.
rows "--lang GERMAN number" <<'EOF'
0|1.234.567|--format|1234567|--group
0|1234567|--parse|1.234.567|--group
EOF
check "number groups by U+00A0 in French" 0 --lang FRENCH number --format 1234567 --group <<EOF
1$(printf '\302\240')234$(printf '\302\240')567
EOF
check "number groups by four in Traditional Chinese" 0 --lang TRADITIONAL-CHINESE number --format 123456789 --group <<'EOF'
1,2345,6789
EOF
# Reading: an optional sign, digits of any script, ideographic numerals with their
# multipliers and Roman numeral characters by default; hexadecimal; Roman letters,
# whose values add up; one separator skipped after a character with --group. An
# empty text, or a sign alone, is 0.
rows "number" <<'EOF'
0|123|--parse|123
0|-42|--parse|-42
0|-2147483648|--parse|-2147483648
0|123|--parse|١٢٣
0|123|--parse|１２３
0|2356|--parse|二千三百五十六
0|10000|--parse|一万
0|12|--parse|Ⅻ
0|0|--parse|-
0|255|--parse|ff|--hex
0|-2147483647|--parse|-7FFFFFFF|--hex
0|14|--parse|XIV|--roman
0|2026|--parse|MMXXVI|--roman
0|1234567|--parse|1,234,567|--group
0|123|--parse|123|--decimal
EOF
check "number of an empty text" 0 number --parse '' <<'EOF'
0
EOF
# What the library refuses is reported with the meaning of its code, exit code 3.
check_error "number too wide for --width" 3 "cannot write 123456 in a width of 3: it does not fit" \
  number --format 123456 --width 3
check_error "number: Roman numeral of 0" 3 "cannot write 0 as a Roman numeral: out of range" number --format 0 --roman
check_error "number: negative Roman numeral" 3 "cannot write -5 as a Roman numeral: out of range" \
  number --format -5 --roman --upper
check_error "number: letters are not decimal" 3 "cannot read '12a' as a decimal number: invalid text" \
  number --parse 12a
check_error "number: beyond 32 bits" 3 "cannot read '2147483648' as a decimal number: out of range" \
  number --parse 2147483648
check_error "number: beyond 32 bits in hexadecimal" 3 "cannot read '80000000' as a hexadecimal number: out of range" \
  number --parse 80000000 --hex
check_error "number: not hexadecimal" 3 "cannot read 'fg' as a hexadecimal number: invalid text" \
  number --parse fg --hex
check_error "number: two multipliers of ten" 3 "cannot read '十十' as a decimal number: invalid text" \
  number --parse 十十
check_error "number: two separators" 3 "cannot read '1,,2' as a decimal number: invalid text" \
  number --parse 1,,2 --group
check_error "number: separators without --group" 3 "invalid text" number --parse 1,234
check_error "number: invalid UTF-8" 3 "invalid UTF-8 in TEXT at byte 0" number --parse "$(printf '\377')"
# Usage errors, exit code 2.
check_error "number without a mode" 2 "number needs --format N or --parse TEXT" number
check_error "number with both modes" 2 "number takes one of --format and --parse, not both" \
  number --format 1 --parse 1
for value in 2147483648 -2147483649 1e3 0x10 '' ' 1' 1.5 -; do
  check_error "number --format '$value'" 2 \
    "--format needs a whole number from -2147483648 to 2147483647, not '$value'" number --format "$value"
done
check_error "number with two forms" 2 "number takes one of --hex and --roman, not both" number --format 1 --hex --roman
check_error "number with two bases" 2 "number takes one of --decimal and --hex, not both" \
  number --parse 1 --decimal --hex
check_error "number --upper without a form" 2 "--upper goes with --hex or --roman" number --format 1 --upper
check_error "number --group with --roman" 2 "--group goes with decimal and hexadecimal digits, not --roman" \
  number --format 1 --roman --group
check_error "number --width with --roman" 2 "--width goes with decimal and hexadecimal digits, not --roman" \
  number --format 1 --roman --width 3
check_error "number --roman-chars without --roman" 2 "--roman-chars goes with --roman" number --format 11 --roman-chars
check_error "number --width too wide" 2 "--width needs a number from 0 to 65536, not '65537'" \
  number --format 1 --width 65537
check_error "number --parse with --width" 2 "--width goes with --format, not --parse" number --parse 1 --width 3
check_error "number with an argument" 2 "too many arguments; usage: lxu number" number --format 1 2

# ---- ident -----------------------------------------------------------------
# A letter of any script first (a pair tested whole), then letters, digits of any
# script, '#', '_' and '$'; an invalid text names the first character that fails.
rows "-e ident" <<'EOF'
0|"A1_$#" valid|A1_$#
0|"Größe" valid|Größe
0|"一二" valid|一二
0|"a١" valid|a١
0|"𐐨x𐐨" valid|\U{10428}x\U{10428}
0|"AB" valid (the zero unit at unit 2 ends it)|AB\u0000-
1|"1A" invalid: it begins with U+0031 1, not a letter|1A
1|"_A" invalid: it begins with U+005F _, not a letter|_A
1|"١a" invalid: it begins with U+0661 ١, not a letter|١a
1|"A-B" invalid: U+002D - at character 1 is not a letter, a digit, '#', '_' or '$'|A-B
1|"A B" invalid: U+0020   at character 1 is not a letter, a digit, '#', '_' or '$'|A B
1|"a𐐨-" invalid: U+002D - at character 2 is not a letter, a digit, '#', '_' or '$'|a\U{10428}-
1|"a�" invalid: U+D801 (a lone surrogate) at character 1 is not a letter, a digit, '#', '_' or '$'|a\uD801
1|"" invalid: the text is empty|\u0000A
EOF
check "ident of an empty text" 1 ident '' <<'EOF'
"" invalid: the text is empty
EOF
check "ident of several texts" 1 ident abc 9x d <<'EOF'
"abc" valid
"9x" invalid: it begins with U+0039 9, not a letter
"d" valid
EOF
check "ident of valid texts" 0 ident abc 'd$' <<'EOF'
"abc" valid
"d$" valid
EOF
check_error "ident without text" 2 "too few arguments; usage: lxu ident" ident
check_error "ident with invalid UTF-8" 3 "invalid UTF-8 in TEXT 2 at byte 1" ident a "b$(printf '\377')"

# ---- xmlname ---------------------------------------------------------------
# Encoding escapes what XML does not allow where it stands (a digit first, a
# space, '_' before 'x'); --full also ':' and marks a name beginning "xml".
# Decoding turns escapes back and drops the mark.
rows "-e xmlname" <<'EOF'
0|a_x0020_b|--encode|a b
0|_x0031_abc|--encode|1abc
0|_x005F_xy|--encode|_xy
0|_y|--encode|_y
0|a:b|--encode|a:b
0|a_x003A_b|--encode|--full|a:b
0|_x003A_a|--encode|:a
0|_xFFFF_XmlName|--encode|--full|XmlName
0|XmlName|--encode|XmlName
0|xm|--encode|--full|xm
0|_x0001F600_|--encode|\U{1F600}
0|ab|--encode|ab\u0000 c
0|a b|--decode|a_x0020_b
0|😀|--decode|_x0001F600_
0|abc|--decode|_xFFFF_abc
0|ａabc|--decode|_xFF41_abc
0|_X0020_|--decode|_X0020_
EOF
check "xmlname of empty names" 0 xmlname --encode '' <<'EOF'

EOF
check "xmlname decodes an empty name" 0 xmlname --decode '' <<'EOF'

EOF
check "xmlname of several names" 0 xmlname --encode 'order date' 2024 <<'EOF'
order_x0020_date
_x0032_024
EOF
name="xmlname round trip"
args="xmlname --decode \$(xmlname --encode --full ...)"
cases=$((cases + 1))
text='xml:a b/1é𝄞_x'
out=$("$lxu" xmlname --decode "$("$lxu" xmlname --encode --full "$text")")
[ "$out" = "$text" ] || fail "round trip gave '$out'"
check_error "xmlname: a long escape below U+10000" 3 "cannot decode TEXT at unit 0: a bad number in an escape" \
  xmlname --decode _x00000041_
check_error "xmlname: escape digits that are not hexadecimal" 3 \
  "cannot decode TEXT 2 at unit 1: a bad number in an escape" xmlname --decode ok a_x00G1_
check_error "xmlname: an incomplete escape" 3 "cannot decode TEXT at unit 1: '_x' begins no complete escape" \
  xmlname --decode a_xZZ
check_error "xmlname without a direction" 2 "xmlname needs a direction: --encode or --decode" xmlname a
check_error "xmlname with both directions" 2 "xmlname takes one of --encode and --decode, not both" \
  xmlname --encode --decode a
check_error "xmlname --full with --decode" 2 "--full goes with --encode" xmlname --decode --full a
check_error "xmlname with invalid UTF-8" 3 "invalid UTF-8 in TEXT at byte 0" xmlname --encode "$(printf '\377')"

# ---- languages -------------------------------------------------------------
# Every language of the catalogue sets up with its character data bound.
while read -r language id territory charset rest; do
  case "$language" in "#"* | "") continue ;; esac
  name="language $language"
  args="--lang ${language}_$territory.$charset lang"
  cases=$((cases + 1))
  run --lang "${language}_$territory.$charset" lang
  [ "$rc" -eq 0 ] || fail "exit code $rc: $err"
  printf '%s\n' "$out" | grep -qx "language id     $id" || fail "wrong language id in: $out"
  printf '%s\n' "$out" | grep -q '^character data  object index [1-9][0-9]*, loaded' || fail "no character data in: $out"
done <"$languages"

# Items: code, name and value; the group size as a number, a character that
# shows nothing named beside it.
name="lang --items"
args="--lang AMERICAN lang --items"
cases=$((cases + 1))
run --lang AMERICAN lang --items
[ "$rc" -eq 0 ] || fail "exit code $rc: $err"
[ "$(printf '%s\n' "$out" | head -5)" = "$("$lxu" --lang AMERICAN lang)" ] || fail "lang lines differ from lang: $out"
[ "$(printf '%s\n' "$out" | sed '1,/^$/d')" = "$(cat <<'EOF'
items
    1  LANGUAGE           AMERICAN
    2  TERRITORY          AMERICA
    3  CHARACTER-SET      US7ASCII
    4  LANGUAGE-CODE      en
    5  TERRITORY-CODE     US
    6  SORT               BINARY
   44  DECIMAL-CHARACTER  .
   45  GROUP-SEPARATOR    ,
   46  GROUP-SIZE         3
   61  MESSAGE-LANGUAGE   us
EOF
)" ] || fail "items: $out"
name="lang --items of French"
args="--lang FRENCH lang --items"
cases=$((cases + 1))
run --lang FRENCH lang --items
[ "$rc" -eq 0 ] || fail "exit code $rc: $err"
printf '%s\n' "$out" | grep -qxF "   45  GROUP-SEPARATOR    $(printf '\302\240') (U+00A0)" || fail "separator line in: $out"
printf '%s\n' "$out" | grep -qxF "   46  GROUP-SIZE         3" || fail "group size line in: $out"
name="lang --items of Traditional Chinese"
args="--lang TRADITIONAL-CHINESE lang --items"
cases=$((cases + 1))
run --lang TRADITIONAL-CHINESE lang --items
printf '%s\n' "$out" | grep -qxF "   46  GROUP-SIZE         4" || fail "group size line in: $out"
check "the UTF-16 language binds its own character set" 0 --lang UNIVERSAL lang <<'EOF'
language        UNIVERSAL (from --lang)
language id     2
character set   id 2000, object index 3, UTF-16
character data  object index 3, loaded (the language's own character set)
sort            binary, sort flags 0x00000000
EOF
name="the language comes from the environment"
out=$(NLSCORE_LANGUAGE=UNIVERSAL "$lxu" lang)
[ "$(printf '%s\n' "$out" | head -1)" = "language        UNIVERSAL (from NLSCORE_LANGUAGE)" ] || fail "output: $out"
check_error "unknown language" 4 "cannot set up the language \"NOSUCHLANGUAGE\": unknown language" --lang NOSUCHLANGUAGE char a

# check_setup NAME SETTINGS SPEC TEXT: with the environment SETTINGS (VAR=value
# words) and --lang SPEC (none when empty), char fails with exit code 4 and
# exactly the error line "lxu: TEXT". A name that resolves to nothing cannot be
# set up; a missing object is named with the system's reason.
check_setup() {
  name=$1 settings=$2 spec=$3 want_err=$4
  args="${spec:+--lang $spec }char a ($settings)"
  cases=$((cases + 1))
  if [ -n "$spec" ]; then set -- --lang "$spec"; else set --; fi
  env $settings "$lxu" "$@" char a >"$work/out" 2>"$work/err"
  rc=$?
  [ "$rc" -eq 4 ] || fail "exit code $rc, expected 4"
  [ "$(cat "$work/err")" = "lxu: $want_err" ] || fail "stderr '$(cat "$work/err")', expected 'lxu: $want_err'"
  [ ! -s "$work/out" ] || fail "unexpected output: $(cat "$work/out")"
}
mkdir "$work/ascii" "$work/unicode"
cp "$objects/charset-3.nlo" "$work/ascii/"
cp "$objects/charset-2000.nlo" "$work/unicode/"
missing="cannot be opened (No such file or directory)"
check_setup "unknown territory" "" AMERICAN_ATLANTIS \
  "cannot set up the language \"AMERICAN_ATLANTIS\": unknown territory 'ATLANTIS' in language name 'AMERICAN_ATLANTIS'"
check_setup "unknown character set" "" AMERICAN.KLINGON \
  "cannot set up the language \"AMERICAN.KLINGON\": unknown character set 'KLINGON' in language name 'AMERICAN.KLINGON'"
check_setup "a language without character data" "NLSCORE_OBJECT_DIR=$work/ascii" "" \
  "cannot load the data of the default language: $work/ascii/charset-2000.nlo: $missing"
check_setup "a UTF-16 language without its object" "NLSCORE_OBJECT_DIR=$work/ascii" UNIVERSAL \
  "cannot load the data of the language \"UNIVERSAL\": $work/ascii/charset-2000.nlo: $missing"
check_setup "a language without its character set" "NLSCORE_OBJECT_DIR=$work/unicode NLSCORE_LANGUAGE=AMERICAN" "" \
  "cannot load the data of the language \"AMERICAN\" (from NLSCORE_LANGUAGE): $work/unicode/charset-3.nlo: $missing"

# ---- read and write errors -------------------------------------------------
# check_failed NAME EXIT TEXT: the last run ended with exit code EXIT and the one
# error line "lxu: TEXT" (rc and err as run leaves them).
check_failed() {
  name=$1 want_rc=$2 want_err=$3
  cases=$((cases + 1))
  [ "$rc" -eq "$want_rc" ] || fail "exit code $rc, expected $want_rc (stderr: $err)"
  [ "$err" = "lxu: $want_err" ] || fail "stderr '$err', expected 'lxu: $want_err'"
}
args="validate $work"
"$lxu" validate "$work" </dev/null >"$work/out" 2>"$work/err"
rc=$? err=$(cat "$work/err")
check_failed "validate a directory" 3 "cannot read '$work': Is a directory"
args="validate <$work"
"$lxu" validate <"$work" >"$work/out" 2>"$work/err"
rc=$? err=$(cat "$work/err")
check_failed "validate standard input that is a directory" 3 "cannot read standard input: Is a directory"

# Output that cannot be written is reported once, after whatever the command
# said, and decides the exit code: also over compare's and find's exit code 1,
# and validate stops at the first line it cannot write.
if [ -w /dev/full ]; then
  feed='ok\nok\n'
  for command in "char abc" "--version" "--help" "help find" "lang" "compare a b" "find z banana" "validate" \
    "count --codepoints a" "pad --to 3 --with x a" "trim a" "search z banana" "segment --word a" \
    "number --format 1" "ident 1a" "xmlname --encode a" "lang --items"; do
    args="$command >/dev/full"
    # $command is split into its words on purpose: they are the arguments.
    printf "$feed" | "$lxu" $command >/dev/full 2>"$work/err"
    rc=$? err=$(cat "$work/err")
    check_failed "$command to a full device" 5 "cannot write standard output: No space left on device"
  done
  feed=''
  args="validate >/dev/full (endless input)"
  yes | timeout 10 "$lxu" validate >/dev/full 2>"$work/err"
  rc=$? err=$(cat "$work/err")
  check_failed "validate stops at a write error" 5 "cannot write standard output: No space left on device"
fi
args="char a >&-"
"$lxu" char a >&- 2>"$work/err"
rc=$? err=$(cat "$work/err")
check_failed "closed standard output" 5 "cannot write standard output: Bad file descriptor"

# ---- streaming -------------------------------------------------------------
# validate answers each line as it reads it, so an endless input gets its first
# result at once, and a reader that has enough ends the tool: by SIGPIPE, or
# when SIGPIPE is ignored by the write error.
name="validate streams an endless input"
args="validate (yes | lxu validate | head -1)"
cases=$((cases + 1))
out=$(yes | timeout 10 "$lxu" validate | head -1)
[ "$out" = "1: valid (1 unit)" ] || fail "first line: $out"
name="validate ends on a closed pipe with SIGPIPE ignored"
args="validate (SIGPIPE ignored)"
cases=$((cases + 1))
out=$(
  trap '' PIPE
  { yes 2>/dev/null | timeout 10 "$lxu" validate 2>"$work/err"; echo $? >"$work/rc"; } | head -1
)
rc=$(cat "$work/rc") err=$(cat "$work/err")
[ "$out" = "1: valid (1 unit)" ] || fail "first line: $out"
check_failed "$name" 5 "cannot write standard output: Broken pipe"

# Each result is written out as soon as its line is in, while the input stays
# open.
answers_while_open "validate writes each result when its line is read" first '1: valid (5 units)' validate
printf '\n' >&3
exec 3>&-
wait "$pid"
rc=$?
[ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
[ "$(cat "$work/stream")" = "1: valid (5 units)
2: invalid at unit 0, character 0: the string is empty" ] || fail "output: $(cat "$work/stream")"

# ---- convert, charsets -----------------------------------------------------
# The listing: a header, then one line per set with its object index, id, name,
# kind and widest character; the first three sets keep their indexes.
name="charsets lists the sets"
args="charsets"
cases=$((cases + 1))
run charsets
[ "$rc" -eq 0 ] || fail "exit code $rc (stderr: $err)"
[ -z "$err" ] || fail "unexpected error output: $err"
charsets_out=$out
printf '%s\n' "$out" | head -n 4 >"$work/got"
cat >"$work/want" <<'EOF'
index    id  name         kind             width
    1     3  US7ASCII     single-byte      1
    2     4  ISO-8859-1   single-byte      1
    3  2000  UTF-16       Unicode          4
EOF
cmp -s "$work/want" "$work/got" || { fail "first lines"; diff -u "$work/want" "$work/got" >&2; }
# Every set the tool is meant to convert is listed with its id and kind.
for entry in 5:ISO-8859-2:single-byte 8:ISO-8859-5:single-byte 10:ISO-8859-7:single-byte \
  111:ISO-8859-15:single-byte 2250:WINDOWS-1250:single-byte 2252:WINDOWS-1252:single-byte \
  2028:IBM037:single-byte 2102:IBM1047:single-byte 2084:KOI8-R:single-byte 17:SHIFT_JIS:multi-byte \
  18:EUC-JP:multi-byte 38:EUC-KR:multi-byte 2026:BIG5:multi-byte 113:GBK:multi-byte 854:GB18030:multi-byte \
  873:UTF-8:Unicode 871:CESU-8:Unicode 872:UTF-EBCDIC:Unicode 2002:UTF-16LE:Unicode 1018:UTF-32BE:Unicode \
  939:IBM939:shift-sensitive; do
  id=${entry%%:*} rest=${entry#*:}
  set_name=${rest%%:*} kind=${rest#*:}
  printf '%s\n' "$charsets_out" | grep -Eq "^ +[0-9]+ +$id  $set_name +$kind +[0-9]+\$" ||
    fail "no line for $set_name (id $id, $kind)"
done

# The sample each set is round-tripped with, beside a line of ASCII: text the
# set can represent, in UTF-8.
unicode_sample='Grüße, 日本語, 한국어, Ελληνικά, Кириллица, 😀 𐐨 U+10FFFF:􏿿 U+FFFD:�'
sample_of() {
  case $1 in
  ISO-8859-1 | IBM037 | IBM1047) printf '%s' 'Grüße, café, naïve, ¿año? ½ © ÿ' ;;
  WINDOWS-1252) printf '%s' 'Grüße, café, naïve, ¿año? € “quoted” – ÿ' ;;
  ISO-8859-2 | WINDOWS-1250) printf '%s' 'Zażółć gęślą jaźń; Příliš žluťoučký kůň' ;;
  ISO-8859-5 | KOI8-R) printf '%s' 'Съешь же ещё этих мягких булок' ;;
  ISO-8859-7) printf '%s' 'Ξεσκεπάζω την ψυχοφθόρα βδελυγμία' ;;
  ISO-8859-15) printf '%s' '€ Šš Žž Œœ Ÿ café' ;;
  SHIFT_JIS | EUC-JP | IBM939) printf '%s' '日本語のテキスト、カタカナ。漢字' ;;
  EUC-KR) printf '%s' '한국어 텍스트, 漢字' ;;
  BIG5) printf '%s' '中文繁體字，測試。' ;;
  GBK) printf '%s' '中文简体字，测试。' ;;
  GB18030 | UTF-8 | CESU-8 | UTF-EBCDIC | UTF-16 | UTF-16LE | UTF-32BE) printf '%s' "$unicode_sample" ;;
  esac
}

# Every listed set: UTF-8 -> set -> UTF-8 gives the text back, strictly.
for set_name in $(printf '%s\n' "$charsets_out" | sed -n '2,$s/^ *[0-9]* *[0-9]*  \([^ ]*\) .*/\1/p'); do
  name="round trip through $set_name"
  args="convert --to $set_name --strict, then back"
  cases=$((cases + 1))
  # (Shift_JIS, as the C library maps it, has a yen sign and an overline where
  # ASCII has a backslash and a tilde: the line leaves them out.)
  { printf 'The quick brown fox, 0123456789 (#$%%&*+-/:;<=>?@[]^_{|}).\n'; sample_of "$set_name"; printf '\n'; } \
    >"$work/sample"
  "$lxu" convert --to "$set_name" --strict "$work/sample" >"$work/mid" 2>"$work/err"
  rc=$?
  [ "$rc" -eq 0 ] || fail "to $set_name: exit code $rc ($(cat "$work/err"))"
  "$lxu" convert --from "$set_name" --strict - <"$work/mid" >"$work/back" 2>"$work/err"
  rc=$?
  [ "$rc" -eq 0 ] || fail "from $set_name: exit code $rc ($(cat "$work/err"))"
  cmp -s "$work/sample" "$work/back" || fail "the text did not come back: $(cat "$work/back")"
done

# check_bytes NAME EXIT HEX ARGS...: stdout, as hex bytes, must be HEX, stderr
# empty; the input is $feed.
check_bytes() {
  name=$1 want_rc=$2 want_hex=$3
  shift 3
  args="$*"
  cases=$((cases + 1))
  run "$@"
  got_hex=$(od -An -tx1 -v "$work/out" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')
  [ "$rc" -eq "$want_rc" ] || fail "exit code $rc, expected $want_rc (stderr: $err)"
  [ "$got_hex" = "$want_hex" ] || fail "output $got_hex, expected $want_hex"
  [ -z "$err" ] || fail "unexpected error output: $err"
}
# Substitution, the default: undecodable bytes read as U+FFFD, unrepresentable
# characters become the target's substitute; --substitute says the same.
feed='a\377b'
check_bytes "undecodable byte reads as U+FFFD" 0 "00 61 ff fd 00 62" convert --to utf-16
feed='a\303\251\342\202\254'
check_bytes "unrepresentable characters become the substitute" 0 "61 3f 3f" convert --to US7ASCII
check_bytes "--substitute is the default" 0 "61 3f 3f" convert --substitute --to us7ascii -
feed='\000a\330\000\000b'
check_bytes "a lone surrogate passes between the UTF-16 sets" 0 "61 00 00 d8 62 00" \
  convert --from UTF-16 --to UTF-16LE
feed='\000a\330\000\000b'
check_bytes "a lone surrogate has no UTF-8 form" 0 "61 ef bf bd 62" convert --from UTF-16
# A U+FFFD of the text and a '?' of the text are no errors, even strictly.
feed='a\357\277\275?'
check_bytes "U+FFFD and '?' of the text pass --strict" 0 "00 61 ff fd 00 3f" convert --strict --to UTF-16
feed='?\303\251'
check_bytes "a '?' of the text is no unmappable character" 0 "3f e9" convert --strict --to ISO-8859-1

# check_stops NAME ERROR HEX ARGS...: a strict conversion stops with exit code 3
# and the error line, having written HEX (the text before the problem).
check_stops() {
  name=$1 want_err=$2 want_hex=$3
  shift 3
  args="$*"
  cases=$((cases + 1))
  run "$@"
  got_hex=$(od -An -tx1 -v "$work/out" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')
  [ "$rc" -eq 3 ] || fail "exit code $rc, expected 3 (stderr: $err)"
  [ "$err" = "lxu: $want_err" ] || fail "stderr '$err', expected 'lxu: $want_err'"
  [ "$got_hex" = "$want_hex" ] || fail "output '$got_hex', expected '$want_hex'"
}
feed='ab\377cd'
check_stops "--strict at a malformed byte" "malformed UTF-8 input (0xFF) at byte 2" "61 62" convert --strict
feed='a\343\201b'
check_stops "--strict at a cut sequence" "malformed UTF-8 input (0xE3 0x81) at byte 1" "00 61" \
  convert --strict --to UTF-16 -
feed='a\343\201'
check_stops "--strict at a sequence cut by the end" "malformed UTF-8 input (0xE3 0x81) at byte 1" "61" \
  convert --strict --to ISO-8859-1
feed='x\303\251y\342\202\254z'
check_stops "--strict at an unmappable character" "U+20AC cannot be written in ISO-8859-1, at byte 4" \
  "78 e9 79" convert --strict --to iso-8859-1
feed='\000x\330\075\336\000'
check_stops "--strict at a supplementary character" "U+1F600 cannot be written in ISO-8859-1, at byte 2" \
  "78" convert --strict --from UTF-16 --to ISO-8859-1
feed='\000x\334\000'
check_stops "--strict at a lone surrogate" "U+DC00 cannot be written in UTF-8, at byte 2" "78" \
  convert --strict --from UTF-16

# Chunks of 64 KiB: characters cut by a chunk's end are carried whole to the
# next, and offsets count from the start of the input.
head -c 65535 /dev/zero | tr '\0' a >"$work/as"
chunked() { # chunked NAME FROM TO BYTES-AFTER (printf format): a round trip
  name=$1
  args="convert --from $2 --to $3 (a character at byte 65535), and back"
  cases=$((cases + 1))
  { cat "$work/as"; printf "$4"; } >"$work/big"
  if "$lxu" convert --strict --from "$2" --to "$3" "$work/big" >"$work/mid" 2>"$work/err" &&
    "$lxu" convert --strict --from "$3" --to "$2" "$work/mid" >"$work/back" 2>>"$work/err"; then
    cmp -s "$work/big" "$work/back" || fail "the text did not come back"
  else
    fail "failed: $(cat "$work/err")"
  fi
}
chunked "UTF-8 character across the chunk end" UTF-8 UTF-16 '\342\202\254b\360\237\230\200'
chunked "UTF-8 4-byte character across the chunk end" UTF-8 UTF-16LE 'aa\360\237\230\200b'
chunked "CESU-8 pair across the chunk end" CESU-8 UTF-8 '\355\240\275\355\270\200b'
chunked "UTF-16 pair across the chunk end" UTF-16 UTF-8 'a\330\075\336\000\000b'
chunked "Shift_JIS character across the chunk end" SHIFT_JIS UTF-8 '\223\372\226\173b'
chunked "GB18030 4-byte code across the chunk end" GB18030 UTF-8 '\201\060\201\060b\225\062\202\066'
chunked "EUC-JP 3-byte code across the chunk end" EUC-JP UTF-16 '\217\260\241b'
chunked "UTF-EBCDIC character across the chunk end" UTF-EBCDIC UTF-8 "$(printf 'a\342\202\254b' |
  "$lxu" convert --to UTF-EBCDIC | od -An -to1 -v | tr -s ' \n' '  ' | sed 's/ \([0-7]\)/\\\1/g; s/ //g')"
# A run of double-byte characters longer than a chunk: the shift state goes on
# into the next chunk, and the output is one run, with one shift-out.
name="IBM939 double-byte run across chunks"
args="convert --to IBM939 (40000 double-byte characters), and back"
cases=$((cases + 1))
{ printf 'ab'; i=0; while [ $i -lt 400 ]; do printf '%s' '日本語のテキスト、カタカナ。漢字日本語のテキスト、カタカナ。漢字日本語のテキスト、カタカナ。漢字日本語のテキスト、カタカナ。漢字日本語のテキスト、カタカナ。漢字漢字漢字漢字漢字'; i=$((i + 1)); done; printf 'cd\n'; } >"$work/big"
if "$lxu" convert --strict --to IBM939 "$work/big" >"$work/mid" 2>"$work/err" &&
  "$lxu" convert --strict --from IBM939 "$work/mid" >"$work/back" 2>>"$work/err"; then
  cmp -s "$work/big" "$work/back" || fail "the text did not come back"
  [ "$(tr -dc '\016' <"$work/mid" | wc -c)" -eq 1 ] || fail "more than one shift-out"
  [ "$(tr -dc '\017' <"$work/mid" | wc -c)" -eq 1 ] || fail "more than one shift-in"
else
  fail "failed: $(cat "$work/err")"
fi
name="--strict offset past the first chunk"
args="convert --strict (a bad byte at 65537)"
cases=$((cases + 1))
{ cat "$work/as"; printf 'bc\377d'; } >"$work/big"
"$lxu" convert --strict --to UTF-16 "$work/big" >"$work/out" 2>"$work/err"
rc=$?
[ "$rc" -eq 3 ] || fail "exit code $rc"
[ "$(cat "$work/err")" = "lxu: malformed UTF-8 input (0xFF) at byte 65537" ] || fail "stderr: $(cat "$work/err")"
[ "$(wc -c <"$work/out")" -eq 131074 ] || fail "$(wc -c <"$work/out") bytes written, expected 131074"

# Input and set errors.
feed=''
check "empty input" 0 convert --to UTF-16 </dev/null
check_error "missing file" 3 "cannot read '$work/none': No such file or directory" convert "$work/none"
check_error "a directory" 3 "cannot read '$work': Is a directory" convert "$work"
check_error "unknown --from" 2 "unknown character set 'LATIN-9' for --from; 'lxu charsets' lists them" \
  convert --from LATIN-9
check_error "unknown --to" 2 "unknown character set 'UTF8' for --to; 'lxu charsets' lists them" convert --to UTF8
check_error "--strict with --substitute" 2 "--strict and --substitute exclude each other" \
  convert --strict --substitute
check_error "two files" 2 "too many arguments" convert a b

# ---- usage -----------------------------------------------------------------
name="no command"
run
[ "$rc" -eq 2 ] || fail "exit code $rc, expected 2"
case "$err" in "Usage: lxu "*) ;; *) fail "no usage on stderr: $err" ;; esac
check_error "unknown command" 2 "unknown command 'frobnicate'" frobnicate
check_error "unknown option" 2 "unknown option '--bogus'; 'lxu help find' lists its options" find --bogus a b
check_error "missing option value" 2 "option --nth needs a value" find a b --nth
check_error "too many arguments" 2 "too many arguments; usage: lxu char TEXT" char a b
check_error "empty language" 2 "--lang needs a language" --lang= char a
for command in char validate compare find search count pad trim segment number ident xmlname lang convert charsets \
  msg; do
  name="help of $command"
  args="help $command"
  cases=$((cases + 1))
  run help "$command"
  [ "$rc" -eq 0 ] || fail "exit code $rc"
  case "$out" in "Usage: lxu [--lang NAME] [--escapes] $command"*) ;; *) fail "no usage line: $out" ;; esac
  help_text=$out
  run "$command" --help
  [ "$rc" -eq 0 ] && [ "$out" = "$help_text" ] || fail "--help differs from help $command"
done

# ---- errors in the session's language -------------------------------------
# check_says NAME EXIT TEXT ARGS...: stderr must be exactly the line "lxu: TEXT",
# stdout empty, the exit code EXIT.
check_says() {
  name=$1 want_rc=$2 want_err=$3
  shift 3
  args="$*"
  cases=$((cases + 1))
  run "$@"
  [ "$rc" -eq "$want_rc" ] || fail "exit code $rc, expected $want_rc (stderr: $err)"
  [ "$err" = "lxu: $want_err" ] || fail "stderr '$err', expected 'lxu: $want_err'"
  [ -z "$out" ] || fail "unexpected output: $out"
}
feed=''
check_says "an unknown command in German" 2 "unbekannter Befehl 'frobnicate'; 'lxu --help' listet die Befehle auf" \
  --lang GERMAN frobnicate
check_says "an unknown command in Japanese" 2 \
  "不明なコマンド「frobnicate」です。「lxu --help」でコマンドの一覧を表示できます" --lang JAPANESE frobnicate
check_says "an unknown command in Traditional Chinese, from the Simplified Chinese files" 2 \
  "未知命令“frobnicate”；“lxu --help”列出所有命令" --lang TRADITIONAL-CHINESE frobnicate
check_says "an unknown command in Spanish, from the base language" 2 \
  "unknown command 'frobnicate'; 'lxu --help' lists the commands" --lang SPANISH frobnicate
# The reason of a decoding error is a message of its own, in the same language.
check_says "invalid UTF-8 in German" 3 "ungültiges UTF-8 in TEXT bei Byte 2: einzelnes Folgebyte 0x80" \
  --lang GERMAN char "$(printf 'ab\200')"
check_says "a bad escape in Japanese, the backslash filled in" 3 \
  'TEXT のバイト オフセット 0 のエスケープが正しくありません: エスケープ \u にはちょうど4桁の16進数字が必要です' \
  --lang JAPANESE -e char '\uD80'
feed='ok\nbad\377x\n'
name="validate in German"
args="--lang GERMAN validate"
cases=$((cases + 1))
run --lang GERMAN validate
[ "$rc" -eq 3 ] || fail "exit code $rc, expected 3"
[ "$out" = "1: valid (2 units)" ] || fail "output before the error: $out"
[ "$err" = "lxu: ungültiges UTF-8 in Zeile 2 bei Byte 3 der Zeile (Byte 6 der Eingabe): Byte 0xFF kommt in UTF-8 nie vor" ] ||
  fail "error: $err"
feed=''
# An error found before --lang is read is given in its language too.
check_says "an option before --lang" 2 \
  "unbekannte Option '--bogus'; 'lxu help find' listet die Optionen des Befehls auf" \
  find --bogus a b --lang GERMAN
# A language that cannot be set up gives way to the environment's, else to the
# base language.
name="a bad --lang, in the environment's language"
args="--lang NOSUCHLANGUAGE char a (NLSCORE_LANGUAGE=GERMAN)"
cases=$((cases + 1))
NLSCORE_LANGUAGE=GERMAN "$lxu" --lang NOSUCHLANGUAGE char a >"$work/out" 2>"$work/err"
rc=$?
[ "$rc" -eq 4 ] || fail "exit code $rc, expected 4"
[ "$(cat "$work/err")" = "lxu: die Sprache \"NOSUCHLANGUAGE\" kann nicht eingerichtet werden: unknown language 'NOSUCHLANGUAGE' in language name 'NOSUCHLANGUAGE'" ] ||
  fail "stderr: $(cat "$work/err")"
name="an empty --lang, in the environment's language"
args="--lang= char a (NLSCORE_LANGUAGE=JAPANESE)"
cases=$((cases + 1))
NLSCORE_LANGUAGE=JAPANESE "$lxu" --lang= char a >"$work/out" 2>"$work/err"
rc=$?
[ "$rc" -eq 2 ] || fail "exit code $rc, expected 2"
[ "$(cat "$work/err")" = "lxu: --lang には言語が必要です (例: --lang AMERICAN_AMERICA.US7ASCII)" ] ||
  fail "stderr: $(cat "$work/err")"
# Without message files of the language the base language's are used; without
# any, the built-in texts.
mkdir "$work/nomessages" "$work/usonly"
cp "$messages/lxu-cli-us.nlm" "$work/usonly/"
for dir in nomessages usonly; do
  name="an unknown command in German with the message files of $dir"
  args="--lang GERMAN frobnicate (NLSCORE_MESSAGE_DIR=$work/$dir)"
  cases=$((cases + 1))
  NLSCORE_MESSAGE_DIR="$work/$dir" "$lxu" --lang GERMAN frobnicate >"$work/out" 2>"$work/err"
  rc=$?
  [ "$rc" -eq 2 ] || fail "exit code $rc, expected 2"
  [ "$(cat "$work/err")" = "lxu: unknown command 'frobnicate'; 'lxu --help' lists the commands" ] ||
    fail "stderr: $(cat "$work/err")"
done
if [ -w /dev/full ]; then
  args="--lang FRENCH char a >/dev/full"
  "$lxu" --lang FRENCH char a >/dev/full 2>"$work/err"
  rc=$? err=$(cat "$work/err")
  check_failed "a write error in French" 5 "impossible d’écrire la sortie standard : No space left on device"
fi

# ---- msg -------------------------------------------------------------------
# One line per number: the number, the outcome and the text, tab-separated; a
# line feed in a text shows as \n.
check "msg in German" 0 msg --lang GERMAN lxu cli 101 <<'EOF'
101	primary	unbekannter Befehl '%1'; 'lxu --help' listet die Befehle auf
EOF
check "msg in French, --lang after the arguments" 0 msg lxu cli 104 --lang FRENCH <<'EOF'
104	primary	l’option %1 demande une valeur
EOF
check "msg in Japanese" 0 msg --lang JAPANESE lxu cli 104 <<'EOF'
104	primary	オプション %1 には値が必要です
EOF
check "msg in Japanese, in a language of another set" 0 msg --lang JAPANESE_JAPAN.SHIFT_JIS lxu cli 104 <<'EOF'
104	primary	オプション %1 には値が必要です
EOF
check "msg in Simplified Chinese" 0 msg --lang SIMPLIFIED-CHINESE lxu cli 104 <<'EOF'
104	primary	选项 %1 需要一个值
EOF
check "msg in Traditional Chinese reaches the Simplified Chinese files" 0 \
  msg --lang TRADITIONAL-CHINESE lxu cli 104 <<'EOF'
104	primary	选项 %1 需要一个值
EOF
check "msg in Spanish falls back to the base language" 0 msg --lang SPANISH lxu cli 104 901 <<'EOF'
104	primary	option %1 needs a value
901	primary	lxuPadStr wrote past the %1 units its result can take
EOF
check "msg in the base language" 0 msg lxu cli 104 <<'EOF'
104	primary	option %1 needs a value
EOF
# Internal faults are in the base language only: each language reaches them as
# fallback, also when asked again (from the cache then).
for language in GERMAN FRENCH JAPANESE SIMPLIFIED-CHINESE TRADITIONAL-CHINESE; do
  check "msg in $language of messages only the base language has" 0 \
    msg --lang $language lxu cli 901 922 901 <<'EOF'
901	fallback	lxuPadStr wrote past the %1 units its result can take
922	fallback	internal error
901	fallback	lxuPadStr wrote past the %1 units its result can take
EOF
done
check "msg with secondary texts" 0 msg --lang GERMAN --second lxu cli 101 901 250 <<'EOF'
101	primary	unbekannter Befehl '%1'; 'lxu --help' listet die Befehle auf
	Ursache: '%1' ist kein Befehl des Werkzeugs.\nAbhilfe: Schreibweise prüfen; 'lxu --help' listet alle Befehle auf.
901	fallback	lxuPadStr wrote past the %1 units its result can take
	Cause: a library function broke its contract: a fault of lxu.\nAction: report it, with the command line that shows it.
250	primary	Backslash am Ende des Textes (für einen Backslash %1 schreiben)
EOF
check "msg with secondary texts in Simplified Chinese" 0 msg --lang SIMPLIFIED-CHINESE --second lxu cli 123 <<'EOF'
123	primary	count 需要一种单位：--codepoints、--elements 或 --columns
	原因：count 没有默认单位。\n解决方法：加上 --codepoints、--elements 或 --columns。
EOF
check "msg with secondary texts in Japanese" 0 msg --lang JAPANESE --second lxu cli 123 <<'EOF'
123	primary	count には単位が必要です: --codepoints、--elements または --columns
	原因: count には既定の単位がありません。\n対処: --codepoints、--elements または --columns を追加してください。
EOF
# Messages found nowhere: the library's not-found texts, exit code 1; numbers
# beyond 16 bits are not cut to 16 bits.
check "msg of numbers not found" 1 msg --lang GERMAN lxu cli 20 65637 101 -- -5 <<'EOF'
20	not found	Message 20 not found;  product=lxu; facility=cli\n
65637	not found	Message 65637 not found;  product=lxu; facility=cli\n
101	primary	unbekannter Befehl '%1'; 'lxu --help' listet die Befehle auf
-5	not found	Message -5 not found;  product=lxu; facility=cli\n
EOF
check "msg of a facility without files" 1 msg lxu nosuch 5 <<'EOF'
5	not found	Message 5 not found; No message file for product=lxu, facility=nosuch
EOF
check "msg from a directory" 0 msg --dir "$messages" --lang JAPANESE lxu cli 104 <<'EOF'
104	primary	オプション %1 には値が必要です
EOF
check "msg from a directory with the base language only" 0 msg --dir "$work/usonly" --lang JAPANESE lxu cli 104 <<'EOF'
104	primary	option %1 needs a value
EOF
check "msg from a directory without files" 1 msg --dir "$work/nomessages" lxu cli 104 <<'EOF'
104	not found	Message 104 not found; No message file for product=lxu, facility=cli
EOF
check_says "msg of a bad number" 2 "N needs a whole number from -2147483648 to 2147483647, not '1x'" msg lxu cli 1x
check_says "msg of a number beyond 32 bits" 2 \
  "N needs a whole number from -2147483648 to 2147483647, not '2147483648'" msg lxu cli 2147483648
check_says "msg with too few arguments" 2 \
  "too few arguments; usage: lxu msg [--second] [--dir DIR] PRODUCT FACILITY N... | msg --check FILE..." msg lxu cli
check_says "msg with a directory not in ASCII" 2 \
  "--dir needs a directory of at most 255 ASCII characters, not '/tmp/é'" msg --dir /tmp/é lxu cli 1
check_says "msg --check with --second" 2 "--check takes message files only, not --second" msg --check --second x
check_says "msg in an unknown language" 4 \
  "cannot set up the language \"NOSUCHLANGUAGE\": unknown language 'NOSUCHLANGUAGE' in language name 'NOSUCHLANGUAGE'" \
  msg --lang NOSUCHLANGUAGE lxu cli 1

# msg --check: every built file is well-formed; a copy with any one byte changed,
# or cut short, or longer, is refused with a reason; a missing file is named.
name="msg --check of the built files"
args="msg --check $messages/*.nlm"
cases=$((cases + 1))
run msg --check "$messages"/*.nlm
[ "$rc" -eq 0 ] || fail "exit code $rc (stderr: $err)"
[ -z "$err" ] || fail "unexpected error output: $err"
for file in "$messages"/*.nlm; do
  printf '%s\n' "$out" | grep -qxF "$file: ok" || fail "no 'ok' for $file: $out"
done
[ "$(printf '%s\n' "$out" | wc -l)" -eq "$(ls "$messages"/*.nlm | wc -l)" ] || fail "output: $out"
german="$messages/lxu-cli-de.nlm"
size=$(wc -c <"$german")
# refused NAME FILE: msg --check FILE prints the one line "FILE: <reason>" and
# exits with 3.
refused() {
  name=$1
  args="msg --check $2"
  cases=$((cases + 1))
  run msg --check "$2"
  [ "$rc" -eq 3 ] || fail "exit code $rc, expected 3 (output: $out; stderr: $err)"
  case "$out" in
  "$2: ok" | "$2: ") fail "not refused with a reason: $out" ;;
  "$2: "*) ;;
  *) fail "output: $out" ;;
  esac
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "more than one line: $out"
  [ -z "$err" ] || fail "unexpected error output: $err"
}
# One byte changed in the magic, the version, the checksum, the range index, the
# first text block, a secondary block and the last byte.
for at in 0 8 24 512 1030 $((size - 4096)) $((size - 1)); do
  cp "$german" "$work/changed.nlm"
  byte=$(od -An -tu1 -j "$at" -N1 "$german" | tr -d ' ')
  # shellcheck disable=SC2059 # the format is the octal escape of the new byte
  printf "\\$(printf '%03o' $((byte ^ 255)))" | dd of="$work/changed.nlm" bs=1 seek="$at" conv=notrunc 2>/dev/null
  cmp -s "$german" "$work/changed.nlm" && fail "byte $at was not changed"
  refused "msg --check of a file with byte $at changed" "$work/changed.nlm"
done
for keep in 0 100 512 1024 $((size - 512)) $((size - 1)); do
  head -c "$keep" "$german" >"$work/cut.nlm"
  refused "msg --check of a file cut to $keep bytes" "$work/cut.nlm"
done
{
  cat "$german"
  printf 'x'
} >"$work/longer.nlm"
refused "msg --check of a file one byte longer" "$work/longer.nlm"
refused "msg --check of a text file" "$languages"
name="msg --check of files well-formed, refused and missing"
args="msg --check (three files)"
cases=$((cases + 1))
run msg --check "$german" "$work/cut.nlm" "$work/none.nlm"
[ "$rc" -eq 3 ] || fail "exit code $rc, expected 3"
[ "$(printf '%s\n' "$out" | head -1)" = "$german: ok" ] || fail "output: $out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 2 ] || fail "output: $out"
[ "$err" = "lxu: cannot read '$work/none.nlm': No such file or directory" ] || fail "stderr: $err"
name="msg --check of standard input"
args="msg --check - <$german"
cases=$((cases + 1))
"$lxu" msg --check - <"$german" >"$work/out" 2>"$work/err"
rc=$?
[ "$rc" -eq 0 ] && [ "$(cat "$work/out")" = "-: ok" ] || fail "exit code $rc, output $(cat "$work/out")"

if [ "$failures" -ne 0 ]; then
  echo "cliEndToEnd: $failures failures in $cases checks" >&2
  exit 1
fi
echo "cliEndToEnd: all $cases checks passed"
