// What both windows' programs share around their form: the entry, the
// current form, the centring and the icon of each kind of message.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "editor/form_commands.h"
#include "editor/window_program.h"
#include "engine/messages.h"
#include "fixture/counting_allocator.h"
#include "fixture/scripted_form.h"
#include "tests/engine_test_support.h"

namespace {

using engine::MessageIcon;
using testing_support::MessageRecorder;

TEST(RunProgram, RunsTheBodyAndEndsNormally) {
    MessageRecorder recorder;
    bool ran = false;
    EXPECT_EQ(editor::RunProgram([&] { ran = true; }), 0);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(recorder.Messages().empty());
}

TEST(RunProgram, AnEscapingExceptionIsShownAsAnErrorAndTheProgramEndsNormally) {
    MessageRecorder recorder;
    EXPECT_EQ(editor::RunProgram([] { throw std::runtime_error("壊れました"); }), 0);
    testing_support::ExpectOnlyMessage(recorder, "壊れました", MessageIcon::Error);
    ASSERT_EQ(recorder.Messages().size(), 1u);
    EXPECT_EQ(recorder.Messages()[0].Title, engine::messages::Title);
}

struct Form {};
Form* current = nullptr;

TEST(CurrentForm, NamesTheFormWhileItStandsAlsoWhenAnExceptionEndsIt) {
    Form form;
    {
        const editor::CurrentForm named(current, form);
        EXPECT_EQ(current, &form);
    }
    EXPECT_EQ(current, nullptr);
    MessageRecorder recorder;
    Form* seenInside = nullptr;
    editor::RunProgram([&] {
        const editor::CurrentForm named(current, form);
        seenInside = current;
        throw std::runtime_error("x");
    });
    EXPECT_EQ(seenInside, &form);
    EXPECT_EQ(current, nullptr) << "no box of the exception reaches a form that has gone";
}

TEST(CentredIn, PutsTheWindowInTheMiddleOfTheWorkArea) {
    struct Case {
        editor::ScreenArea work;
        int width, height;
        editor::ScreenPoint origin;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, 320, 240, {352, 264}},
        {{0, 0, 1025, 769}, 320, 240, {352, 264}},  // an odd pixel to the right and below
        {{100, 50, 800, 600}, 300, 200, {350, 250}},
        {{-1920, 0, 1920, 1080}, 320, 240, {-1120, 420}},  // a monitor left of the first
        {{0, 0, 200, 100}, 320, 240, {-60, -70}},          // larger than the area: still centred
    };
    for (const Case& c : cases) {
        const editor::ScreenPoint origin = editor::CentredIn(c.work, c.width, c.height);
        EXPECT_EQ(origin.Left, c.origin.Left) << c.work.Left << ", " << c.work.Width;
        EXPECT_EQ(origin.Top, c.origin.Top) << c.work.Top << ", " << c.work.Height;
    }
}

TEST(MessageIcons, EachKindHasItsOwnIcon) {
    constexpr editor::MessageIcons<int> icons{10, 20, 30, 40};
    EXPECT_EQ(icons.For(MessageIcon::Error), 10);
    EXPECT_EQ(icons.For(MessageIcon::Exclamation), 20);
    EXPECT_EQ(icons.For(MessageIcon::Question), 30);
    EXPECT_EQ(icons.For(MessageIcon::Information), 40);
}

// Start ends the program with the status a failed start has, after saying why.
TEST(FormStartDeathTest, WithoutWorkAreasTheProgramEndsWithItsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing_support::ResetEngineState();
            fixture::CountingAllocator::Install(1);
            fixture::ScriptedForm form;
            form.Commands().Start();
            std::exit(0);
        },
        testing::ExitedWithCode(editor::WorkAreaFailedExitStatus),
        engine::messages::WorkAreaFailed);
}

TEST(FormStart, WithItsWorkAreasTheFormStands) {
    testing_support::ResetEngineState();
    fixture::CountingAllocator::Install();
    fixture::ScriptedForm form;
    form.Commands().Start();
    EXPECT_EQ(fixture::CountingAllocator::allocations, 6);
    EXPECT_FALSE(engine::State.Located);
    EXPECT_TRUE(form.Commands().CloseApp());
    EXPECT_EQ(fixture::CountingAllocator::releases, 6);
    engine::InstallDefaultWorkAreaAllocator();
    testing_support::ResetEngineState();
}

}  // namespace
