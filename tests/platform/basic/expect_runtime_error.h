#pragma once
#include <gtest/gtest.h>

#include "platform/basic/runtime_error.h"

// Runs `statement` and checks that it raises RuntimeError number `expected`.
#define EXPECT_RUNTIME_ERROR(statement, expected)                                   \
  do {                                                                              \
    try {                                                                           \
      statement;                                                                    \
      ADD_FAILURE() << #statement " raised nothing, expected error " << (expected); \
    } catch (const kq::RuntimeError& e) {                                           \
      EXPECT_EQ(e.number(), (expected)) << #statement ": " << e.what();              \
    }                                                                               \
  } while (0)
