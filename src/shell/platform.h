// The few operating-system services the engine needs, behind one small layer.
#pragma once

#include <cstdint>

// Wall clock in milliseconds; wraps like a 32-bit tick count.
uint32_t clock_ms();

// Processor time used by this process, in seconds.
double cpu_seconds();
