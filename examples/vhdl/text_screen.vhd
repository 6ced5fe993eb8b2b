-- Shows the text that a memory holds on a monitor, 640 x 480 pixels at 60 frames a second: 30
-- rows of 80 characters, each a cell 8 pixels wide and 16 high, light on a dark blue, and
-- nothing at all (every colour 0) outside the picture. The memory holds the screen's words row
-- after row, 80 a row; a cell whose word is 0000, a listing's blank, is blank, and any other
-- shows the glyph of its word's high byte from the font (FONT: 16 rows of 8 pixels for each
-- code from 0x00 to 0x7F, two rows a word; a code from 0x80 on shows 0x7F's).
--
-- A pixel takes three clocks from the beam's position to the pins: its cell's word is read, then
-- its glyph's rows, then the pixel is picked from them into the output flip-flops. The syncs and
-- the data enable go through as many flip-flops, so that everything leaves the design together,
-- from flip-flops, with no logic between them and the pins.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity text_screen is
  generic (
    SCREEN : string := "screen.hex"; -- the screen's words: 2,560, of which 2,400 are shown
    FONT : string := "font.hex";
    COLOUR_BITS : positive := 4);    -- of each of red, green and blue
  port (
    pixel_clock : in std_logic;      -- 25.175 MHz, or as near as the board comes
    hsync : out std_logic := '1';    -- both syncs active low
    vsync : out std_logic := '1';
    data_enable : out std_logic := '0'; -- high for the 640 x 480 pixels of the picture
    red : out std_logic_vector(COLOUR_BITS - 1 downto 0) := (others => '0');
    green : out std_logic_vector(COLOUR_BITS - 1 downto 0) := (others => '0');
    blue : out std_logic_vector(COLOUR_BITS - 1 downto 0) := (others => '0'));
end entity;

architecture rtl of text_screen is
  -- 640 x 480 at 60 Hz: a line is 800 clocks, 640 of them shown, then its front porch, sync
  -- pulse and back porch; a frame is 525 lines, 480 of them shown, and the same after them.
  constant WIDTH : natural := 640;
  constant LINE : natural := 800;
  constant HSYNC_START : natural := 656;
  constant HSYNC_END : natural := 752;
  constant HEIGHT : natural := 480;
  constant FRAME : natural := 525;
  constant VSYNC_START : natural := 490;
  constant VSYNC_END : natural := 492;
  constant COLUMNS : natural := 80;
  constant WORDS : natural := 2560; -- the memory: ten block memories of 256 words

  -- The beam: pixel x of line y, from the first line after the picture, so that the first frame
  -- starts a third of a millisecond after the FPGA does; and the first word of the row of cells
  -- that line y crosses.
  signal x : natural range 0 to LINE - 1 := 0;
  signal y : natural range 0 to FRAME - 1 := HEIGHT;
  signal row_start : natural range 0 to WORDS - COLUMNS := 0;
  signal shown : boolean;

  -- The cell's word, a clock later; its glyph's two rows, a clock after that. What each stage
  -- needs of the beam goes along with it.
  signal word, glyph_rows : std_logic_vector(15 downto 0);
  signal column_1, column_2 : natural range 0 to 7 := 0; -- the pixel's column in its cell
  signal line_1 : natural range 0 to 15 := 0;            -- the line's row in its cell
  signal lower_2 : boolean := false;  -- whether that row is the lower of a word's two
  signal blank_2 : boolean := false;  -- whether the cell's word is 0000
  signal shown_1, shown_2, in_hsync_1, in_hsync_2, in_vsync_1, in_vsync_2 : boolean := false;
  signal glyph : natural range 0 to 127;
  signal row : std_logic_vector(7 downto 0);
  signal lit : boolean;

  -- Light text, the full level of every colour, on a blue a quarter of the full level.
  constant FULL : std_logic_vector(COLOUR_BITS - 1 downto 0) := (others => '1');
  constant DARK : std_logic_vector(COLOUR_BITS - 1 downto 0) :=
    std_logic_vector(to_unsigned(2 ** (COLOUR_BITS - 2), COLOUR_BITS));
  constant NONE : std_logic_vector(COLOUR_BITS - 1 downto 0) := (others => '0');
begin
  shown <= x < WIDTH and y < HEIGHT;

  process (pixel_clock)
  begin
    if rising_edge(pixel_clock) then
      if x = LINE - 1 then
        x <= 0;
        if y = FRAME - 1 then
          y <= 0;
          row_start <= 0;
        else
          y <= y + 1;
          if y < HEIGHT and y mod 16 = 15 then
            row_start <= row_start + COLUMNS;
          end if;
        end if;
      else
        x <= x + 1;
      end if;
    end if;
  end process;

  screen_words : entity work.text_rom
    generic map (LISTING => SCREEN, DEPTH => WORDS)
    port map (clock => pixel_clock, address => row_start + x / 8, word => word);

  process (pixel_clock)
  begin
    if rising_edge(pixel_clock) then
      column_1 <= x mod 8;
      line_1 <= y mod 16;
      column_2 <= column_1;
      lower_2 <= line_1 mod 2 = 1;
      blank_2 <= word = x"0000";
      shown_1 <= shown;
      shown_2 <= shown_1;
      in_hsync_1 <= x >= HSYNC_START and x < HSYNC_END;
      in_hsync_2 <= in_hsync_1;
      in_vsync_1 <= y >= VSYNC_START and y < VSYNC_END;
      in_vsync_2 <= in_vsync_1;
    end if;
  end process;

  glyph <= 127 when word(15) = '1' else to_integer(unsigned(word(14 downto 8)));
  font_rows : entity work.text_rom
    generic map (LISTING => FONT, DEPTH => 1024)
    port map (clock => pixel_clock, address => glyph * 8 + line_1 / 2, word => glyph_rows);
  row <= glyph_rows(7 downto 0) when lower_2 else glyph_rows(15 downto 8);
  lit <= not blank_2 and row(7 - column_2) = '1'; -- the leftmost pixel is the row's highest bit

  process (pixel_clock)
  begin
    if rising_edge(pixel_clock) then
      hsync <= '0' when in_hsync_2 else '1';
      vsync <= '0' when in_vsync_2 else '1';
      data_enable <= '1' when shown_2 else '0';
      red <= FULL when shown_2 and lit else NONE;
      green <= FULL when shown_2 and lit else NONE;
      blue <= NONE when not shown_2 else FULL when lit else DARK;
    end if;
  end process;
end architecture;
