// Shows the text that a memory holds on a monitor, 640 x 480 pixels at 60 frames a second: 30
// rows of 80 characters, each a cell 8 pixels wide and 16 high, light on a dark blue, and
// nothing at all (every colour 0) outside the picture. The memory holds the screen's words row
// after row, 80 a row; a cell whose word is 0000, a listing's blank, is blank, and any other
// shows the glyph of its word's high byte from the font (FONT: 16 rows of 8 pixels for each
// code from 0x00 to 0x7F, two rows a word; a code from 0x80 on shows 0x7F's).
//
// A pixel takes three clocks from the beam's position to the pins: its cell's word is read, then
// its glyph's rows, then the pixel is picked from them into the output flip-flops. The syncs and
// the data enable go through as many flip-flops, so that everything leaves the design together,
// from flip-flops, with no logic between them and the pins.
module text_screen #(
    parameter SCREEN = "screen.hex",  // the screen's words: 2,560, of which 2,400 are shown
    parameter FONT = "font.hex",
    parameter COLOUR_BITS = 4         // of each of red, green and blue
) (
    input wire pixel_clock,           // 25.175 MHz, or as near as the board comes
    output reg hsync = 1'b1,          // both syncs active low
    output reg vsync = 1'b1,
    output reg data_enable = 1'b0,    // high for the 640 x 480 pixels of the picture
    output reg [COLOUR_BITS - 1:0] red = 0,
    output reg [COLOUR_BITS - 1:0] green = 0,
    output reg [COLOUR_BITS - 1:0] blue = 0
);
  // 640 x 480 at 60 Hz: a line is 800 clocks, 640 of them shown, then its front porch, sync
  // pulse and back porch; a frame is 525 lines, 480 of them shown, and the same after them.
  localparam WIDTH = 640, LINE = 800, HSYNC_START = 656, HSYNC_END = 752;
  localparam HEIGHT = 480, FRAME = 525, VSYNC_START = 490, VSYNC_END = 492;
  localparam COLUMNS = 80, WORDS = 2560; // the memory: ten block memories of 256 words

  // The beam: pixel x of line y, from the first line after the picture, so that the first frame
  // starts a third of a millisecond after the FPGA does; and the first word of the row of cells
  // that line y crosses.
  reg [9:0] x = 0, y = HEIGHT;
  reg [11:0] row_start = 0;
  wire shown = x < WIDTH && y < HEIGHT;
  always @(posedge pixel_clock) begin
    if (x == LINE - 1) begin
      x <= 0;
      if (y == FRAME - 1) begin
        y <= 0;
        row_start <= 0;
      end else begin
        y <= y + 1;
        if (y < HEIGHT && y[3:0] == 4'd15) row_start <= row_start + COLUMNS;
      end
    end else begin
      x <= x + 1;
    end
  end

  // The cell's word, a clock later; its glyph's two rows, a clock after that. What each stage
  // needs of the beam goes along with it.
  wire [15:0] word, glyph_rows;
  text_rom #(.LISTING(SCREEN), .DEPTH(WORDS)) screen (
      .clock(pixel_clock), .address(row_start + x[9:3]), .word(word));
  reg [2:0] column_1 = 0, column_2 = 0; // the pixel's column in its cell
  reg [3:0] line_1 = 0;                 // the line's row in its cell
  reg lower_2 = 0;                      // whether that row is the lower of a word's two
  reg blank_2 = 0;                      // whether the cell's word is 0000
  reg [1:0] shown_of = 0, in_hsync_of = 0, in_vsync_of = 0; // a clock's worth in each bit
  always @(posedge pixel_clock) begin
    column_1 <= x[2:0];
    line_1 <= y[3:0];
    column_2 <= column_1;
    lower_2 <= line_1[0];
    blank_2 <= word == 16'h0000;
    shown_of <= {shown_of[0], shown};
    in_hsync_of <= {in_hsync_of[0], x >= HSYNC_START && x < HSYNC_END};
    in_vsync_of <= {in_vsync_of[0], y >= VSYNC_START && y < VSYNC_END};
  end
  wire [6:0] glyph = word[15] ? 7'h7f : word[14:8];
  text_rom #(.LISTING(FONT), .DEPTH(1024)) font (
      .clock(pixel_clock), .address({glyph, line_1[3:1]}), .word(glyph_rows));
  wire [7:0] row = lower_2 ? glyph_rows[7:0] : glyph_rows[15:8];
  wire lit = !blank_2 && row[~column_2]; // the leftmost pixel is the row's highest bit

  // Light text, the full level of every colour, on a blue a quarter of the full level.
  localparam [COLOUR_BITS - 1:0] FULL = {COLOUR_BITS{1'b1}}, DARK = 1 << (COLOUR_BITS - 2);
  always @(posedge pixel_clock) begin
    hsync <= !in_hsync_of[1];
    vsync <= !in_vsync_of[1];
    data_enable <= shown_of[1];
    red <= shown_of[1] && lit ? FULL : 0;
    green <= shown_of[1] && lit ? FULL : 0;
    blue <= !shown_of[1] ? 0 : lit ? FULL : DARK;
  end
endmodule
