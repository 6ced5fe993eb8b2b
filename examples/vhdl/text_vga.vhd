-- The text on a monitor through a VGA connector (the Go Board's): text_screen's syncs and
-- colours go straight to the pins, whose resistors make the connector's levels.
library ieee;
use ieee.std_logic_1164.all;

entity text_vga is
  generic (
    SCREEN : string := "screen.hex"; -- the screen's words, laid out from a listing
    FONT : string := "font.hex";
    COLOUR_BITS : positive := 3;
    PLL : natural := 0;              -- screen_clock's
    DIVR : natural := 0;
    DIVF : natural := 0;
    DIVQ : natural := 0;
    FILTER_RANGE : natural := 0);
  port (
    clock : in std_logic;
    hsync, vsync : out std_logic;
    red, green, blue : out std_logic_vector(COLOUR_BITS - 1 downto 0));
end entity;

architecture rtl of text_vga is
  signal pixel_clock : std_logic;
begin
  pixels : entity work.screen_clock
    generic map (PLL => PLL, DIVR => DIVR, DIVF => DIVF, DIVQ => DIVQ, FILTER_RANGE => FILTER_RANGE)
    port map (clock => clock, pixel_clock => pixel_clock);
  text : entity work.text_screen
    generic map (SCREEN => SCREEN, FONT => FONT, COLOUR_BITS => COLOUR_BITS)
    port map (pixel_clock => pixel_clock, hsync => hsync, vsync => vsync, data_enable => open,
              red => red, green => green, blue => blue);
end architecture;
