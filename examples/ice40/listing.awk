# Checks a listing before a board's build, and shows the line that the board will send for it,
# as text_uart sends it: each word's high byte as a character (a blank for the blank's 0000), up
# to the last word that is not 0000. Refuses a file that is not a listing, and one of no word or
# of more words than the board's memory holds, with a message and status 1.
#
#   awk -v board=BOARD -v depth=WORDS -v name=LISTING -f listing.awk FILE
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
{
    for (field = 1; field <= NF; field++) {
        word = tolower($field)
        if (word !~ /^[0-9a-f][0-9a-f][0-9a-f][0-9a-f]$/) {
            refuse(name " is not a listing: \"" $field "\", on its line " NR ", is not a word of four" \
                " hexadecimal digits. Give LISTING the file that hexwords wrote, not the text")
        }
        if (++words > depth) continue
        text = text (word == "0000" ? " " : shown(int(hex_value(word) / 256)))
        if (word != "0000") sent = length(text)
    }
}
END {
    if (refused) exit 1
    if (words == 0) refuse(name " holds no word: there is no text to send")
    if (words > depth) refuse(name " holds " words " words, more than the " depth " of the " board "'s memory")
    printf "%s: %d word%s, of the %d that the %s's memory holds; the board will send, once a second:\n", \
        name, words, words == 1 ? "" : "s", depth, board
    print substr(text, 1, sent)
}
