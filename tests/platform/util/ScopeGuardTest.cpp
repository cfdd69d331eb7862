/*
 * Checks two scope guards by what they leave behind once their block has closed. The
 * ScopedFunctionCall cases let the callbacks write to a local string or flag, so one comparison
 * shows both which ran and in what order. The ScopedFlagInvert cases read a bool inside the scope
 * and again after it. Both guards are also left through an exception.
 */
#include "Korrin/Util/ScopedFlagInvert.h"
#include "Korrin/Util/ScopedFunctionCall.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Korrin::Util;

namespace {

TEST(ScopedFunctionCall, CallsStartNowAndEndWhenTheScopeEnds)
{
    std::string calls;
    {
        ScopedFunctionCall call([&] { calls += "start "; }, [&] { calls += "end"; }, true);
        EXPECT_EQ(calls, "start ");
    }
    EXPECT_EQ(calls, "start end");
}

TEST(ScopedFunctionCall, InactiveCallsNeither)
{
    std::string calls;
    {
        ScopedFunctionCall call([&] { calls += "start "; }, [&] { calls += "end"; }, false);
    }
    EXPECT_EQ(calls, "");
}

TEST(ScopedFunctionCall, EndRunsWhileAnExceptionUnwinds)
{
    std::string calls;
    EXPECT_THROW(
        {
            ScopedFunctionCall call([&] { calls += "start "; }, [&] { calls += "end"; }, true);
            throw std::runtime_error("inside");
        },
        std::runtime_error);
    EXPECT_EQ(calls, "start end");
}

// The empty start callback is skipped, so in the first half only the end throws. In the second
// half the constructor itself throws, no guard comes to exist and its end must not run.
TEST(ScopedFunctionCall, AFailingEndIsSwallowedAndAFailingStartArmsNothing)
{
    EXPECT_NO_THROW({
        ScopedFunctionCall call(
            {}, [] { throw std::runtime_error("end fails"); }, true);
    });

    bool ended = false;
    EXPECT_THROW(ScopedFunctionCall([] { throw std::runtime_error("start fails"); }, [&] { ended = true; }, true),
        std::runtime_error);
    EXPECT_FALSE(ended);
}

TEST(ScopedFlagInvert, InvertsForTheScopeAndRestoresEitherValue)
{
    for (const bool initial : { false, true }) {
        SCOPED_TRACE(initial);
        bool flag = initial;
        {
            ScopedFlagInvert guard(flag);
            EXPECT_EQ(flag, !initial);
        }
        EXPECT_EQ(flag, initial);
    }
}

TEST(ScopedFlagInvert, RestoresTheSavedValueEvenWhenTheScopeWroteTheFlag)
{
    bool flag = false;
    {
        ScopedFlagInvert guard(flag);
        flag = false; // a second inversion at the end would leave it true
    }
    EXPECT_FALSE(flag);
}

TEST(ScopedFlagInvert, NestedGuardsUnwindInOrderAlsoOnException)
{
    bool flag = false;
    try {
        // The flag goes true, then false again as the two guards are built. Unwinding destroys
        // inner first, which puts back true, then outer, which puts back false.
        ScopedFlagInvert outer(flag);
        ScopedFlagInvert inner(flag);
        EXPECT_FALSE(flag);
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) { }
    EXPECT_FALSE(flag);
}

} // namespace
