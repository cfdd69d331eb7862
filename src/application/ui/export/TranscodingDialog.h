// The modal dialog that runs one export and shows its progress: the percentage, a bar, the elapsed and the remaining
// time, and Cancel. It owns the transcoder and records the export's course in the export record by change requests to
// the record's owner. When start() returns the caller reads the outcome: the result code, isSucceeded() and
// errorMessage(). GUI thread only.
#pragma once

#include "State/View.h"
#include "Timeline/Object.h"

#include "logic/Export/Transcoder.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <functional>

class Ui_TranscodingDialog;

class TranscodingDialog : public QDialog, public State::ExportStateView<Timeline::Object>
{
    Q_OBJECT
public:
    using Record = State::ExportState<Timeline::Object>;

    TranscodingDialog(const Record* state, QWidget* parent);
    ~TranscodingDialog() override;

    // Runs the export modally; returns when the dialog has closed, or at once when the request is refused.
    void start(Export::Transcoder::Data data);

    // False once the request was refused or a failure was reported.
    bool isSucceeded() const { return m_isSucceeded; }
    // The refusal's text or the last failure's.
    const QString& errorMessage() const { return m_errorMessage; }
    // Whether the export opened its output file for writing; before that a cancel leaves the file untouched.
    bool outputWritten() const { return transcoder->outputOpened(); }

public slots:
    void setProgress(int percent, int remaining);
    void handleError(QString text);
    void accept() override;
    void reject() override;
    void updateView();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One change request of the export record, edited by `edit`.
    void changeState(const std::function<void(Record&)>& edit);

    Ui_TranscodingDialog* ui;
    Export::Transcoder* transcoder;
    const Record* m_state;
    int m_percent = 0;
    int m_remaining = 0;
    QElapsedTimer m_clock;
    QString m_errorMessage;
    bool m_isSucceeded = true;
};
