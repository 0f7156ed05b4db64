// A mesh's corner values turned into each face's four lists where they lie:
// however the faces are shared among workers, every face gets the lists
// that taking the faces one after the other gives, also where the values
// fall short and only the faces before decide which later ones fit.
#include "descriptor/face_corners.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "threads/worker_pool.h"

namespace {

constexpr int32_t kFaces = 1001;  // an uneven share for every number of parts

// Each face's corners as the faces taken in order get them: the first
// value of each face that fits, or -1.
std::vector<int64_t> FirstValues(const std::vector<int32_t>& corners, int64_t valueCount) {
    std::vector<int64_t> first;
    int64_t next = 0;
    for (const int32_t c : corners) {
        if (c <= 0 || 4 * int64_t{c} > valueCount - next) {
            first.push_back(-1);
            continue;
        }
        first.push_back(next);
        next += 4 * int64_t{c};
    }
    return first;
}

TEST(CornerSpread, EveryFaceGetsTheListsOfTheFacesInOrder) {
    // Corner counts from -2 to 10, past the few set aside on the stack.
    std::vector<int32_t> cycling;
    int64_t needed = 0;
    for (int32_t i = 0; i < kFaces; ++i) {
        cycling.push_back(i % 13 - 2);
        needed += 4 * std::max(cycling.back(), 0);
    }
    std::vector<int32_t> oneTooMany = cycling;
    oneTooMany[kFaces / 2] = 1 << 28;
    const struct {
        const char* name;
        std::vector<int32_t> corners;
        int64_t values;
    } cases[] = {
        {"all fit", cycling, needed},
        {"values to spare", cycling, needed + 9},
        {"short by one value", cycling, needed - 1},
        {"short by half", cycling, needed / 2},
        {"one face of more corners than all the values", oneTooMany, needed},
        {"no values", cycling, 0},
    };
    for (const auto& c : cases) {
        for (const int parts : {1, 3, 7}) {
            SCOPED_TRACE(std::string(c.name) + ", parts " + std::to_string(parts));
            std::vector<Face> faces(kFaces);
            for (int32_t i = 0; i < kFaces; ++i) faces[i].cornerCount = c.corners[i];
            std::vector<int32_t> values(static_cast<std::size_t>(c.values) + 1);
            for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i) * 5 + 1;
            const int32_t sentinel = values.back();
            WorkerPool pool(4);
            {
                CornerSpread spread(faces.data(), kFaces, values.data(), static_cast<int32_t>(c.values));
                spread.Plan(parts);
                ASSERT_TRUE(spread.Start(pool));
            }
            EXPECT_EQ(values.back(), sentinel) << "written past the values";

            const std::vector<int64_t> first = FirstValues(c.corners, c.values);
            int wrong = 0;
            for (int32_t i = 0; i < kFaces && wrong < 5; ++i) {
                const Face& face = faces[i];
                if (first[i] < 0) {
                    if (face.cornerCount != 0 || face.vertexIndices != nullptr || face.extraIndices != nullptr) {
                        ADD_FAILURE() << "face " << i << " should have no corners";
                        ++wrong;
                    }
                    continue;
                }
                if (face.cornerCount != c.corners[i] || face.vertexIndices == nullptr) {
                    ADD_FAILURE() << "face " << i << " lost its corners";
                    ++wrong;
                    continue;
                }
                const int32_t* lists[4] = {face.vertexIndices, face.normalIndices, face.uvIndices, face.extraIndices};
                for (int32_t corner = 0; corner < face.cornerCount; ++corner) {
                    for (int list = 0; list < 4; ++list) {
                        const auto expected = static_cast<int32_t>((first[i] + 4 * corner + list) * 5 + 1);
                        if (lists[list][corner] == expected) continue;
                        ADD_FAILURE() << "face " << i << ", list " << list << ", corner " << corner << ": "
                                      << lists[list][corner] << ", not " << expected;
                        ++wrong;
                    }
                }
            }
        }
    }
}

}  // namespace
