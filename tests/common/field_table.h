// A record's fields against what they should hold, one row per field, so
// that a failure names the field and a reader sees the record at a glance.
// Every integer a record holds (up to 53 bits) and every double compare
// exactly as doubles.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

struct ExpectedField {
    const char* name;
    double actual;
    double expected;
};

inline void ExpectFields(std::initializer_list<ExpectedField> fields) {
    for (const ExpectedField& field : fields) EXPECT_EQ(field.actual, field.expected) << field.name;
}
