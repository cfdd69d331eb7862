/*
 * Runs one export behind a modal progress window. start() initializes the transcoder and blocks in
 * exec(), while the transcoder's signals store the progress and updateView(), on its own timer,
 * shows it and copies it to the export record. The stopped signal closes the dialog through
 * accept(), Cancel through reject(); handleError() only notes the failure and leaves the window
 * open.
 */
#include "TranscodingDialog.h"

#include "TranscodingDialogForm.h"

#include "Format.h"
#include "util/Workaround.h"

#include "Korrin/Util/StringConversions.h"

#include <QTimer>

#include <algorithm>

TranscodingDialog::TranscodingDialog(const Record* state, QWidget* parent)
    : Message::Details::Agent("TranscodingDialog", true)
    , QDialog(parent)
    , ui(new Ui_TranscodingDialog)
    , transcoder(new Export::Transcoder(this))
    , m_state(state)
{
    // Has to start before updateView() below reads it; the time spent in initialize() therefore
    // counts as elapsed.
    m_clock.start();
    if (state)
        exportStateObserve(state);
    ui->setupUi(this);
    Workaround::Ui::apply(this);
    connect(transcoder, &Export::Transcoder::stopped, this, &TranscodingDialog::accept);
    connect(transcoder, &Export::Transcoder::progressChanged, this, &TranscodingDialog::setProgress);
    connect(transcoder, &Export::Transcoder::failed, this, &TranscodingDialog::handleError);
    updateView();
}

TranscodingDialog::~TranscodingDialog()
{
    delete ui;
}

void TranscodingDialog::start(Export::Transcoder::Data data)
{
    // On a refusal the dialog never opens and the record is not marked as started.
    if (!transcoder->initialize(data, m_errorMessage)) {
        m_isSucceeded = false;
        return;
    }
    changeState([](Record& record) {
        record.isStarted = true;
        record.isFinished = false;
    });
    exec();
}

void TranscodingDialog::changeState(const std::function<void(Record&)>& edit)
{
    // Without a record, or once it is no longer observed, the export goes on and the edit is
    // dropped.
    if (!m_state || !exportStateIsObserved(m_state))
        return;
    auto chain = exportStateChange(m_state);
    edit(*chain.value);
}

void TranscodingDialog::updateView()
{
    const int seconds = int(m_clock.elapsed() / 1000);
    ui->progress->setText(QStringLiteral("%1%").arg(m_percent));
    ui->elapsed->setText(Format::time(seconds));
    ui->remaining->setText(Format::time(m_remaining));
    ui->progressBar->setValue(m_percent);
    // Rearms itself until an error text is set, which freezes the display.
    if (m_errorMessage.isEmpty())
        QTimer::singleShot(100, this, &TranscodingDialog::updateView);
    if (!m_state || !exportStateIsObserved(m_state))
        return;
    const double fraction = m_percent / 100.0;
    // Most ticks change neither the whole second nor the percentage, and so need no change
    // request.
    if (m_state->elapsedTime == seconds && m_state->progress == fraction)
        return;
    changeState([&](Record& record) {
        record.progress = fraction;
        record.elapsedTime = seconds;
    });
}

void TranscodingDialog::setProgress(int percent, int remaining)
{
    m_percent = std::clamp(percent, 0, 100);
    m_remaining = std::max(remaining, 0);
}

void TranscodingDialog::handleError(QString text)
{
    m_errorMessage = text;
    m_isSucceeded = false;
    changeState([&](Record& record) {
        record.isFinished = true;
        record.isFailed = true;
        record.errorMessage = Korrin::Util::QStringToUtf8(text);
    });
}

// Closes with Accepted even after handleError(), so the caller must check isSucceeded() as well.
void TranscodingDialog::accept()
{
    changeState([](Record& record) { record.isFinished = true; });
    QDialog::accept();
}

// Escape and closing the window end here too, not just Cancel.
void TranscodingDialog::reject()
{
    transcoder->stop();
    changeState([](Record& record) {
        record.isFinished = true;
        record.isAborted = true;
    });
    QDialog::reject();
}

void TranscodingDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setMinimumSize(size());
    setMaximumSize(size());
}

#include "moc_TranscodingDialog.cpp"
