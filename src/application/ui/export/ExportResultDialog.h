// The small modal dialog that reports the end of an export: the success page names the saved file and offers to
// open its folder (a choice kept in the settings), the failure page shows the export's error text and how to reach
// support. It only shows; the caller reveals the file once it has closed. GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

class Ui_ExportResultDialog;

class ExportResultDialog : public QDialog
{
    Q_OBJECT
public:
    enum Result { Failure = 0, Success = 1 };

    explicit ExportResultDialog(QWidget* parent = nullptr);
    ~ExportResultDialog() override;

    // Shows the page of the result and its window title.
    void setResult(Result result);
    // The error text, as rich text whose links open outside.
    void setErrorDescription(const QString& text);
    // The saved file's name, shown as it stands.
    void setOutputFileName(const QString& name);
    // Whether the caller should reveal the file: a success with "Open output folder" ticked.
    bool openDirectorySelected() const;

public slots:
    // Keeps the "Open output folder" choice, then closes with Accepted.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateView();

    Ui_ExportResultDialog* ui;
    Result result = Failure;
};
