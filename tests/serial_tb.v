// Receives what text_uart sends, as the computer's serial port would: 8N1 at BAUD, each bit
// sampled in its middle at exactly that rate, from the board's clock at CLOCK_HZ. Prints the
// characters received, and ends after LINES line feeds and a watch of the idle line after the
// last one. Fails on a frame whose stop bit is low, when the bits come more than 1% off the
// baud rate, when the line stays silent for longer than the design takes to read its memory and
// send a character (and, after a line, its pause), when it moves during the watch, and on any
// pulse, high or low, shorter than a quarter of a bit: a receiver may take such a glitch for a
// start bit, as logic between the flip-flops and the pin can make at a frame's edges.
// With NETLIST defined, text_uart is a netlist without parameters (the bitstream's, as
// icebox_vlog or ghdl --synth writes it).
`timescale 1ns / 1ps
module serial_tb;
  parameter CLOCK_HZ = 12000000;
  parameter CLOCK_DIVIDE = 1; // the design's clock is CLOCK_HZ divided by it
  parameter BAUD = 115200;
  parameter LINES = 1;
  parameter LISTING = "sample.hex";
  parameter DEPTH = 4096;
  parameter PAUSE_CYCLES = CLOCK_HZ / CLOCK_DIVIDE; // of the design's clock

  localparam real CLOCK_NS = 1.0e9 / CLOCK_HZ;
  localparam real DESIGN_CLOCK_NS = CLOCK_NS * CLOCK_DIVIDE;
  localparam real BIT_NS = 1.0e9 / BAUD;

  reg clock = 0;
  always #(CLOCK_NS / 2) clock = !clock;
  wire tx;
`ifdef NETLIST
  text_uart sender (.clock(clock), .tx(tx));
`else
  text_uart #(.LISTING(LISTING), .DEPTH(DEPTH), .CLOCK_HZ(CLOCK_HZ),
              .CLOCK_DIVIDE(CLOCK_DIVIDE), .BAUD(BAUD),
              .PAUSE_CYCLES(PAUSE_CYCLES)) sender (.clock(clock), .tx(tx));
`endif

  localparam real SILENCE_NS = (2.0 * DEPTH + 100) * DESIGN_CLOCK_NS + 12 * BIT_NS;
  // From the middle of the last stop bit: two frames' time, or up to a bit before the pause
  // ends when it is shorter (the pause runs from the start of the line feed).
  localparam real PAUSE_LEFT_NS = PAUSE_CYCLES * DESIGN_CLOCK_NS - 10.5 * BIT_NS;
  localparam real WATCH_NS = PAUSE_LEFT_NS < 20 * BIT_NS ? PAUSE_LEFT_NS : 20 * BIT_NS;
  integer lines = 0, characters = 0, first_line = 0, bit_index, edges = 0, edges_before_watch;
  real first_start = 0, last_start = 0, bit_time, deadline = SILENCE_NS;
  reg [7:0] received;
  initial begin
    // Once the design is configured, its line stays high until the first start bit.
    #(2 * CLOCK_NS);
    while (lines < LINES) begin
      @(negedge tx);
      last_start = $realtime;
      if (characters == 0) first_start = last_start;
      if (lines == 0) begin
        first_line = characters + 1;
        bit_time = (last_start - first_start) / (first_line - 1 + (first_line == 1)) / 10.0;
      end
      #(BIT_NS * 1.5);
      for (bit_index = 0; bit_index < 8; bit_index = bit_index + 1) begin
        received[bit_index] = tx;
        #(BIT_NS);
      end
      if (tx !== 1'b1) begin
        $display("\nFAIL: no stop bit after character %0d", characters);
        $finish;
      end
      $write("%c", received);
      characters = characters + 1;
      deadline = $realtime + SILENCE_NS;
      if (received == 8'h0a) begin
        lines = lines + 1;
        deadline = deadline + PAUSE_CYCLES * DESIGN_CLOCK_NS;
      end
    end
    edges_before_watch = edges;
    #(WATCH_NS);
    if (edges != edges_before_watch) begin
      $display("FAIL: the line moved after the last line feed, before its pause ended");
    end
    // Within a line, frames follow one another with the stop bit and a clock between them.
    if (first_line > 1 && (bit_time > BIT_NS * 1.01 + DESIGN_CLOCK_NS / 10 || bit_time < BIT_NS * 0.99)) begin
      $display("FAIL: a bit took %0.1f ns, not %0.1f", bit_time, BIT_NS);
    end
    $finish;
  end

  real rose = -1.0e15, fell = -1.0e15;
  task fail_if_short(input real since, input [8*4:1] level);
    if ($realtime - since < BIT_NS / 4) begin
      $display("\nFAIL: a %0s pulse of %0.1f ns at %0.1f ns, shorter than a quarter of a bit", level,
               $realtime - since, $realtime);
      $finish;
    end
  endtask
  always @(posedge tx) begin
    fail_if_short(fell, "low");
    rose = $realtime;
    edges = edges + 1;
  end
  always @(negedge tx) begin
    fail_if_short(rose, "high");
    fell = $realtime;
    edges = edges + 1;
  end

  always #(BIT_NS) begin
    if ($realtime > deadline) begin
      $display("\nFAIL: %0d characters received, then nothing", characters);
      $finish;
    end
  end
endmodule
