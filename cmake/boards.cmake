# The boards of examples/ice40, as its Makefile's table names them: each row starts with the
# board's name and its FPGA.
file(STRINGS ${PROJECT_SOURCE_DIR}/examples/ice40/Makefile board_rows REGEX "^[a-z-]+ := (up5k|hx1k) ")
set(boards "")
foreach(row ${board_rows})
    string(REGEX MATCH "^[a-z-]+" board "${row}")
    list(APPEND boards ${board})
endforeach()
