/*
 * Runs a file through a host session into a pixel document and measures which part of such a
 * document is covered.
 */
#include "tests/render/rendered_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/host/process/module_path.h"
#include "platform/host/session/host_session.h"

Coverage CoverageOf(const standin::Document& document) {
    Coverage c;
    // The edges start beyond the opposite sides, so the first covered pixel sets all four. An
    // empty 1024 x 1024 document keeps left 1024 and right -1.
    c.left = document.columns;
    c.top = document.rows;
    for (int32_t y = 0; y < document.rows; ++y) {
        for (int32_t x = 0; x < document.columns; ++x) {
            if (document.rgba[(std::size_t(y) * document.columns + x) * 4 + 3] == 0) continue;
            ++c.pixels;
            c.left = std::min(c.left, x);
            c.right = std::max(c.right, x);
            c.top = std::min(c.top, y);
            c.bottom = std::max(c.bottom, y);
        }
    }
    return c;
}

void OpenForPixels(const std::filesystem::path& file, standin::Document& document) {
    standin::SessionOptions options;
    options.renderPixels = true;
    standin::HostSession session(options);
    std::string reason;
    // A failed ASSERT leaves only this function, so the caller has to check for a fatal failure
    // before it uses the document.
    ASSERT_TRUE(session.LoadPlugin(standin::BesideExecutable(L"objformat.dll"), &reason)) << reason;
    ASSERT_TRUE(session.OpenDocument(file.wstring(), &reason)) << reason;
    const standin::OpenOutcome outcome = session.Open();
    ASSERT_EQ(outcome.status, 0) << "selector " << outcome.selector;
    EXPECT_TRUE(session.observed().faults.empty()) << session.observed().faults.front();
    // Taken over here because the session ends with this function.
    document = session.document();
    ASSERT_EQ(document.columns, 1024);
    ASSERT_EQ(document.rows, 1024);
}
