# The awk peer: every non-empty line that occurs more than once, as "[N]<tab>line", grouped,
# groups in the order of their first lines. Lines end at LF, as in the timed files.
# Each occurrence links to the next one of the same text, so that no list is ever copied;
# a text seen once holds its line number negated.
$0 == "" { next }
$0 in last {
    previous = last[$0]
    if (previous < 0) {
        previous = -previous
        groupText[previous] = $0
    }
    following[previous] = NR
    last[$0] = NR
    next
}
{ last[$0] = -NR }
END {
    for (n = 1; n <= NR; n++) {
        if (!(n in groupText)) {
            continue
        }
        text = groupText[n]
        for (line = n; ; line = following[line]) {
            print "[" line "]\t" text
            if (!(line in following)) {
                break
            }
        }
    }
}
