// Basic integer types, status codes and small helpers shared by every kit.
#pragma once

#include <sys/types.h> // off_t, ssize_t, dev_t, ino_t as the API uses them

#include <cstddef>
#include <cstdint>

#include "Errors.h"

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;
typedef uint32 perform_code;

// The kernel's thread and semaphore identities and its endless wait, here
// because the support kit's locks name them below the kernel kit.
typedef int32 thread_id;
typedef int32 sem_id;
#define B_INFINITE_TIMEOUT (INT64_MAX)
#define B_OS_NAME_LENGTH 32

#ifndef B_EMPTY_STRING
#define B_EMPTY_STRING ""
#endif

template <typename T> constexpr T min_c(T a, T b)
{
	return a < b ? a : b;
}
template <typename T> constexpr T max_c(T a, T b)
{
	return a > b ? a : b;
}
