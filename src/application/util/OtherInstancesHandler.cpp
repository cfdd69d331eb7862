/*
 * Decides at construction whether this copy is the first to wait, by probing a shared memory
 * marker, and later asks the user what to do about the running copy. The question runs modally
 * while a timer polls whether the running copy still holds the id. Its outcome is either an
 * attempt to end that process or a flag the caller reads through switchRequested().
 */
#include "util/OtherInstancesHandler.h"

#include "Korrin/App/AlertBox.h"
#include "Korrin/App/SingleInstance.h"
#include "Korrin/Native/Process.h"
#include "Korrin/Util/LambdaQt4.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QtDebug>

#include <glog/logging.h>

#include <memory>

namespace {

// The question closes about this long, at most, after the running copy has ended.
const int AutoCloseIntervalMs = 200;

} // namespace

OtherInstancesHandler::OtherInstancesHandler(const QString& id, QObject* parent)
    : QObject(parent)
    , m_marker(id + QStringLiteral("_message"))
    , m_id(id)
{
    // A successful attach means another waiter created the marker. Detaching at once keeps this
    // copy from holding the segment alive after that waiter is gone.
    if (m_marker.attach(QSharedMemory::ReadWrite)) {
        m_laterWaiter = true;
        m_marker.detach();
        return;
    }
    if (!m_marker.create(1, QSharedMemory::ReadWrite))
        qWarning() << "Unable to create shared memory segment";
}

OtherInstancesHandler::~OtherInstancesHandler() = default;

bool OtherInstancesHandler::runningCopyHoldsId() const
{
    return Korrin::Native::HoldsInstance(Korrin::App::SingleInstance::storedProcessId(m_id));
}

void OtherInstancesHandler::processInstances()
{
    if (m_laterWaiter || !runningCopyHoldsId())
        return;
    m_switchRequested = false;

    auto box = std::make_unique<Korrin::App::AlertBox>(0, tr("Attention"),
        tr("Running another copy. Interrupt it or switch to it"), QMessageBox::NoButton, nullptr,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Declared after the box and so destroyed before it, together with the check it owns, which
    // holds a plain pointer to the box.
    auto timer = std::make_unique<QTimer>();
    Korrin::App::AlertBox* question = box.get();
    auto* check = new Korrin::Util::LambdaQt4(
        [this, question] {
            // Closing this way clicks no button, so neither branch after Exec() applies and
            // m_switchRequested stays false.
            if (!runningCopyHoldsId())
                question->accept();
        },
        timer.get());
    connect(timer.get(), &QTimer::timeout, check, &Korrin::Util::LambdaQt4::execute);
    timer->start(AutoCloseIntervalMs);

    QPushButton* interrupt = box->addButton(tr("Interrupt"), QMessageBox::AcceptRole);
    QPushButton* switchTo = box->addButton(tr("Switch"), QMessageBox::RejectRole);

    // The buttons alone make the box too narrow for its text.
    const QFontMetrics metrics(box->font());
    // Twice the width of both labels: texts of 60 and 40 pixels give a spacer of 200.
    const int width = 2 * (metrics.horizontalAdvance(interrupt->text()) + metrics.horizontalAdvance(switchTo->text()));
    auto* widen = new QHBoxLayout;
    widen->addItem(new QSpacerItem(width, 1, QSizePolicy::Minimum, QSizePolicy::Minimum));
    // The grid takes ownership of the row; without a grid nothing owns it, hence the delete.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addLayout(widen, grid->rowCount() - 1, grid->columnCount() - 1, -1, -1);
    else
        delete widen;

    box->Exec();

    if (box->clickedButton() == interrupt)
        interruptInstances();
    else if (box->clickedButton() == switchTo)
        m_switchRequested = true;
}

void OtherInstancesHandler::interruptInstances() const
{
    // Read again, since the process holding the id may have changed while the question was open.
    const qint64 pid = Korrin::App::SingleInstance::storedProcessId(m_id);
    if (!Korrin::Native::ForceTerminate(pid))
        LOG(WARNING) << "Not interrupting process " << pid << ": it is not a running copy of this program";
}

#include "moc_OtherInstancesHandler.cpp"
