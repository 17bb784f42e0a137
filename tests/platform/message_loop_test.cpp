// The message loop on the virtual clock: timers, posted messages, modal
// forms and the tick counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Types.h"
#include "tests/support/TestPlatform.h"

namespace qmv::platform {
namespace {

using test::TestPlatform;

TEST(MessageLoop, TimerTicksOncePerPeriodOnVirtualTime) {
    TestPlatform p;
    Form owner(nullptr, "F", "TForm");
    std::vector<int64_t> ticks;
    auto& timer = owner.make<Timer>("T", 1500, true);
    timer.setOnTimer([&](Timer&) { ticks.push_back(p.clock.monotonicMs()); });
    p.app.runFor(3600 * 1000);  // an hour of monitoring
    // 3600000 ms / 1500 ms = 2400 ticks. The last falls exactly on the end of the run, so runFor()
    // includes its final instant.
    ASSERT_EQ(ticks.size(), 2400u);
    EXPECT_EQ(ticks.front(), 1500);
    EXPECT_EQ(ticks.back(), 3600000);
}

TEST(MessageLoop, EnablingOrChangingTheIntervalStartsANewPeriod) {
    TestPlatform p;
    Form owner(nullptr, "F", "TForm");
    std::vector<int64_t> ticks;
    auto& timer = owner.make<Timer>("T", 1000, false);
    timer.setOnTimer([&](Timer&) { ticks.push_back(p.clock.monotonicMs()); });
    p.app.runFor(5000);
    EXPECT_TRUE(ticks.empty());
    timer.setEnabled(true);   // at 5000
    p.app.runFor(1500);       // tick at 6000
    timer.setInterval(2000);  // at 6500: next at 8500
    // This run ends at 9000. Had the timer kept its old phase, the tick after 6000 would have come
    // at 7000 or 8000 instead of 8500.
    p.app.runFor(2500);
    EXPECT_EQ(ticks, (std::vector<int64_t>{6000, 8500}));
}

TEST(MessageLoop, SlowHandlerGetsOneTickNotABurst) {
    TestPlatform p;
    Form owner(nullptr, "F", "TForm");
    int count = 0;
    auto& timer = owner.make<Timer>("T", 100, true);
    timer.setOnTimer([&](Timer&) {
        // Sleeping moves the virtual clock from 100 to 1100 inside the handler, so the timer is
        // overdue when the loop gets control back. The period after the late tick would end at
        // 1200, past the end of the run at 1150.
        if (++count == 1) p.clock.sleep(1000);  // a handler that blocks ten periods
    });
    p.app.runFor(1150);
    // Tick at 100 (blocks to 1100), then at once one late tick, not ten.
    EXPECT_EQ(count, 2);
}

TEST(MessageLoop, PostedMessagesRunBeforeTimersInOrder) {
    TestPlatform p;
    Form owner(nullptr, "F", "TForm");
    std::vector<std::string> order;
    auto& timer = owner.make<Timer>("T", 10, true);
    timer.setOnTimer([&](Timer& t) {
        order.push_back("timer");
        // Switching itself off keeps the timer to one entry, so the expected order stays exact.
        t.setEnabled(false);
    });
    // advance() moves the time without running the loop. The 10 ms timer is therefore already due
    // when the messages are posted, and still has to wait for them.
    p.clock.advance(50);
    p.app.post([&] { order.push_back("a"); });
    p.app.post([&] { order.push_back("b"); });
    p.app.processMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "timer"}));
}

TEST(MessageLoop, ErrorEscapingAHandlerIsShownAndTheLoopGoesOn) {
    TestPlatform p;
    p.app.title = "App";
    bool after = false;
    p.app.post([] { throw std::runtime_error("boom"); });
    // Queued behind the throwing message, this one shows that the error costs only the message it
    // came from.
    p.app.post([&] { after = true; });
    p.app.processMessages();
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].text, "boom");
    EXPECT_EQ(p.ui.boxes[0].caption, "App");
    EXPECT_TRUE(after);
}

TEST(MessageLoop, ModalFormRunsNestedLoopWithTimersUntilClosed) {
    TestPlatform p;
    Form dialog(nullptr, "Dlg", "TForm");
    int ticks = 0;
    auto& timer = dialog.make<Timer>("T", 700, true);
    timer.setOnTimer([&](Timer&) {
        // A modalResult other than 0 ends the nested loop and becomes the return value of
        // showModal(). The third tick of 700 ms sets it, so the clock stops at 2100.
        if (++ticks == 3) dialog.modalResult = 1;
    });
    EXPECT_EQ(dialog.showModal(), 1);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(dialog.visible());
    EXPECT_EQ(p.clock.monotonicMs(), 2100);
}

