# Reads the board table, boards.txt, for make and the shell: prints the named fields of a board,
# blank-separated, or with no board those of every board, a line each. A board that the table
# does not hold prints nothing, and exits with status 1.
#
#   awk -v board=BOARD -v fields='device package' -f board.awk boards.txt
#   awk -v fields=board -f board.awk boards.txt
BEGIN { FS = "|"; wanted = split(fields, names, " ") }
function trimmed(text) { gsub(/^[ \t]+|[ \t]+$/, "", text); return text }
/^#/ || !NF { next }
!header { for (i = 1; i <= NF; i++) column[trimmed($i)] = i; header = 1; next }
board == "" || trimmed($1) == board {
    line = ""
    for (i = 1; i <= wanted; i++) {
        if (!(names[i] in column)) {
            print "boards.txt has no field " names[i] >"/dev/stderr"
            failed = 2
            exit
        }
        line = line (i > 1 ? " " : "") trimmed($column[names[i]])
    }
    print line
    found = 1
}
END { exit failed ? failed : !found }
