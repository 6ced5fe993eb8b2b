// Watches what a text_vga or text_dvi netlist (the bitstream's, as icebox_vlog writes it) sends
// a monitor for one whole frame, from a falling edge of the vertical sync to the next, and writes
// the frame's 640 x 480 pixels as a picture: PICTURE, a plain PPM whose levels are the design's
// own (0 to 2^COLOUR_BITS - 1). Each clock's outputs are read in the middle of the pixel, where
// a DVI transmitter takes them on the rising edge of the pixel clock and a monitor's VGA input
// samples them, and every one of them is checked against 640 x 480 at 60 Hz exactly: a line of
// 800 clocks, its 640 pixels, a front porch of 16, a sync pulse of 96 and a back porch of 48; a
// frame of 525 lines, its 480, 10, 2 and 33; both syncs low in their pulse and high elsewhere;
// every colour 0 outside the picture; with DVI defined, the data enable high exactly for the
// picture and the pixel clock low while the outputs change and high half a clock after. Prints
// FAIL and what failed.
//
// With PLL_OUTPUT defined, the board's clock (CLOCK_MHZ) goes through the iCE40's PLL, whose
// netlist model gives nothing: the PLL's output net, which PLL_OUTPUT names, is driven here at
// the frequency that the PLL makes (PIXEL_MHZ). Without it, the board's clock is the pixels'.
`timescale 1ns / 1ps
module screen_tb;
  parameter COLOUR_BITS = 3;
  parameter real CLOCK_MHZ = 25.0;
  parameter real PIXEL_MHZ = CLOCK_MHZ;
  parameter PICTURE = "frame.ppm";

  localparam LINE = 800, FRAME = 525;
  localparam real CLOCK_NS = 1000.0 / CLOCK_MHZ, PIXEL_NS = 1000.0 / PIXEL_MHZ;

  reg clock = 0;
  always #(CLOCK_NS / 2) clock = !clock;
  wire hsync, vsync;
  wire [COLOUR_BITS - 1:0] red, green, blue;
`ifdef DVI
  wire pixel_clock, data_enable;
  text_dvi screen (.clock(clock), .pixel_clock(pixel_clock), .hsync(hsync), .vsync(vsync),
                   .data_enable(data_enable), .red(red), .green(green), .blue(blue));
`else
  text_vga screen (.clock(clock), .hsync(hsync), .vsync(vsync), .red(red), .green(green), .blue(blue));
`endif
`ifdef PLL_OUTPUT
  reg pixel = 0;
  always #(PIXEL_NS / 2) pixel = !pixel;
  initial force screen.`PLL_OUTPUT = pixel;
`else
  wire pixel = clock;
`endif

  // x and y count the frame's clocks from the vertical sync's falling edge, 800 a line.
  integer x = 0, y = 0, failures = 0, picture;
  reg shown;
  task check(input ok, input [8 * 64 - 1:0] what);
    if (!ok) begin
      if (failures < 10) $display("FAIL: %0s, at clock %0d of line %0d from the vertical sync", what, x, y);
      failures = failures + 1;
    end
  endtask

  initial begin
    // The design starts its beam below the picture: its first vertical sync comes in a frame.
    fork : first_sync
      @(negedge vsync) disable first_sync;
      #(FRAME * LINE * PIXEL_NS) begin
        $display("FAIL: no vertical sync in a frame's time");
        $finish;
      end
    join
    picture = $fopen(PICTURE, "w");
    $fwrite(picture, "P3\n640 480\n%0d\n", (1 << COLOUR_BITS) - 1);
    for (y = 0; y <= FRAME; y = y + 1) begin
      // The frame's last line ends where the next frame's vertical sync starts.
      for (x = 0; x < (y < FRAME ? LINE : 1); x = x + 1) begin
        @(negedge pixel);
        #1;
        shown = x < 640 && y >= 35 && y < 515;
        check(hsync === !(x >= 656 && x < 752), "hsync");
        check(vsync === !(y < 2 || y == FRAME), "vsync");
        check(shown || {red, green, blue} === 0, "a colour outside the picture");
        if (shown) $fwrite(picture, "%0d %0d %0d\n", red, green, blue);
`ifdef DVI
        check(data_enable === shown, "data enable");
        check(pixel_clock === 1'b1, "the pixel clock is not high in the middle of the pixel");
        @(posedge pixel);
        #1;
        check(pixel_clock === 1'b0, "the pixel clock is not low while the outputs change");
`endif
      end
    end
    $fclose(picture);
    if (failures > 0) $display("FAIL: %0d clocks of the frame are not as they should be", failures);
    $finish;
  end
endmodule
