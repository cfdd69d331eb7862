#pragma once

namespace TestSupport {

// What every test program does before its application object: the offscreen platform unless one is chosen, glog to
// stderr at WARNING, and GoogleTest/GoogleMock taking their options. Linking this also sets the sanitizer defaults of
// the test programs: leak checking off unless a test turns it on, undefined behaviour aborts.
void initTestRun(int& argc, char* argv[]);

} // namespace TestSupport
