#pragma once

#include <QProcess>
#include <QString>

#include <memory>

// Copies of the running test program that hold a single-instance id. The program has a disabled test that holds
// heldId() until it is killed; startHoldingCopy runs only that test in a child process.
namespace HoldingCopy {

// The id a holding copy is to hold; empty in the test program itself.
QString heldId();

// Starts a copy of this test program that runs only holderTest (e.g. "Child.DISABLED_Hold") holding id, and waits
// until its process id stands in the id's segment. Failures to start or to see the copy hold fail the calling test.
std::unique_ptr<QProcess> startHoldingCopy(const QString& id, const char* holderTest);

} // namespace HoldingCopy
