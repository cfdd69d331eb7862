#include "Startup.h"

#include <glog/logging.h>

int main(int argc, char* argv[])
{
    google::InitGoogleLogging(argv[0]);
    FLAGS_logtostderr = true;
    // The count lives here: the application object takes it by reference and Qt may remove the options it handles.
    return runGuarded([&] { return runSplicerly(argc, argv); });
}
