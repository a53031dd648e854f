# The awk peer: every non-empty line that occurs more than once, as "[N]<tab>line", grouped,
# groups in the order of their first lines. Lines end at LF, as in the timed files.
$0 == "" { next }
$0 in first {
    later[$0] = later[$0] " " NR
    group[first[$0]] = $0
    next
}
{ first[$0] = NR }
END {
    for (n = 1; n <= NR; n++) {
        if (!(n in group)) {
            continue
        }
        text = group[n]
        print "[" n "]\t" text
        count = split(later[text], at, " ")
        for (i = 1; i <= count; i++) {
            print "[" at[i] "]\t" text
        }
    }
}
