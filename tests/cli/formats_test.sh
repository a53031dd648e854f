#!/usr/bin/env bash
# shellcheck disable=SC2016  # the programs given to python3 -c take the paths as arguments
# The formats other programs read, read back by other programs: JSON and CSV readers get
# every line's bytes again, and NUL-ended entries pass through xargs -0 whole.
set -u
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

check() {
    local name=$1
    shift
    checks=$((checks + 1))
    if ! "$@"; then
        echo "FAIL $name"
        failures=$((failures + 1))
    fi
}

# Each line twice: controls, quotes, backslashes, separators of lines and paragraphs, bytes
# that are not UTF-8, an overlong form, a surrogate's bytes and a long line.
python3 -c '
import sys
lines = [b"plain", b"say \"hi\" \\ back", bytes(range(1, 10)) + b"\x0b\x0c" + bytes(range(14, 32)),
         b"\x7f del", "\u2028|\u2029|\u00e9\u20ac\U0001f600".encode(), b"a\xff\xfe", b"\xc0\xaf",
         b"\xed\xa0\x80", b"tail \xe2\x82", b"x" * 100000 + b"\xf4\x90\x80\x80", b"comma, here"]
with open(sys.argv[1], "wb") as out:
    out.write(b"\n".join(lines + [b"once"] + lines) + b"\n")
' "$work/odd"

json_round_trip() {
    "$cli" --format=json "$1" 2>/dev/null >"$work/json" &&
        python3 -c '
import base64, json, sys
lines = open(sys.argv[1], "rb").read().split(b"\n")
listed = 0
for record in open(sys.argv[2], "rb").read().decode("utf-8").split("\n")[:-1]:
    group = json.loads(record)
    text = group["text"].encode("utf-8") if "text" in group else base64.b64decode(group["text_bytes"])
    assert group["count"] == len(group["lines"]), group
    for number in group["lines"]:
        assert lines[number - 1] == text, (number, text[:40])
        listed += 1
assert listed == 22, listed
' "$1" "$work/json"
}
check "JSON gives every line's bytes back" json_round_trip "$work/odd"
check "JSON is UTF-8 without controls or separators of lines" python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
text = data.decode("utf-8")
assert "\u2028" not in text and "\u2029" not in text
assert all(c >= " " for line in text.split("\n") for c in line)
' "$work/json"

csv_round_trip() {
    "$cli" --format=csv "$1" 2>/dev/null >"$work/csv" &&
        python3 -c '
import csv, io, sys
lines = open(sys.argv[1], "rb").read().split(b"\n")
records = list(csv.reader(io.StringIO(open(sys.argv[2], "rb").read().decode("latin-1"), newline="")))
assert records[0] == ["file", "line", "text"], records[0]
for name, number, text in records[1:]:
    assert name == sys.argv[1], name
    assert lines[int(number) - 1] == text.encode("latin-1"), number
assert len(records) == 23, len(records)
' "$1" "$work/csv"
}
check "CSV gives every line's bytes back" csv_round_trip "$work/odd"

# Records that hold line breaks, NUL-ended in and out.
printf 'a\nb,"c"\0x\r\ny\0a\nb,"c"\0x\r\ny\0' >"$work/records"
csv_records() {
    "$cli" -z --format=csv "$work/records" 2>/dev/null >"$work/csv0" &&
        python3 -c '
import csv, io, sys
records = open(sys.argv[1], "rb").read().split(b"\0")
assert records[-1] == b"", records[-1]
fields = [next(csv.reader(io.StringIO(record.decode(), newline=""), strict=True))
          for record in records[:-1]]
assert fields[0] == ["file", "line", "text"], fields[0]
assert [f[1:] for f in fields[1:]] == [["1", "a\nb,\"c\""], ["3", "a\nb,\"c\""], ["2", "x\r\ny"], ["4", "x\r\ny"]], fields
' "$work/csv0"
}
check "CSV records with line breaks are NUL-ended and quoted" csv_records

check "grep names standard input as grep does" test \
    "$(printf 'q\nq\n' | "$cli" --format=grep 2>/dev/null)" = "$(printf '(standard input):1:q\n(standard input):2:q')"
check "grep names the file" test \
    "$(printf 'q\nq\n' >"$work/q"; "$cli" --format=grep "$work/q" 2>/dev/null | head -n 1)" = "$work/q:1:q"

# -z is -0: the entries end with NUL as the records they list do.
check "-z ends every entry with NUL" test \
    "$(printf 'a\nb\0a\nb\0' | "$cli" -z 2>/dev/null | od -An -c | tr -s ' ')" \
    = "$(printf '[1]\ta\nb\0[2]\ta\nb\0' | od -An -c | tr -s ' ')"

# Names with line breaks, listed twice, go through xargs -0 one entry an argument.
mkdir "$work/names"
touch "$work/names/one
two" "$work/names/plain"
whole_names() {
    local entries
    entries=$({ find "$work/names" -type f -print0; find "$work/names" -type f -print0; } |
        "$cli" -0 --format=grep 2>/dev/null | xargs -0 -n 1 printf '<%s>\n' | grep -c '^<')
    [ "$entries" = 4 ]
}
check "names with line breaks pass through xargs -0 whole" whole_names

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
