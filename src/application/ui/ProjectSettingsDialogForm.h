// The form of the project settings dialog: a row that receives the settings form, a spacer and OK / Cancel.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

// Creates the dialog's layout and buttons in setupUi and keeps plain pointers to them. Qt's parent
// and layout ownership ties the objects to the dialog, so deleting this class frees none of them.
class Ui_ProjectSettingsDialog
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* settingsLayout = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* ProjectSettingsDialog)
    {
        if (ProjectSettingsDialog->objectName().isEmpty())
            ProjectSettingsDialog->setObjectName(QStringLiteral("ProjectSettingsDialog"));
        ProjectSettingsDialog->resize(440, 240);
        verticalLayout = new QVBoxLayout(ProjectSettingsDialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        settingsLayout = new QHBoxLayout();
        settingsLayout->setObjectName(QStringLiteral("settingsLayout"));
        settingsLayout->setSpacing(0);
        verticalLayout->addLayout(settingsLayout);
        // The expanding policy lets the spacer take up spare height, which keeps the buttons at
        // the bottom edge.
        verticalSpacer = new QSpacerItem(20, 34, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout->addItem(verticalSpacer);
        buttonBox = new QDialogButtonBox(ProjectSettingsDialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        verticalLayout->addWidget(buttonBox);

        // Texts are set apart from construction, so they can be set again without rebuilding the
        // widgets.
        retranslateUi(ProjectSettingsDialog);
        // QDialog::accept is virtual, so this connection still reaches an override in the actual
        // dialog class.
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, ProjectSettingsDialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, ProjectSettingsDialog, &QDialog::reject);
        // Matches slots by the object names of the children, so it has to follow the setObjectName
        // calls.
        QMetaObject::connectSlotsByName(ProjectSettingsDialog);
    }

    void retranslateUi(QDialog* ProjectSettingsDialog)
    {
        ProjectSettingsDialog->setWindowTitle(QCoreApplication::translate("ProjectSettingsDialog", "Project settings"));
    }
};
