# Checks a listing before a board's build, and shows what the board will do with it. Refuses a
# file that is not a listing, and one of no word, with a message and status 1. Then, for the
# design that sends the text (no columns given): refuses more words than the board's memory
# holds, and shows the line that the board will send, as text_uart sends it: each word's high
# byte as a character (a blank for the blank's 0000), up to the last word that is not 0000.
# For the screen (columns and rows given): lays the listing out on the screen, each of its lines
# from the start of a row and a line of more than columns words going on in the next row;
# refuses a listing that takes more rows than the screen has; shows the rows; and writes the
# screen's memory to the file out: the rows' words, each row filled up with 0000, then 0000 to
# the memory's depth.
#
#   awk -v board=BOARD -v depth=WORDS -v name=LISTING -f listing.awk FILE
#   awk -v board=BOARD -v depth=WORDS -v columns=80 -v rows=30 -v out=FILE -v name=LISTING \
#       -f listing.awk FILE
function refuse(message) {
    print message
    refused = 1
    exit 1
}
function hex_value(word,    value, i) {
    value = 0
    for (i = 1; i <= length(word); i++) value = value * 16 + index("0123456789abcdef", substr(word, i, 1)) - 1
    return value
}
# The character as a terminal shows it; anything a hexwords listing never holds as its hex code.
function shown(code) {
    return code >= 32 && code < 127 ? sprintf("%c", code) : sprintf("\\x%02x", code)
}
function character(word) {
    return word == "0000" ? " " : shown(int(hex_value(word) / 256))
}
# A new row of the screen, kept while the screen has room for it.
function new_row() {
    if (++taken <= rows) row_text[taken] = ""
    in_row = 0
}
{
    if (columns) new_row()
    for (field = 1; field <= NF; field++) {
        word = tolower($field)
        if (word !~ /^[0-9a-f][0-9a-f][0-9a-f][0-9a-f]$/) {
            refuse(name " is not a listing: \"" $field "\", on its line " NR ", is not a word of four" \
                " hexadecimal digits. Give LISTING the file that hexwords wrote, not the text")
        }
        words++
        if (columns) {
            if (in_row == columns) new_row()
            in_row++
            if (taken <= rows) {
                row_words[taken, in_row] = word
                row_text[taken] = row_text[taken] character(word)
            }
        } else if (words <= depth) {
            text = text character(word)
            if (word != "0000") sent = length(text)
        }
    }
}
END {
    if (refused) exit 1
    if (words == 0) refuse(name " holds no word: there is no text to " (columns ? "show" : "send"))
    if (columns) {
        if (taken > rows) {
            refuse(name " takes " taken " rows of " columns " words, more than the " rows " of the " board "'s screen")
        }
        printf "%s: %d row%s, of the %d that the %s's screen shows; the monitor will show:\n", \
            name, taken, taken == 1 ? "" : "s", rows, board
        for (row = 1; row <= taken; row++) {
            line = row_text[row]
            sub(/ +$/, "", line)
            print line
        }
        for (at = 0; at < depth; at++) {
            row = int(at / columns) + 1
            word = (row, at % columns + 1) in row_words ? row_words[row, at % columns + 1] : "0000"
            print word >out
        }
        exit
    }
    if (words > depth) refuse(name " holds " words " words, more than the " depth " of the " board "'s memory")
    printf "%s: %d word%s, of the %d that the %s's memory holds; the board will send, once a second:\n", \
        name, words, words == 1 ? "" : "s", depth, board
    print substr(text, 1, sent)
}
