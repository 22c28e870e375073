// A stand-in for an Arduino core, for the package checks (check.cmake): the
// calls that the example sketch makes, so that it compiles, links and, on
// the host, runs without a core. Its main() calls setup() and then loop()
// once, and fails when the sketch sent nothing over SPI (SPI.h) or sent
// bytes outside a transaction.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define HIGH 0x1
#define LOW 0x0
#define INPUT 0x0
#define OUTPUT 0x1
#define LSBFIRST 0
#define MSBFIRST 1

void pinMode(uint8_t pin, uint8_t mode);
void digitalWrite(uint8_t pin, uint8_t value);
int digitalRead(uint8_t pin);
void delay(unsigned long ms);
unsigned long millis();

// The sketch's.
void setup();
void loop();
