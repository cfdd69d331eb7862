#pragma once

// A message handler that throws is caught by the delivery loop and logged at ERROR. Outside the tests that provoke it
// on purpose, such a line is a fault: every test program fails the running test when one appears.
namespace TestSupport {

// While one lives, handler failures are expected and do not fail the running test.
class ExpectHandlerErrors
{
public:
    ExpectHandlerErrors();
    ~ExpectHandlerErrors();
    ExpectHandlerErrors(const ExpectHandlerErrors&) = delete;
    ExpectHandlerErrors& operator=(const ExpectHandlerErrors&) = delete;
};

void installHandlerErrorCheck();

} // namespace TestSupport
