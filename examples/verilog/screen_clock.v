// The pixel clock of a text_screen: 25.175 MHz for 640 x 480 at 60 Hz, or as near as a board
// comes. A board whose clock is near enough gives it as it is (the Go Board's 25 MHz, 0.7%
// slow, which monitors take); another's clock, on its PLL's pin, goes through the iCE40's PLL
// with the dividers that icepll finds for it (PLL = 1: the iCEBreaker's 12 MHz gives 25.125).
module screen_clock #(
    parameter PLL = 0,
    parameter DIVR = 0,
    parameter DIVF = 0,
    parameter DIVQ = 0,
    parameter FILTER_RANGE = 0
) (
    input wire clock, // the board's
    output wire pixel_clock
);
  generate
    if (PLL) begin : through_pll
      SB_PLL40_PAD #(
          .FEEDBACK_PATH("SIMPLE"), .DIVR(DIVR), .DIVF(DIVF), .DIVQ(DIVQ), .FILTER_RANGE(FILTER_RANGE)
      ) pll (
          .PACKAGEPIN(clock), .PLLOUTGLOBAL(pixel_clock), .RESETB(1'b1), .BYPASS(1'b0));
    end else begin : board_clock
      assign pixel_clock = clock;
    end
  endgenerate
endmodule
