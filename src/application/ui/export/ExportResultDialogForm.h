// The form of the export result dialog: the success page (the "Open output folder" choice and the sentence naming
// the saved file) and the failure page (the fixed error sentence, the export's error text and the support line), the
// OK button under them.
#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Builds the widgets of the export result dialog, with both outcomes laid out one above the other
// in a single column. They are not a stack: ExportResultDialog::updateView() hides one page, and a
// hidden page takes no room, so the dialog can shrink to the other. setupUi() must run before the
// pointers are used; the texts that depend on the outcome start empty and are set by the dialog.
// The Qt parents own the widgets, not this object.
class Ui_ExportResultDialog
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* successPage = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    // Lives on the success page but is read in accept() after a failure too; being hidden does not
    // change its state.
    QCheckBox* openOutputCheckBox = nullptr;
    QLabel* description = nullptr;
    QWidget* failurePage = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QLabel* errorMessage = nullptr;
    QLabel* errorDescription = nullptr;
    QLabel* supportInfo = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* ExportResultDialog)
    {
        if (ExportResultDialog->objectName().isEmpty())
            ExportResultDialog->setObjectName(QStringLiteral("ExportResultDialog"));
        ExportResultDialog->setWindowModality(Qt::ApplicationModal);
        ExportResultDialog->resize(400, 214);
        // Fixes a least width only. The height stays free, so that adjustSize() can fit the page
        // that is shown.
        ExportResultDialog->setMinimumSize(QSize(400, 0));
        ExportResultDialog->setModal(true);
        verticalLayout = new QVBoxLayout(ExportResultDialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(15);

        successPage = new QWidget(ExportResultDialog);
        successPage->setObjectName(QStringLiteral("successPage"));
        verticalLayout_2 = new QVBoxLayout(successPage);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(15);
        // Reads the bottom margin the style gave the layout, so the next call can keep it while
        // setting the other three to 1. With a style margin of 9 the result is 1, 1, 1, 9. The
        // read has to come first, as the setter replaces all four.
        int bottom = 0;
        verticalLayout_2->getContentsMargins(nullptr, nullptr, nullptr, &bottom);
        verticalLayout_2->setContentsMargins(1, 1, 1, bottom);
        openOutputCheckBox = new QCheckBox(successPage);
        openOutputCheckBox->setObjectName(QStringLiteral("openOutputCheckBox"));
        verticalLayout_2->addWidget(openOutputCheckBox);
        description = new QLabel(successPage);
        description->setObjectName(QStringLiteral("description"));
        description->setWordWrap(true);
        verticalLayout_2->addWidget(description);
        verticalLayout->addWidget(successPage);

        failurePage = new QWidget(ExportResultDialog);
        failurePage->setObjectName(QStringLiteral("failurePage"));
        verticalLayout_3 = new QVBoxLayout(failurePage);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(15);
        verticalLayout_3->setContentsMargins(1, 1, 1, 1);
        errorMessage = new QLabel(failurePage);
        errorMessage->setObjectName(QStringLiteral("errorMessage"));
        verticalLayout_3->addWidget(errorMessage);
        errorDescription = new QLabel(failurePage);
        errorDescription->setObjectName(QStringLiteral("errorDescription"));
        errorDescription->setWordWrap(true);
        // The label opens a clicked link itself through the desktop and then does not emit
        // linkActivated().
        errorDescription->setOpenExternalLinks(true);
        // Links work by mouse and keyboard, but these flags leave the text itself unselectable.
        errorDescription->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        verticalLayout_3->addWidget(errorDescription);
        supportInfo = new QLabel(failurePage);
        supportInfo->setObjectName(QStringLiteral("supportInfo"));
        // The format is guessed from the text. The sentence set in the dialog's constructor has
        // its link tag on the first line, so it is taken as rich text.
        supportInfo->setTextFormat(Qt::AutoText);
        supportInfo->setOpenExternalLinks(true);
        supportInfo->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        verticalLayout_3->addWidget(supportInfo);
        verticalLayout->addWidget(failurePage);

        // Its preferred height is 0, so it asks for no height of its own; it only takes what is
        // left over and keeps the button at the bottom.
        verticalLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonBox = new QDialogButtonBox(ExportResultDialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setStandardButtons(QDialogButtonBox::Ok);
        horizontalLayout->addWidget(buttonBox);
        verticalLayout->addLayout(horizontalLayout);

        retranslateUi(ExportResultDialog);
        // Reaches ExportResultDialog::accept() by virtual dispatch, which stores the check box
        // before closing.
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, ExportResultDialog, &QDialog::accept);
    }

    // A later call would also empty the three variable labels and set the title back to "Success",
    // so the dialog would have to set its support text, outcome and messages again.
    void retranslateUi(QDialog* ExportResultDialog)
    {
        ExportResultDialog->setWindowTitle(QCoreApplication::translate("ExportResultDialog", "Success"));
        openOutputCheckBox->setText(QCoreApplication::translate("ExportResultDialog", "Open output folder"));
        description->setText(QString());
        // The literal is also the key of the translation: changing even one letter loses the
        // existing translations until they are updated.
        errorMessage->setText(
            QCoreApplication::translate("ExportResultDialog", "Error has occured while exporting project."));
        errorDescription->setText(QString());
        supportInfo->setText(QString());
    }
};
