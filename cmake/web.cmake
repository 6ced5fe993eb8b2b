# What the WebAssembly build makes besides hexwords.wasm, the WASI module:
#   npm_package  hexwords-VERSION.tgz, the hexwords command for node (npm pack): the module, its
#                launcher, the man page, README and LICENSE, and what the README links to
#   page         hexwords-VERSION.html, one file that converts in a browser, offline: the
#                conversion compiled to a module of its own, which imports nothing, inside it,
#                the VHDL example's function that reads a listing, the screen design's font, and
#                each board's released designs (boards/BOARD/random.bin, and for a board with a
#                screen boards/BOARD-screen/random.bin), which it writes a listing into, for every
#                board of examples/ice40/boards.txt
find_program(NODE node REQUIRED)
find_program(NPM npm REQUIRED)

add_executable(hexwords_page_module web/page_module.cpp)
target_link_libraries(hexwords_page_module PRIVATE hexwords_convert)
target_compile_options(hexwords_page_module PRIVATE -fno-exceptions)
target_link_options(hexwords_page_module PRIVATE -mexec-model=reactor)

# Each board's released designs, which the page writes a listing into: the Verilog design that
# sends the text, and for a board with a screen the one that shows it (in BOARD-screen), built
# for the board with random words in its memory, as a bitstream, and where each bit of that
# memory lies in it.
find_program(GNU_MAKE NAMES gmake make)
set(board_tools yosys nextpnr-ice40 icepack icebram)
set(missing_board_tools "")
foreach(tool ${board_tools})
    find_program(${tool}_program ${tool})
    if(NOT ${tool}_program)
        list(APPEND missing_board_tools ${tool})
    endif()
endforeach()
include(cmake/boards.cmake)
set(released_designs "")
set(screen_sources examples/verilog/text_rom.v examples/verilog/text_screen.v examples/verilog/screen_clock.v
    examples/verilog/text_vga.v examples/verilog/text_dvi.v examples/ice40/screen/font.hex)
foreach(board ${boards})
    foreach(design serial screen)
        if(design STREQUAL "screen" AND NOT board IN_LIST screen_boards)
            continue()
        endif()
        set(folder ${CMAKE_BINARY_DIR}/boards/${board})
        set(sources examples/ice40/serial/${board}.pcf examples/verilog/text_rom.v examples/verilog/text_uart.v)
        if(design STREQUAL "screen")
            set(folder ${folder}-screen)
            set(sources examples/ice40/screen/${board}.pcf ${screen_sources})
        endif()
        add_custom_command(OUTPUT ${folder}/random.bin ${folder}/places.bin
            COMMAND ${GNU_MAKE} -s -f ${PROJECT_SOURCE_DIR}/examples/ice40/Makefile released
                    BOARD=${board} DESIGN=${design} HDL=verilog BUILD=${folder}
            COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/web/word_places.mjs ${folder}
            DEPENDS examples/ice40/Makefile examples/ice40/boards.txt examples/ice40/board.awk ${sources}
                    web/word_places.mjs web/page/bitstream.js web/page/listing_words.js
            VERBATIM)
        list(APPEND released_designs ${folder}/random.bin ${folder}/places.bin)
    endforeach()
endforeach()

set(page ${CMAKE_BINARY_DIR}/hexwords-${PROJECT_VERSION}.html)
file(GLOB page_modules CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/page/*.js)
set(page_sources web/page/page.html.in web/page/page.css web/make_page.mjs web/board_table.mjs
    examples/ice40/boards.txt examples/ice40/screen/font.hex docs/hardware.md ${page_modules})
if(missing_board_tools OR NOT GNU_MAKE)
    add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E echo "The page carries each board's released design, which needs"
                "make, yosys, nextpnr-ice40 and IceStorm: apt-get install make yosys nextpnr-ice40"
                "fpga-icestorm fpga-icestorm-chipdb (missing: ${missing_board_tools})"
        COMMAND ${CMAKE_COMMAND} -E false)
else()
    add_custom_command(OUTPUT ${page}
        COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/web/make_page.mjs
                $<TARGET_FILE:hexwords_page_module> ${PROJECT_VERSION}
                ${PROJECT_SOURCE_DIR}/examples/vhdl/text_rom.vhd ${CMAKE_BINARY_DIR}/boards ${page}
        DEPENDS ${page_sources} examples/vhdl/text_rom.vhd hexwords_page_module ${released_designs})
endif()
add_custom_target(page DEPENDS ${page})

# The package's repository (HEXWORDS_REPOSITORY_URL), which npm's provenance checks against the
# one that publishes it; without it, the package names none.
set(npm_repository "")
if(HEXWORDS_REPOSITORY_URL)
    set(npm_repository "\n  \"repository\": { \"type\": \"git\", \"url\": \"git+${HEXWORDS_REPOSITORY_URL}.git\" },")
endif()
set(npm_stage ${CMAKE_BINARY_DIR}/npm)
configure_file(web/package.json.in ${npm_stage}/package.json @ONLY)
set(npm_package ${CMAKE_BINARY_DIR}/hexwords-${PROJECT_VERSION}.tgz)
# With the README, what it links to, as every package has it.
add_custom_command(OUTPUT ${npm_package}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${npm_stage}/docs ${npm_stage}/examples
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/hexwords.js
            $<TARGET_FILE:hexwords> ${CMAKE_BINARY_DIR}/hexwords.1 ${PROJECT_SOURCE_DIR}/README.md
            ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${npm_stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${npm_stage}/docs
    COMMAND ${CMAKE_COMMAND} -E copy ${documentation_pages} ${npm_stage}/docs
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/examples ${npm_stage}/examples
    COMMAND ${NPM} pack --quiet --pack-destination ${CMAKE_BINARY_DIR} ${npm_stage} >/dev/null
    DEPENDS web/hexwords.js hexwords ${CMAKE_BINARY_DIR}/hexwords.1 README.md LICENSE CHANGELOG.md
            ${documentation_pages} ${example_files} ${npm_stage}/package.json)
add_custom_target(npm_package DEPENDS ${npm_package})
