// The text on a monitor through a VGA connector (the Go Board's): text_screen's syncs and
// colours go straight to the pins, whose resistors make the connector's levels.
module text_vga #(
    parameter SCREEN = "screen.hex", // the screen's words, laid out from a listing
    parameter FONT = "font.hex",
    parameter COLOUR_BITS = 3,
    parameter PLL = 0,               // screen_clock's
    parameter DIVR = 0,
    parameter DIVF = 0,
    parameter DIVQ = 0,
    parameter FILTER_RANGE = 0
) (
    input wire clock,
    output wire hsync,
    output wire vsync,
    output wire [COLOUR_BITS - 1:0] red,
    output wire [COLOUR_BITS - 1:0] green,
    output wire [COLOUR_BITS - 1:0] blue
);
  wire pixel_clock, data_enable;
  screen_clock #(.PLL(PLL), .DIVR(DIVR), .DIVF(DIVF), .DIVQ(DIVQ), .FILTER_RANGE(FILTER_RANGE)) pixels (
      .clock(clock), .pixel_clock(pixel_clock));
  text_screen #(.SCREEN(SCREEN), .FONT(FONT), .COLOUR_BITS(COLOUR_BITS)) text (
      .pixel_clock(pixel_clock), .hsync(hsync), .vsync(vsync), .data_enable(data_enable),
      .red(red), .green(green), .blue(blue));
endmodule
