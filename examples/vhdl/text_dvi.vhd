-- The text on a monitor through a DVI transmitter (1BitSquared's 12-bit DVI PMOD on the
-- iCEBreaker, which drives an HDMI or DVI monitor): text_screen's syncs, data enable and colours,
-- and the pixel clock, which the transmitter takes them on. The clock leaves through the pin's
-- own DDR flip-flops, low in each clock's first half and high in its second, so that its rising
-- edge comes in the middle of each pixel, where the data is steady.
library ieee;
use ieee.std_logic_1164.all;

entity text_dvi is
  generic (
    SCREEN : string := "screen.hex"; -- the screen's words, laid out from a listing
    FONT : string := "font.hex";
    COLOUR_BITS : positive := 4;
    PLL : natural := 0;              -- screen_clock's
    DIVR : natural := 0;
    DIVF : natural := 0;
    DIVQ : natural := 0;
    FILTER_RANGE : natural := 0);
  port (
    clock : in std_logic;
    pixel_clock, hsync, vsync, data_enable : out std_logic;
    red, green, blue : out std_logic_vector(COLOUR_BITS - 1 downto 0));
end entity;

architecture rtl of text_dvi is
  -- An iCE40 pin, as Yosys knows it.
  component SB_IO is
    generic (PIN_TYPE : std_logic_vector(5 downto 0));
    port (
      OUTPUT_CLK, D_OUT_0, D_OUT_1 : in std_logic;
      PACKAGE_PIN : out std_logic);
  end component;
  signal pixel : std_logic;
begin
  pixels : entity work.screen_clock
    generic map (PLL => PLL, DIVR => DIVR, DIVF => DIVF, DIVQ => DIVQ, FILTER_RANGE => FILTER_RANGE)
    port map (clock => clock, pixel_clock => pixel);
  clock_pin : SB_IO -- an output through the DDR flip-flops
    generic map (PIN_TYPE => "010000")
    port map (OUTPUT_CLK => pixel, D_OUT_0 => '0', D_OUT_1 => '1', PACKAGE_PIN => pixel_clock);
  text : entity work.text_screen
    generic map (SCREEN => SCREEN, FONT => FONT, COLOUR_BITS => COLOUR_BITS)
    port map (pixel_clock => pixel, hsync => hsync, vsync => vsync, data_enable => data_enable,
              red => red, green => green, blue => blue);
end architecture;
