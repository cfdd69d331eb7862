// The controller's world as a test fixture that audits the timeline and its composition after every edit.
#pragma once

#include "ControllerWorld.h"
#include "RulesFixture.h"

#include "logic/Timeline/Audit.h"

#include <gtest/gtest.h>

namespace TimelineTest {

class ControllerFixture : public ::testing::Test, protected ControllerWorld
{
protected:
    // The timeline's invariants and its composition, after every edit of a test.
    void expectSound() const
    {
        for (const auto& line : Audit::check(*timeline))
            ADD_FAILURE() << line;
        ASSERT_NE(composition(), nullptr);
        for (const auto& line : Audit::checkComposition(*timeline, *composition()))
            ADD_FAILURE() << line;
    }
};

} // namespace TimelineTest
