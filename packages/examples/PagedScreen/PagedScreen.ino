// Provisional: full-buffer draw.
#include <MonoPreview.h>
#include <SPI.h>

const int width = 128;
const int height = 64;
uint8_t frame[width * height / 8];

void setup() {
  SPI.begin();
}

void loop() {
  LowLevelRenderer renderer(frame, width, height);
  renderer.clear_buffer();
  renderer.draw_string(4, 4, "Hello");
  SPI.beginTransaction(SPISettings(4000000, MSBFIRST, SPI_MODE0));
  SPI.transfer(frame, sizeof frame);
  SPI.endTransaction();
}
