#include "shell/platform.h"

#include <ctime>

#ifdef _WIN32
#include <windows.h>

uint32_t clock_ms() { return static_cast<uint32_t>(GetTickCount()); }
#else
uint32_t clock_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}
#endif

double cpu_seconds() { return static_cast<double>(clock()) / CLOCKS_PER_SEC; }
