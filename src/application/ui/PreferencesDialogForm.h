// The form of the preferences: the language, the folders for projects, exported movies and recorded audio (each with
// a browse button), and three check boxes whose clickable labels toggle them; OK and Cancel.
#pragma once

#include "widget/MLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

// Builds the preferences form from three private helpers, for a caption, a folder row and a check
// row, and keeps plain pointers to the results. The grid has two columns: captions stand in rows
// 0, 2, 4 and 6 with their field one row below, across both columns, and the check boxes fill rows
// 8 to 10. Qt's parent tree and the layouts own what is created here, so nothing is deleted by
// this object.
class Ui_PreferencesDialog
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* labelLanguage = nullptr;
    QComboBox* languageComboBox = nullptr;
    QLabel* labelProjectPath = nullptr;
    QFrame* projectFrame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLineEdit* projectSavePath = nullptr;
    QToolButton* projectSavePathButton = nullptr;
    QLabel* labelVideoSavePath = nullptr;
    QFrame* resultFrame = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLineEdit* videoSavePath = nullptr;
    QToolButton* videoSavePathButton = nullptr;
    QLabel* labelAudioRecordPath = nullptr;
    QFrame* audioRecordFrame = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QLineEdit* audioRecordPath = nullptr;
    QToolButton* audioRecordPathButton = nullptr;
    QCheckBox* checkForUpdatesCheckBox = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    MLabel* checkForUpdatesLabel = nullptr;
    QCheckBox* statisticsCheckBox = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    MLabel* statisticsLabel = nullptr;
    QCheckBox* newProjectCheckBox = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    MLabel* newProjectLabel = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    // Creates the grid before the first helper call, because the helpers add their widgets to
    // gridLayout without testing it. To insert a row, shift the row numbers passed to the calls
    // after it; two items given the same cell would overlap.
    void setupUi(QDialog* PreferencesDialog)
    {
        if (PreferencesDialog->objectName().isEmpty())
            PreferencesDialog->setObjectName(QStringLiteral("PreferencesDialog"));
        PreferencesDialog->resize(450, 420);
        verticalLayout = new QVBoxLayout(PreferencesDialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        gridLayout = new QGridLayout();
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setHorizontalSpacing(11);
        gridLayout->setVerticalSpacing(15);

        // Captions are created without text; retranslateUi fills them in at the end.
        labelLanguage = label(PreferencesDialog, "labelLanguage", 0);
        languageComboBox = new QComboBox(PreferencesDialog);
        languageComboBox->setObjectName(QStringLiteral("languageComboBox"));
        gridLayout->addWidget(languageComboBox, 1, 0, 1, 2);
        labelProjectPath = label(PreferencesDialog, "labelProjectPath", 2);
        // The frame comes back as the return value, while the layout, line edit and button are
        // written straight into the members passed by reference.
        projectFrame = folderRow(PreferencesDialog, 3, "projectFrame", horizontalLayout, "horizontalLayout",
            projectSavePath, "projectSavePath", projectSavePathButton, "projectSavePathButton");
        projectSavePathButton->setProperty("styleHint", QVariant(QStringLiteral("browse")));
        labelVideoSavePath = label(PreferencesDialog, "labelVideoSavePath", 4);
        resultFrame = folderRow(PreferencesDialog, 5, "resultFrame", horizontalLayout_2, "horizontalLayout_2",
            videoSavePath, "videoSavePath", videoSavePathButton, "videoSavePathButton");
        resultFrame->setLineWidth(0);
        videoSavePathButton->setProperty("styleHint", QVariant(QStringLiteral("browse")));
        labelAudioRecordPath = label(PreferencesDialog, "labelAudioRecordPath", 6);
        audioRecordFrame = folderRow(PreferencesDialog, 7, "audioRecordFrame", horizontalLayout_6, "horizontalLayout_6",
            audioRecordPath, "audioRecordPath", audioRecordPathButton, "audioRecordPathButton");

        // Box, layout and label all reach their members through reference parameters, so each call
        // has to name its own three members; reusing one would overwrite the pointer of an earlier
        // row.
        checkRow(PreferencesDialog, 8, checkForUpdatesCheckBox, "checkForUpdatesCheckBox", horizontalLayout_3,
            "horizontalLayout_3", checkForUpdatesLabel, "checkForUpdatesLabel");
        checkRow(PreferencesDialog, 9, statisticsCheckBox, "statisticsCheckBox", horizontalLayout_4,
            "horizontalLayout_4", statisticsLabel, "statisticsLabel");
        checkRow(PreferencesDialog, 10, newProjectCheckBox, "newProjectCheckBox", horizontalLayout_5,
            "horizontalLayout_5", newProjectLabel, "newProjectLabel");
        verticalLayout->addLayout(gridLayout);

        // The spacer sits between the grid and the buttons in the outer layout, so extra height
        // opens a gap there and keeps the buttons at the bottom edge.
        verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout->addItem(verticalSpacer);
        buttonBox = new QDialogButtonBox(PreferencesDialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        verticalLayout->addWidget(buttonBox);

        // Runs after the last widget is created, since it writes to the members directly.
        retranslateUi(PreferencesDialog);
        // accept is virtual, so the pointer to QDialog::accept still runs the override of the
        // dialog passed in. That is why this header can take a plain QDialog and needs no include
        // of the dialog's own class. Cancel goes to reject, which passes by the code that writes
        // the settings.
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, PreferencesDialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, PreferencesDialog, &QDialog::reject);
        QMetaObject::connectSlotsByName(PreferencesDialog);
    }

    void retranslateUi(QDialog* PreferencesDialog)
    {
        // Texts are looked up under this context name; changing it would detach them from their
        // translations.
        const auto tr = [](const char* text) { return QCoreApplication::translate("PreferencesDialog", text); };
        PreferencesDialog->setWindowTitle(tr("Preferences"));
        labelLanguage->setText(tr("Language"));
        labelProjectPath->setText(tr("Directory for project files:"));
        projectSavePathButton->setText(tr("..."));
        labelVideoSavePath->setText(tr("Directory for resulted video:"));
        videoSavePathButton->setText(tr("..."));
        labelAudioRecordPath->setText(tr("Directory for recorded audio files"));
        audioRecordPathButton->setText(tr("..."));
        audioRecordPathButton->setProperty("styleHint", QVariant(tr("browse")));
        checkForUpdatesCheckBox->setText(QString());
        // The wording goes to the label, while the box's own text stays empty: a QCheckBox cannot
        // wrap its text, and the label can. The ampersands of the three labels mark different
        // letters, A, S and n, so a new row needs another one.
        checkForUpdatesLabel->setOriginalText(tr("&Automatically check for updates"));
        statisticsCheckBox->setText(QString());
        statisticsLabel->setOriginalText(tr("&Send anonymous usage stats to Korrin"));
        newProjectCheckBox->setText(QString());
        newProjectLabel->setOriginalText(tr("Show 'Create &new project' window on start"));
    }

private:
    // Adds a caption across both columns. The name is the Qt object name, not the visible text.
    QLabel* label(QDialog* dialog, const char* name, int row)
    {
        auto* text = new QLabel(dialog);
        text->setObjectName(QString::fromLatin1(name));
        gridLayout->addWidget(text, row, 0, 1, 2);
        return text;
    }

    // Puts a line edit and its browse button into a frame that spans both columns of the given
    // row. With no spacing or margins the two touch and look like one field. Edit and button are
    // children of the frame, so hiding or disabling the frame affects them together. What the
    // button does is left to the dialog, which connects it.
    QFrame* folderRow(QDialog* dialog, int row, const char* frameName, QHBoxLayout*& layout, const char* layoutName,
        QLineEdit*& edit, const char* editName, QToolButton*& button, const char* buttonName)
    {
        auto* frame = new QFrame(dialog);
        frame->setObjectName(QString::fromLatin1(frameName));
        layout = new QHBoxLayout(frame);
        layout->setObjectName(QString::fromLatin1(layoutName));
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        edit = new QLineEdit(frame);
        edit->setObjectName(QString::fromLatin1(editName));
        layout->addWidget(edit);
        button = new QToolButton(frame);
        button->setObjectName(QString::fromLatin1(buttonName));
        layout->addWidget(button);
        gridLayout->addWidget(frame, row, 0, 1, 2);
        return frame;
    }

    // Splits a check row in two: the bare box goes into column 0, and a layout with the label and
    // a spacer into column 1. This lets a long translated text wrap beside the box instead of
    // below it.
    void checkRow(QDialog* dialog, int row, QCheckBox*& box, const char* boxName, QHBoxLayout*& layout,
        const char* layoutName, MLabel*& text, const char* labelName)
    {
        box = new QCheckBox(dialog);
        box->setObjectName(QString::fromLatin1(boxName));
        gridLayout->addWidget(box, row, 0);
        layout = new QHBoxLayout();
        layout->setObjectName(QString::fromLatin1(layoutName));
        text = new MLabel(dialog);
        text->setObjectName(QString::fromLatin1(labelName));
        text->setWordWrap(true);
        text->setEliding(false);
        text->setBuddy(box);
        layout->addWidget(text);
        layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        // Index 0 is the label; the stretch gives it the spare width, so it wraps as late as
        // possible.
        layout->setStretch(0, 1);
        gridLayout->addLayout(layout, row, 1);
        // box is a reference parameter, but capturing it by value copies the pointer it refers to,
        // so the lambda stays valid after this method returns. Passing box as the context object
        // also drops the connection when the check box is destroyed. The animated click toggles
        // the box as a click on it would.
        QObject::connect(text, &MLabel::clicked, box, [box] { box->animateClick(); });
    }
};
