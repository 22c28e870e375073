// PagedScreen: draws a screen (the built-in picture, a caption and the time
// since start-up in a numerals face) for a 400 x 300 e-paper panel and sends
// it over SPI a page at a time: mono::for_each_page draws the screen into a
// buffer of 8 rows (400 bytes rather than the frame's 15 000) once for each
// band of rows, and mono::panel::stream sends each band as the bytes of the
// panel's RAM, rows of bytes with 1 the light ground, as soon as it is drawn.
//
// Wire the panel's chip select, data/command, reset and busy lines to the
// pins below. The command codes are those of a common e-paper controller
// command set; check them, and the panel's start-up sequence, against its
// data sheet.
#include <MonoPreview.h>
#include <SPI.h>

#include "assets/epd_bitmap.h"

constexpr int width = 400;
constexpr int height = 300;
constexpr int page_rows = 8;

constexpr uint8_t pin_chip_select = 10;
constexpr uint8_t pin_data_command = 9;
constexpr uint8_t pin_reset = 8;
constexpr uint8_t pin_busy = 7;

constexpr uint8_t command_software_reset = 0x12;
constexpr uint8_t command_ram_x_range = 0x44;    // first and last byte column
constexpr uint8_t command_ram_y_range = 0x45;    // first and last row, 16 bits each
constexpr uint8_t command_ram_x_counter = 0x4E;  // where writing starts
constexpr uint8_t command_ram_y_counter = 0x4F;
constexpr uint8_t command_write_ram = 0x24;  // the black-and-white RAM
constexpr uint8_t command_update_control = 0x22;
constexpr uint8_t command_update = 0x20;

// The panel's RAM holds the display as drawn, rows of bytes, 1 the light
// ground: a page is a 400 x 8 frame of its own, whose rows follow the
// previous page's in the RAM.
constexpr mono::panel::Layout panel_layout{mono::panel::Order::rows, mono::panel::Rotation::none,
                                           false};

uint8_t page[mono::page_bytes(width, page_rows)];

const SPISettings spi_settings(4000000, MSBFIRST, SPI_MODE0);

static void wait_while_busy() {
  while (digitalRead(pin_busy) == HIGH) delay(1);
}

// A command byte with the data/command line low, then its parameters.
static void command(uint8_t code, const uint8_t* parameters, size_t count) {
  SPI.beginTransaction(spi_settings);
  digitalWrite(pin_chip_select, LOW);
  digitalWrite(pin_data_command, LOW);
  SPI.transfer(code);
  digitalWrite(pin_data_command, HIGH);
  for (size_t i = 0; i < count; ++i) SPI.transfer(parameters[i]);
  digitalWrite(pin_chip_select, HIGH);
  SPI.endTransaction();
}

static void start_panel() {
  digitalWrite(pin_reset, LOW);
  delay(10);
  digitalWrite(pin_reset, HIGH);
  delay(10);
  command(command_software_reset, nullptr, 0);
  wait_while_busy();
  const uint8_t x_range[] = {0, (width + 7) / 8 - 1};
  const uint8_t y_range[] = {0, 0, (height - 1) & 0xFF, (height - 1) >> 8};
  command(command_ram_x_range, x_range, sizeof x_range);
  command(command_ram_y_range, y_range, sizeof y_range);
}

// "mm:ss" of the time since start-up.
static void time_text(unsigned long ms, char* text) {
  const unsigned long seconds = ms / 1000;
  const unsigned long minutes = seconds / 60 % 100;
  text[0] = static_cast<char>('0' + minutes / 10);
  text[1] = static_cast<char>('0' + minutes % 10);
  text[2] = ':';
  text[3] = static_cast<char>('0' + seconds % 60 / 10);
  text[4] = static_cast<char>('0' + seconds % 10);
  text[5] = '\0';
}

// The whole screen, in the display's coordinates: on a page's renderer only
// that page's rows are drawn.
static void draw_screen(LowLevelRenderer& renderer, const char* clock_text) {
  // The picture keeps the panel's sense of bits: its 0 bits are the ink.
  renderer.draw_bitmap(epd_bitmap, 0, 0, epd_bitmap_width, epd_bitmap_height, true);
  renderer.draw_filled_rectangle(16, 16, 180, 84, false);
  renderer.draw_rounded_rectangle(16, 16, 180, 84, 8, true);
  renderer.draw_text(28, 38, "Since start-up", font_sans_12);
  renderer.draw_text(28, 86, clock_text, font_digits_40);
}

static void send_bytes(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) SPI.transfer(bytes[i]);
}

// Draws the screen page by page into the panel's RAM, from its first row
// on, and shows it. The panel stays selected while the pages are drawn.
static void show(const char* clock_text) {
  const uint8_t origin[] = {0, 0};
  command(command_ram_x_counter, origin, 1);
  command(command_ram_y_counter, origin, 2);
  SPI.beginTransaction(spi_settings);
  digitalWrite(pin_chip_select, LOW);
  digitalWrite(pin_data_command, LOW);
  SPI.transfer(command_write_ram);
  digitalWrite(pin_data_command, HIGH);
  mono::for_each_page(
      page, width, height, page_rows,
      [clock_text](LowLevelRenderer& renderer) { draw_screen(renderer, clock_text); },
      [](LowLevelRenderer&, int /*first_row*/, int rows) {
        mono::panel::stream(page, width, rows, panel_layout, 0, 0, width, rows, send_bytes);
      });
  digitalWrite(pin_chip_select, HIGH);
  SPI.endTransaction();
  const uint8_t full_update[] = {0xF7};
  command(command_update_control, full_update, sizeof full_update);
  command(command_update, nullptr, 0);
  wait_while_busy();
}

void setup() {
  pinMode(pin_chip_select, OUTPUT);
  pinMode(pin_data_command, OUTPUT);
  pinMode(pin_reset, OUTPUT);
  pinMode(pin_busy, INPUT);
  digitalWrite(pin_chip_select, HIGH);
  SPI.begin();
  start_panel();
}

// The screen again each minute.
void loop() {
  char clock_text[6];
  time_text(millis(), clock_text);
  show(clock_text);
  delay(60000);
}
