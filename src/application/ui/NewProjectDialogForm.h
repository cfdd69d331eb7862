// The form of the new project dialog: the two preset buttons and "Open recent project", the advanced-settings toggle
// with the frame that receives the project settings form, the "Don't show this again" box and OK.
#pragma once

#include "NewProjectDialog.h"

#include "widget/MLabel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

// Builds the dialog's widgets and keeps plain pointers to them. The widgets belong to the dialog
// through Qt's parent tree and the layouts and spacers to the layout that holds them, so this
// object deletes nothing. The grid has three columns and six rows: heading, preset buttons,
// advanced toggle, settings frame, a stretching gap, and the bottom row with the check box and OK.
// The pointers are null until setupUi has run.
class Ui_NewProjectDialog
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* wideScreenButton = nullptr;
    QToolButton* stdScreenButton = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QToolButton* openButton = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    MLabel* advancedSettingsLabel = nullptr;
    QToolButton* showAdvancedButton = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    QLabel* stdSettingsLabel = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QCheckBox* dontShowCheckBox = nullptr;
    MLabel* dontShowLabel = nullptr;
    QSpacerItem* horizontalSpacer_3 = nullptr;
    // Whether this frame is shown decides which of its two fixed heights the dialog takes in
    // rescale.
    QFrame* settingsFrame = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;

    // Takes the concrete dialog class instead of QDialog because the buttons connect to slots that
    // only this class has. The parameter bears the class's name, yet "NewProjectDialog::" still
    // finds the class, since name lookup before "::" passes over variables.
    void setupUi(NewProjectDialog* NewProjectDialog)
    {
        if (NewProjectDialog->objectName().isEmpty())
            NewProjectDialog->setObjectName(QStringLiteral("NewProjectDialog"));
        // Only a starting size: equal minimum and maximum widths hold the width at 440, and the
        // dialog's constructor fixes the height through rescale once this method has returned.
        NewProjectDialog->resize(440, 216);
        QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        NewProjectDialog->setSizePolicy(policy);
        NewProjectDialog->setMinimumWidth(440);
        NewProjectDialog->setMaximumWidth(440);
        verticalLayout = new QVBoxLayout(NewProjectDialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        gridLayout = new QGridLayout();
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setHorizontalSpacing(11);
        gridLayout->setVerticalSpacing(15);

        stdSettingsLabel = new QLabel(NewProjectDialog);
        stdSettingsLabel->setObjectName(QStringLiteral("stdSettingsLabel"));
        gridLayout->addWidget(stdSettingsLabel, 0, 0, 1, 3);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(13);
        // Creates a button, stores it in the member passed by reference and gives it the style
        // hint shared by the whole row. The button opening a project uses it too but is not made
        // checkable, as it has no state to show.
        const auto preset = [&](QToolButton*& target, const char* name) {
            target = new QToolButton(NewProjectDialog);
            target->setObjectName(QString::fromLatin1(name));
            target->setProperty("styleHint", QVariant(QStringLiteral("projectPreset")));
        };
        preset(wideScreenButton, "wideScreenButton");
        // Neither preset button is auto-exclusive, so selectRatio can leave both unchecked for a
        // frame size that is neither 16:9 nor 4:3.
        wideScreenButton->setCheckable(true);
        wideScreenButton->setMinimumSize(72, 40);
        horizontalLayout->addWidget(wideScreenButton);
        preset(stdScreenButton, "stdScreenButton");
        stdScreenButton->setCheckable(true);
        stdScreenButton->setMinimumSize(72, 40);
        horizontalLayout->addWidget(stdScreenButton);
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);
        preset(openButton, "openButton");
        openButton->setMinimumHeight(40);
        horizontalLayout->addWidget(openButton);
        gridLayout->addLayout(horizontalLayout, 1, 0, 1, 3);

        showAdvancedButton = new QToolButton(NewProjectDialog);
        showAdvancedButton->setObjectName(QStringLiteral("showAdvancedButton"));
        showAdvancedButton->setCheckable(true);
        gridLayout->addWidget(showAdvancedButton, 2, 0);
        advancedSettingsLabel = new MLabel(NewProjectDialog);
        advancedSettingsLabel->setObjectName(QStringLiteral("advancedSettingsLabel"));
        advancedSettingsLabel->setEliding(false);
        gridLayout->addWidget(advancedSettingsLabel, 2, 1);
        horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        gridLayout->addItem(horizontalSpacer_2, 2, 2);

        settingsFrame = new QFrame(NewProjectDialog);
        settingsFrame->setObjectName(QStringLiteral("settingsFrame"));
        settingsFrame->setFrameShape(QFrame::NoFrame);
        // Left empty here; the dialog's constructor puts the settings widget in. With no margins
        // or spacing that widget fills the frame edge to edge.
        horizontalLayout_3 = new QHBoxLayout(settingsFrame);
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(0);
        horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
        gridLayout->addWidget(settingsFrame, 3, 0, 1, 3);

        verticalSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
        gridLayout->addItem(verticalSpacer, 4, 0, 1, 3);

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(11);
        dontShowCheckBox = new QCheckBox(NewProjectDialog);
        dontShowCheckBox->setObjectName(QStringLiteral("dontShowCheckBox"));
        horizontalLayout_2->addWidget(dontShowCheckBox);
        dontShowLabel = new MLabel(NewProjectDialog);
        dontShowLabel->setObjectName(QStringLiteral("dontShowLabel"));
        dontShowLabel->setEliding(false);
        dontShowLabel->setBuddy(dontShowCheckBox);
        horizontalLayout_2->addWidget(dontShowLabel);
        horizontalSpacer_3 = new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_2->addItem(horizontalSpacer_3);
        // Index 1 is the label, which therefore takes the spare width ahead of the spacer after
        // it.
        horizontalLayout_2->setStretch(1, 1);
        gridLayout->addLayout(horizontalLayout_2, 5, 0, 1, 2);

        buttonBox = new QDialogButtonBox(NewProjectDialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok);
        gridLayout->addWidget(buttonBox, 5, 2);

        gridLayout->setColumnStretch(0, 1);
        gridLayout->setColumnStretch(1, 1);
        // Row 4 holds just the vertical spacer. As the one row with a stretch factor it takes the
        // spare height, which keeps the bottom row at the lower edge.
        gridLayout->setRowStretch(4, 1);
        verticalLayout->addLayout(gridLayout);

        // Has to follow the creation of the widgets, since it uses their pointers without a null
        // check.
        retranslateUi(NewProjectDialog);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, NewProjectDialog, &NewProjectDialog::accept);
        QObject::connect(openButton, &QToolButton::clicked, NewProjectDialog, &NewProjectDialog::openProject);
        QObject::connect(stdScreenButton, &QToolButton::clicked, NewProjectDialog, &NewProjectDialog::selectStdScreen);
        QObject::connect(
            wideScreenButton, &QToolButton::clicked, NewProjectDialog, &NewProjectDialog::selectWideScreen);
        // A click on the label animates a real click of the button, so both toggled and clicked
        // follow as if the button itself had been pressed. The lambda copies the button's pointer
        // and does not refer to this form object, which the dialog destroys before its child
        // widgets.
        QObject::connect(advancedSettingsLabel, &MLabel::clicked, showAdvancedButton,
            [button = showAdvancedButton] { button->animateClick(); });
        QObject::connect(
            dontShowLabel, &MLabel::clicked, dontShowCheckBox, [box = dontShowCheckBox] { box->animateClick(); });
        // The button emits toggled before clicked, so the frame is already shown or hidden when
        // rescale looks at it. Calling setChecked from code emits toggled alone: the frame would
        // change but the height would not, unless rescale is called as well.
        QObject::connect(showAdvancedButton, &QToolButton::toggled, settingsFrame, &QFrame::setVisible);
        QObject::connect(showAdvancedButton, &QToolButton::clicked, NewProjectDialog, &NewProjectDialog::rescale);
        // Connects slots named on_<object>_<signal> by object name. The dialog declares none, so
        // the explicit connections above do the work.
        QMetaObject::connectSlotsByName(NewProjectDialog);
    }

    void retranslateUi(QDialog* NewProjectDialog)
    {
        // The first argument is the translation context; the texts are found in a catalogue only
        // under this name.
        const auto tr = [](const char* text) { return QCoreApplication::translate("NewProjectDialog", text); };
        NewProjectDialog->setWindowTitle(tr("New project"));
        stdSettingsLabel->setText(tr("Create new project:"));
        wideScreenButton->setToolTip(tr("Widescreen movie (16:9)"));
        wideScreenButton->setText(tr("16:9"));
        stdScreenButton->setToolTip(tr("4:3"));
        stdScreenButton->setText(tr("4:3"));
        openButton->setText(tr("Open recent project"));
        showAdvancedButton->setProperty("styleHint", QVariant(tr("spoiler")));
        showAdvancedButton->setText(QString());
        // The two characters open and close a left-to-right embedding, so the text between them is
        // laid out left to right even inside a right-to-left interface.
        advancedSettingsLabel->setText(QStringLiteral("\u202a") + tr("Advanced settings") + QStringLiteral("\u202c"));
        advancedSettingsLabel->setOriginalText(tr("Advanced settings"));
        dontShowCheckBox->setText(QString());
        dontShowLabel->setOriginalText(tr("Don't show this again"));
    }
};
