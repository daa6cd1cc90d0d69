/*
 * Reads getrusage for `who` and adds user and system time, seconds and microseconds, into one
 * double.
 */
#include "cpu_time.h"

#include <sys/resource.h>

namespace bench {

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace bench
