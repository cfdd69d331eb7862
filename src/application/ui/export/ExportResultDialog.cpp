#include "ExportResultDialog.h"

#include "ExportResultDialogForm.h"

#include "settings/Customization.h"
#include "settings/Settings.h"
#include "util/Workaround.h"

ExportResultDialog::ExportResultDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_ExportResultDialog)
{
    ui->setupUi(this);
    Workaround::Ui::apply(this);
    ui->openOutputCheckBox->setChecked(Settings::openOutputAfterExport());
    ui->supportInfo->setText(tr("Please contact <a href=\"%1\">%2</a> to solve your problem.")
                                 .arg(Customization::supportMailLink())
                                 .arg(Customization::supportMail()));
    // The file's name comes from the user: it is shown as it stands, never as markup.
    ui->description->setTextFormat(Qt::PlainText);
}

ExportResultDialog::~ExportResultDialog()
{
    delete ui;
}

void ExportResultDialog::setResult(Result value)
{
    result = value;
    updateView();
}

void ExportResultDialog::updateView()
{
    const bool success = result == Success;
    ui->successPage->setVisible(success);
    ui->failurePage->setVisible(!success);
    setWindowTitle(success ? tr("Success") : tr("Failure"));
    adjustSize();
}

void ExportResultDialog::setErrorDescription(const QString& text)
{
    // The export's texts are rich text, some with a line break before their link: guessing the format reads only the
    // first line and would show the markup, so it is stated, and the line breaks are kept as such.
    ui->errorDescription->setTextFormat(Qt::RichText);
    ui->errorDescription->setText(QString(text).replace('\n', QLatin1String("<br>")));
}

void ExportResultDialog::setOutputFileName(const QString& name)
{
    ui->description->setText(tr("Your file '%1' has been saved successfully.").arg(name));
}

bool ExportResultDialog::openDirectorySelected() const
{
    return result == Success && ui->openOutputCheckBox->isChecked();
}

void ExportResultDialog::accept()
{
    Settings::setOpenOutputAfterExport(ui->openOutputCheckBox->isChecked());
    QDialog::accept();
}

void ExportResultDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    adjustSize();
    adjustPosition(parentWidget());
    setMinimumSize(size());
    setMaximumSize(size());
}

#include "moc_ExportResultDialog.cpp"
