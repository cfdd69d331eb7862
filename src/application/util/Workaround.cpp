/*
 * Collects independent adjustments: the first three act on the whole process, the last on one
 * window and its children. Only the open-file limit can report a failure, and it does so in the
 * log without stopping the start.
 */
#include "util/Workaround.h"

#include "Korrin/App/HighDpiFix.h"
#include "Korrin/Util/WidgetHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QtGlobal>

#include <glog/logging.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace Workaround {

namespace System {

namespace {

void logLimits(const rlimit& limits)
{
    LOG(INFO) << "Limits for open files per proc: " << int32_t(limits.rlim_cur) << ":" << int32_t(limits.rlim_max);
}

} // namespace

rlim_t openFileLimit(rlim_t soft, rlim_t hard)
{
    // With a soft limit of 1024, a hard limit of 4096 gives 4096 and an unlimited one gives 10240;
    // a soft limit of 20000 under an unlimited hard limit stays 20000.
    const int32_t hard32 = int32_t(hard); // an unlimited hard limit reads as -1 here
    const rlim_t wanted = hard32 > 0 ? rlim_t(hard32) : rlim_t(10240);
    return wanted > soft ? wanted : soft; // never lower the limit the process already has
}

void apply()
{
    rlimit limits {};
    getrlimit(RLIMIT_NOFILE, &limits);
    logLimits(limits);
    limits.rlim_cur = openFileLimit(limits.rlim_cur, limits.rlim_max);
    LOG(INFO) << "Setting limits to " << int32_t(limits.rlim_cur);
    if (setrlimit(RLIMIT_NOFILE, &limits) != 0) {
        LOG(INFO) << "Setting limits failed: " << std::strerror(errno);
        return;
    }
    LOG(INFO) << "Success";
    // Reads the limits back, so the log shows what the system really set.
    getrlimit(RLIMIT_NOFILE, &limits);
    logLimits(limits);
}

} // namespace System

namespace DPI {

void apply()
{
    Korrin::App::HighDpiFix();
}

} // namespace DPI

namespace Graphics {

void apply()
{
    // Has to run before the first window gets its native id, when Qt picks the integration.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

} // namespace Graphics

namespace Ui {

void apply(QWidget* window)
{
    // Created on the first call and owned by the application, so that object must already exist.
    static QStyledItemDelegate* const sharedDelegate = new QStyledItemDelegate(qApp);
    for (QWidget* child : window->findChildren<QWidget*>())
        Korrin::Util::RemoveMacFocusBorder(child);
    if (!qobject_cast<QMainWindow*>(window))
        Korrin::Util::disableWidgetZoomButton(window->winId());
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        if (!combo->itemDelegate())
            combo->setItemDelegate(sharedDelegate);
    for (QTimeEdit* edit : window->findChildren<QTimeEdit*>())
        edit->setCurrentSection(QDateTimeEdit::SecondSection);
    // Qt hides a visible window when its flags change, so this belongs before the window is shown.
    window->setWindowFlags(window->windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

} // namespace Ui

} // namespace Workaround
