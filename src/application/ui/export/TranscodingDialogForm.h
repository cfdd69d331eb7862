// The form of the export progress dialog: the percentage, a progress bar, the elapsed and the remaining time, and a
// Cancel button.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSpacerItem>

// Lays out the export progress window on a grid of three columns and keeps pointers to the widgets
// that TranscodingDialog::updateView() writes to. setupUi() has to run before the first update,
// because the pointers are null until then. The captions are fixed by retranslateUi(), while the
// values beside them start empty and are refreshed by the dialog's timer. The widgets are owned by
// the dialog they are created in.
class Ui_TranscodingDialog
{
public:
    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* labelProgress = nullptr;
    QLabel* progress = nullptr;
    QProgressBar* progressBar = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* labelElapsed = nullptr;
    QLabel* elapsed = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* labelRemaining = nullptr;
    QLabel* remaining = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* TranscodingDialog)
    {
        if (TranscodingDialog->objectName().isEmpty())
            TranscodingDialog->setObjectName(QStringLiteral("TranscodingDialog"));
        // Not just a first guess: the dialog's showEvent() freezes whatever size it has when
        // shown.
        TranscodingDialog->resize(480, 132);
        TranscodingDialog->setModal(true);
        gridLayout = new QGridLayout(TranscodingDialog);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        labelProgress = new QLabel(TranscodingDialog);
        labelProgress->setObjectName(QStringLiteral("labelProgress"));
        horizontalLayout->addWidget(labelProgress);
        progress = new QLabel(TranscodingDialog);
        progress->setObjectName(QStringLiteral("progress"));
        horizontalLayout->addWidget(progress);
        // Pushes caption and percentage together to the left; without it the two labels would
        // share the full width.
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        gridLayout->addLayout(horizontalLayout, 0, 0, 1, 3);

        progressBar = new QProgressBar(TranscodingDialog);
        progressBar->setObjectName(QStringLiteral("progressBar"));
        // The bar keeps Qt's default range of 0 to 100, the same range to which
        // TranscodingDialog::setProgress() clamps, so a percentage goes in unscaled: 40 fills two
        // fifths.
        progressBar->setValue(0);
        // The percentage already stands in the label above the bar.
        progressBar->setTextVisible(false);
        gridLayout->addWidget(progressBar, 1, 0, 1, 3);

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        labelElapsed = new QLabel(TranscodingDialog);
        labelElapsed->setObjectName(QStringLiteral("labelElapsed"));
        horizontalLayout_2->addWidget(labelElapsed);
        elapsed = new QLabel(TranscodingDialog);
        elapsed->setObjectName(QStringLiteral("elapsed"));
        horizontalLayout_2->addWidget(elapsed);
        gridLayout->addLayout(horizontalLayout_2, 2, 0, 1, 1);
        // The middle column takes the spare width, so the elapsed time stays at the left edge and
        // the remaining time at the right. The other rows span all three columns and are not split
        // by it.
        gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 1, 1, 1);
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        labelRemaining = new QLabel(TranscodingDialog);
        labelRemaining->setObjectName(QStringLiteral("labelRemaining"));
        horizontalLayout_3->addWidget(labelRemaining);
        remaining = new QLabel(TranscodingDialog);
        remaining->setObjectName(QStringLiteral("remaining"));
        horizontalLayout_3->addWidget(remaining);
        gridLayout->addLayout(horizontalLayout_3, 2, 2, 1, 1);

        buttonBox = new QDialogButtonBox(TranscodingDialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        // There is no accepting button, so only rejected() is connected below; a normal end comes
        // from the transcoder's stopped signal.
        buttonBox->setStandardButtons(QDialogButtonBox::Cancel);
        gridLayout->addWidget(buttonBox, 3, 0, 1, 3);

        retranslateUi(TranscodingDialog);
        // Runs TranscodingDialog::reject() by virtual dispatch, which stops the transcoder before
        // the window closes.
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, TranscodingDialog, &QDialog::reject);
    }

    // Empties the three value labels as well; during an export the next timer tick of updateView()
    // fills them again.
    void retranslateUi(QDialog* TranscodingDialog)
    {
        TranscodingDialog->setWindowTitle(QCoreApplication::translate("TranscodingDialog", "Saving"));
        labelProgress->setText(QCoreApplication::translate("TranscodingDialog", "Saving progress:"));
        progress->setText(QString());
        labelElapsed->setText(QCoreApplication::translate("TranscodingDialog", "Elapsed time:"));
        elapsed->setText(QString());
        labelRemaining->setText(QCoreApplication::translate("TranscodingDialog", "Remaining time:"));
        remaining->setText(QString());
    }
};
