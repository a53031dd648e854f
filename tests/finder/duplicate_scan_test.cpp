#include "duplicate_scan.h"

#include <gtest/gtest.h>

TEST(DuplicateScan, Placeholder) { SUCCEED(); }