TEST(MessageLoop, ClosingTheMainFormEndsTheLoop) {
    TestPlatform p;
    Form main(nullptr, "Main", "TForm");
    // The loop ends with the form named here. Nothing else in this test stops run(), which has no
    // time limit of its own.
    p.app.mainForm = &main;
    main.show();
    auto& timer = main.make<Timer>("T", 1000, true);
    timer.setOnTimer([&](Timer&) { main.close(); });
    p.app.run();
    EXPECT_TRUE(p.app.terminated());
    EXPECT_EQ(p.clock.monotonicMs(), 1000);
}

TEST(MessageLoop, CloseQueryCanRefuse) {
    TestPlatform p;
    Form main(nullptr, "Main", "TForm");
    main.show();
    // The handler answers through the reference. A refusal makes close() return false and leaves
    // the form shown.
    main.onCloseQuery = [](Form&, bool& canClose) { canClose = false; };
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.visible());
}

// A stream buffer that counts the flushes reaching it.
class FlushCounter : public std::stringbuf {
  public:
    int flushes = 0;

  protected:
    // std::ostream::flush() ends up here, so the count is of flushes and not of writes. The base
    // call keeps the buffer's normal behaviour.
    int sync() override {
        ++flushes;
        return std::stringbuf::sync();
    }
};

TEST(MessageLoop, StatusLinesGoOutTogetherWhenTheLoopLooksOutsideNotOneWriteALine) {
    // The parts are put together by hand because the backend has to write to the counting stream.
    // Each is declared after what it refers to, so it is also destroyed first.
    VirtualClock clock;
    FlushCounter buffer;
    std::ostream out(&buffer);
    HeadlessBackend ui(out);
    Application app(clock, ui.events());
    app.setBackend(&ui);
    ui.statusLine("first");
    ui.statusLine("second");
    // Both lines are held back without a flush until processMessages() runs, which then sends them
    // with a single one.
    EXPECT_EQ(buffer.flushes, 0);
    app.processMessages();
    EXPECT_EQ(buffer.flushes, 1);
    EXPECT_EQ(buffer.str(), "first\nsecond\n");

    Form owner(nullptr, "F", "TForm");
    auto& timer = owner.make<Timer>("T", 1500, true);
    timer.setOnTimer([&](Timer&) { ui.statusLine("cycle"); });
    app.runFor(3600 * 1000);
    // The run may end with lines still held back. This last pass sends them before they are
    // counted: 2 from above and 2400 from the timer.
    app.processMessages();
    const std::string all = buffer.str();
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2 + 2400);
    // A virtual hour goes out in a few blocks, far fewer than its lines.
    EXPECT_LT(buffer.flushes, 1200);

    // A message box for the journal goes out at once: the journal needs it.
    const int before = buffer.flushes;
    // This second backend writes to the same stream, so its flush shows up in the same counter.
    HeadlessBackend journal(out, LineOutput::Journal);
    journal.messageBox("Fan stopped", "QMV ORVESTA", mb::Ok | mb::IconWarning);
    EXPECT_EQ(buffer.flushes, before + 1);
}

TEST(Clock, TickCountWrapsAt32Bits) {
    VirtualClock clock;
    clock.setTickOffset(0xFFFFFF00LL);
    EXPECT_EQ(clock.tickCount(), 0xFFFFFF00u);
    // 0xFFFFFF00 + 0x200 = 0x100000100, of which the low 32 bits, 0x100, remain. The unsigned
    // subtraction below wraps the same way and gives back 0x200.
    clock.advance(0x200);
    EXPECT_EQ(clock.tickCount(), 0x100u);
    // Elapsed time computed the system's way survives the wrap.
    EXPECT_EQ(static_cast<uint32_t>(clock.tickCount() - 0xFFFFFF00u), 0x200u);
}

TEST(Clock, VirtualLocalTimeFollowsTheStartAndTheSleeps) {
    VirtualClock clock(VirtualClock::kDefaultStartWallMs);
    const LocalTime before = clock.localTime();
    clock.sleep(24 * 3600 * 1000);
    const LocalTime after = clock.localTime();
    EXPECT_EQ(after.hour, before.hour);
    // Only a difference is asked for, not one day more, because the day number falls back to 1 at
    // the end of a month.
    EXPECT_NE(after.day, before.day);
}

}  // namespace
}  // namespace qmv::platform
