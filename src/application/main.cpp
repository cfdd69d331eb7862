#include <QApplication>
#include <QMainWindow>

#include <glog/logging.h>

int main(int argc, char* argv[])
{
    google::InitGoogleLogging(argv[0]);
    FLAGS_logtostderr = true;

    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Splicerly"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
