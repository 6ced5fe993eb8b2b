-- The pixel clock of a text_screen: 25.175 MHz for 640 x 480 at 60 Hz, or as near as a board
-- comes. A board whose clock is near enough gives it as it is (the Go Board's 25 MHz, 0.7%
-- slow, which monitors take); another's clock, on its PLL's pin, goes through the iCE40's PLL
-- with the dividers that icepll finds for it (PLL = 1: the iCEBreaker's 12 MHz gives 25.125).
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity screen_clock is
  generic (
    PLL : natural := 0;
    DIVR : natural := 0;
    DIVF : natural := 0;
    DIVQ : natural := 0;
    FILTER_RANGE : natural := 0);
  port (
    clock : in std_logic; -- the board's
    pixel_clock : out std_logic);
end entity;

architecture rtl of screen_clock is
  -- The iCE40's PLL, as Yosys knows it; its feedback path is the simple one, its default.
  component SB_PLL40_PAD is
    generic (
      DIVR : std_logic_vector(3 downto 0);
      DIVF : std_logic_vector(6 downto 0);
      DIVQ : std_logic_vector(2 downto 0);
      FILTER_RANGE : std_logic_vector(2 downto 0));
    port (
      PACKAGEPIN, RESETB, BYPASS : in std_logic;
      PLLOUTGLOBAL : out std_logic);
  end component;
begin
  through_pll : if PLL = 1 generate
    pll : SB_PLL40_PAD
      generic map (
        DIVR => std_logic_vector(to_unsigned(DIVR, 4)), DIVF => std_logic_vector(to_unsigned(DIVF, 7)),
        DIVQ => std_logic_vector(to_unsigned(DIVQ, 3)),
        FILTER_RANGE => std_logic_vector(to_unsigned(FILTER_RANGE, 3)))
      port map (PACKAGEPIN => clock, RESETB => '1', BYPASS => '0', PLLOUTGLOBAL => pixel_clock);
  end generate;
  board_clock : if PLL /= 1 generate
    pixel_clock <= clock;
  end generate;
end architecture;
