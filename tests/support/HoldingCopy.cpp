#include "HoldingCopy.h"
#include "SegmentProbe.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcessEnvironment>

namespace HoldingCopy {

namespace {
const char* const IdVariable = "SPLICERLY_TEST_HOLD_ID";
}

QString heldId()
{
    return qEnvironmentVariable(IdVariable);
}

std::unique_ptr<QProcess> startHoldingCopy(const QString& id, const char* holderTest)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(IdVariable, id);
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(),
        { "--gtest_also_run_disabled_tests", QStringLiteral("--gtest_filter=%1").arg(holderTest) });
    EXPECT_TRUE(child->waitForStarted());
    // Only read the segment while the child creates it: the guard's own accessors could remove it under the child.
    EXPECT_TRUE(SegmentProbe::waitForProcessId(id, child->processId(), 30000));
    return child;
}

} // namespace HoldingCopy
