// The SDL2 display when its X server goes away under it: every window is
// asked to close, the process goes on (Xlib would end it from the display
// thread), what the program then asks of the display fails at once instead
// of waiting for a thread that will never answer, and the display closes.
// A binary of its own: SDL stays broken in this process afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <thread>

#include "platform/native/display/display.h"
#include "platform/native/display/sdl2/sdl2_testing.h"
#include "tests/platform/display/sdl2/x_server.h"

namespace {

using brindle::platform::DisplayEvent;

TEST(Sdl2DisplayLoss, TheWindowsAreAskedToCloseAndTheDisplayFailsQuietly) {
    conformance::PrivateXServer server;
    if (!server.Start())
        GTEST_SKIP() << "no Xvfb";
    const brindle::platform::DisplayBackend* display =
        brindle::platform::FindDisplay("sdl2")->table;
    ASSERT_TRUE(display->open());
    ASSERT_TRUE(display->show_window(1, "One", 10, 10, 32, 32));
    ASSERT_TRUE(display->show_window(2, "Two", 60, 10, 32, 32));
    brindle::platform::testing::FlushSdl2Display();
    DisplayEvent event{};
    while (display->poll_event(&event)) {
    }

    // A thread keeps the display thread busy with its requests, so that the
    // loss is likely found in the middle of one: its poster must be let go
    // too, and every later request fail at once.
    auto posting = std::make_shared<std::atomic<bool>>(true);
    auto poster = std::make_shared<std::promise<void>>();
    std::future<void> poster_done = poster->get_future();
    std::thread([display, posting, poster] {
        for (int size = 16; posting->load(); size = size == 40 ? 16 : size + 1)
            display->update_window(2, "Two", 60, 10, size, size);
        poster->set_value();
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    server.Kill();
    // The display thread finds out at its next look at the server.
    std::set<uint64_t> asked;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (asked.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        display->wait(1000);
        while (display->poll_event(&event)) {
            // The windows' own start (focus, place) may still be reported.
            if (event.kind != DisplayEvent::Kind::kCloseRequest)
                continue;
            asked.insert(event.window);
        }
    }
    EXPECT_EQ(asked, (std::set<uint64_t>{1, 2}));
    posting->store(false);
    ASSERT_EQ(poster_done.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "a request that was running when the connection went is never answered";

    EXPECT_FALSE(display->show_window(3, "Three", 0, 0, 8, 8));
    display->hide_window(1);
    display->update_window(2, "Two", 0, 0, 16, 16);
    int width = -1, height = -1;
    display->screen_size(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(display->message_box(brindle::platform::ReadMessageBoxType(0)), 0);
    display->close();
    EXPECT_FALSE(display->open()) << "the dead connection is not used again";
}

}  // namespace
