// The text on a monitor through a DVI transmitter (1BitSquared's 12-bit DVI PMOD on the
// iCEBreaker, which drives an HDMI or DVI monitor): text_screen's syncs, data enable and colours,
// and the pixel clock, which the transmitter takes them on. The clock leaves through the pin's
// own DDR flip-flops, low in each clock's first half and high in its second, so that its rising
// edge comes in the middle of each pixel, where the data is steady.
module text_dvi #(
    parameter SCREEN = "screen.hex", // the screen's words, laid out from a listing
    parameter FONT = "font.hex",
    parameter COLOUR_BITS = 4,
    parameter PLL = 0,               // screen_clock's
    parameter DIVR = 0,
    parameter DIVF = 0,
    parameter DIVQ = 0,
    parameter FILTER_RANGE = 0
) (
    input wire clock,
    output wire pixel_clock,
    output wire hsync,
    output wire vsync,
    output wire data_enable,
    output wire [COLOUR_BITS - 1:0] red,
    output wire [COLOUR_BITS - 1:0] green,
    output wire [COLOUR_BITS - 1:0] blue
);
  wire pixel;
  screen_clock #(.PLL(PLL), .DIVR(DIVR), .DIVF(DIVF), .DIVQ(DIVQ), .FILTER_RANGE(FILTER_RANGE)) pixels (
      .clock(clock), .pixel_clock(pixel));
  SB_IO #(.PIN_TYPE(6'b010000)) clock_pin ( // an output through the DDR flip-flops
      .PACKAGE_PIN(pixel_clock), .OUTPUT_CLK(pixel), .D_OUT_0(1'b0), .D_OUT_1(1'b1));
  text_screen #(.SCREEN(SCREEN), .FONT(FONT), .COLOUR_BITS(COLOUR_BITS)) text (
      .pixel_clock(pixel), .hsync(hsync), .vsync(vsync), .data_enable(data_enable),
      .red(red), .green(green), .blue(blue));
endmodule
