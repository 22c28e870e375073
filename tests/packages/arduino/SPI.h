// The SPI part of the stand-in core (Arduino.h).
#pragma once

#include <Arduino.h>

#define SPI_MODE0 0x00

class SPISettings {
 public:
  SPISettings() = default;
  SPISettings(uint32_t /*clock*/, uint8_t /*bit_order*/, uint8_t /*data_mode*/) {}
};

class SPIClass {
 public:
  void begin();
  void end();
  void beginTransaction(SPISettings settings);
  void endTransaction();
  uint8_t transfer(uint8_t data);
  void transfer(void* buffer, size_t count);
};

extern SPIClass SPI;
