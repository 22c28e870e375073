// The stand-in core's calls (Arduino.h, SPI.h). It counts the bytes sent
// over SPI; a byte sent before SPI.begin() or outside a transaction is a
// fault of the sketch, and main() then fails, as it does when nothing was
// sent.
#include <Arduino.h>
#include <SPI.h>

#if !defined(__arm__)
#include <stdio.h>
#endif

SPIClass SPI;

namespace {

bool begun = false;
bool in_transaction = false;
unsigned long faults = 0;
unsigned long bytes_sent = 0;
unsigned long clock_ms = 0;

void send(uint8_t) {
  if (!begun || !in_transaction) ++faults;
  ++bytes_sent;
}

}  // namespace

void pinMode(uint8_t, uint8_t) {}
void digitalWrite(uint8_t, uint8_t) {}
int digitalRead(uint8_t) { return LOW; }
void delay(unsigned long ms) { clock_ms += ms; }
unsigned long millis() { return clock_ms; }

void SPIClass::begin() { begun = true; }
void SPIClass::end() { begun = false; }
void SPIClass::beginTransaction(SPISettings) { in_transaction = true; }
void SPIClass::endTransaction() { in_transaction = false; }

uint8_t SPIClass::transfer(uint8_t data) {
  send(data);
  return 0;
}

void SPIClass::transfer(void* buffer, size_t count) {
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  for (size_t i = 0; i < count; ++i) send(bytes[i]);
}

int main() {
  setup();
  loop();
#if !defined(__arm__)
  printf("sent %lu bytes over SPI, %lu of them outside a transaction\n", bytes_sent, faults);
#endif
  return faults == 0 && bytes_sent > 0 ? 0 : 1;
}
