#pragma once

#include <QByteArray>
#include <QString>

// The resources folder and settings home that the shell's test programs run against, made by their main before the
// application object exists. Unique per test process: several test runs share the machine.
namespace ShellFixture {

// The resources root (SPLICERLY_RESOURCES).
QString resourcesRoot();
// The instance id the fixture customization names.
QString instanceId();
// Rewrites <root>/resources/SplicerlyCustom.ini.
void writeCustomization(const QByteArray& content);
// The default fixture customization.
QByteArray defaultCustomization();

} // namespace ShellFixture
