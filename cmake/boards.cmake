# The boards of examples/ice40, from its board table: the first field of each row, past the
# comments and the header.
file(STRINGS ${PROJECT_SOURCE_DIR}/examples/ice40/boards.txt board_rows REGEX "^[a-z0-9-]+ *\\|")
list(POP_FRONT board_rows) # the header
set(boards "")
foreach(row ${board_rows})
    string(REGEX MATCH "^[a-z0-9-]+" board "${row}")
    list(APPEND boards ${board})
endforeach()
