#pragma once

#include <QByteArray>
#include <QString>

class Application;

// The resources folder and settings home that the shell's test programs run against, made by their main before the
// application object exists. Unique per test process: several test runs share the machine.
namespace ShellFixture {

// Makes the folders, writes the fixture resources and points SPLICERLY_RESOURCES and the user settings at them;
// once, before the application object is made.
void prepare();

// The resources root (SPLICERLY_RESOURCES).
QString resourcesRoot();
// The instance id the fixture customization names.
QString instanceId();
// Rewrites <root>/resources/SplicerlyCustom.ini.
void writeCustomization(const QByteArray& content);
// The default fixture customization.
QByteArray defaultCustomization();

// The program's application object, which the test program's main made.
Application* application();

} // namespace ShellFixture
