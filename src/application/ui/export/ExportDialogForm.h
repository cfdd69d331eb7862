// The form of the export dialog: the group tabs over the preset list, the project's and the preset's settings with
// the estimated size, the error line, the destination folder with "Browse", the name, and Start and Cancel.
#pragma once

#include "widget/MComboBox.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the widget tree of the export dialog and holds plain pointers to its parts, through which
// the dialog's code reaches them. setupUi() has to run first and only once: until then the
// pointers are null, and retranslateUi() dereferences them. It creates the frames and widgets from
// the outside in, sets the texts through retranslateUi() and last ties the button box to the
// dialog. The widgets belong to their Qt parents, so deleting this object deletes none of them.
// Tabs, presets and destination folders are not filled in here.
class Ui_ExportDialog
{
public:
    // The numbers in the layout names do not follow the nesting: verticalLayout_3 stacks the tabs
    // over contentFrame, and verticalLayout_2 lies inside contentFrame.
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* globalFrame = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QTabWidget* tabWidget = nullptr;
    QFrame* contentFrame = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    MComboBox* preset = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* labelProjectSettings = nullptr;
    QLabel* projectSettings = nullptr;
    QToolButton* projectSettingsButton = nullptr;
    QLabel* labelExportSettings = nullptr;
    QLabel* exportSettings = nullptr;
    QToolButton* exportSettingsHelpButton = nullptr;
    QLabel* labelFileSize = nullptr;
    QLabel* fileSize = nullptr;
    QLabel* error = nullptr;
    QFormLayout* formLayout = nullptr;
    QLabel* labelSaveTo = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    MComboBox* destination = nullptr;
    QPushButton* browse = nullptr;
    QLabel* labelName = nullptr;
    QLineEdit* name = nullptr;
    QDialogButtonBox* exportButtonBox = nullptr;

    // The parameter has the name of the dialog class and hides it in this scope. Its type is the
    // plain QDialog, so the form does not depend on the class it is used by.
    void setupUi(QDialog* ExportDialog)
    {
        // A name given before the call is kept, so style sheets and lookups that rely on it still
        // match.
        if (ExportDialog->objectName().isEmpty())
            ExportDialog->setObjectName(QStringLiteral("ExportDialog"));
        // Only the starting size; the layouts still set the minimum, and the user can resize the
        // dialog.
        ExportDialog->resize(717, 481);
        verticalLayout = new QVBoxLayout(ExportDialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);

        globalFrame = new QFrame(ExportDialog);
        globalFrame->setObjectName(QStringLiteral("globalFrame"));
        globalFrame->setFrameShape(QFrame::StyledPanel);
        globalFrame->setFrameShadow(QFrame::Raised);
        verticalLayout_3 = new QVBoxLayout(globalFrame);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(0);
        // Without margins the tab bar and the content frame reach the edges of globalFrame; the
        // content gets its inset from verticalLayout_2, which keeps the style's margins.
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);
        tabWidget = new QTabWidget(globalFrame);
        tabWidget->setObjectName(QStringLiteral("tabWidget"));
        // Titles are neither shortened nor scrolled, so the tabs must all fit side by side; long
        // translations or more groups raise the width the dialog needs.
        tabWidget->setElideMode(Qt::ElideNone);
        tabWidget->setUsesScrollButtons(false);
        verticalLayout_3->addWidget(tabWidget);

        contentFrame = new QFrame(globalFrame);
        contentFrame->setObjectName(QStringLiteral("contentFrame"));
        contentFrame->setFrameShape(QFrame::StyledPanel);
        contentFrame->setFrameShadow(QFrame::Raised);
        verticalLayout_2 = new QVBoxLayout(contentFrame);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        preset = new MComboBox(contentFrame);
        preset->setObjectName(QStringLiteral("preset"));
        // A dynamic property, not one of the widget's own. A style sheet can select on it, but a
        // change after the widget has been polished needs a new polish to show.
        preset->setProperty("styleHint", QStringLiteral("active"));
        verticalLayout_2->addWidget(preset);
        verticalLayout_2->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

        // Made without a parent; addLayout() below hands it to verticalLayout_2. The columns are
        // caption, value, button and an expanding spacer.
        gridLayout = new QGridLayout();
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setHorizontalSpacing(11);
        gridLayout->setVerticalSpacing(15);
        labelProjectSettings = new QLabel(contentFrame);
        labelProjectSettings->setObjectName(QStringLiteral("labelProjectSettings"));
        gridLayout->addWidget(labelProjectSettings, 0, 0);
        projectSettings = new QLabel(contentFrame);
        projectSettings->setObjectName(QStringLiteral("projectSettings"));
        gridLayout->addWidget(projectSettings, 0, 1);
        projectSettingsButton = new QToolButton(contentFrame);
        projectSettingsButton->setObjectName(QStringLiteral("projectSettingsButton"));
        projectSettingsButton->setProperty("styleHint", QStringLiteral("settings"));
        gridLayout->addWidget(projectSettingsButton, 0, 2);
        // Takes up the spare width of the row, so that the button stays beside its value instead
        // of drifting to the right edge.
        gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
        labelExportSettings = new QLabel(contentFrame);
        labelExportSettings->setObjectName(QStringLiteral("labelExportSettings"));
        gridLayout->addWidget(labelExportSettings, 1, 0);
        exportSettings = new QLabel(contentFrame);
        exportSettings->setObjectName(QStringLiteral("exportSettings"));
        gridLayout->addWidget(exportSettings, 1, 1);
        exportSettingsHelpButton = new QToolButton(contentFrame);
        exportSettingsHelpButton->setObjectName(QStringLiteral("exportSettingsHelpButton"));
        exportSettingsHelpButton->setProperty("styleHint", QStringLiteral("help"));
        gridLayout->addWidget(exportSettingsHelpButton, 1, 2);
        gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
        labelFileSize = new QLabel(contentFrame);
        labelFileSize->setObjectName(QStringLiteral("labelFileSize"));
        gridLayout->addWidget(labelFileSize, 2, 0);
        fileSize = new QLabel(contentFrame);
        fileSize->setObjectName(QStringLiteral("fileSize"));
        // Spans columns 1 to 3, since this row has neither a button nor a spacer; a long text
        // therefore does not widen the value column alone.
        gridLayout->addWidget(fileSize, 2, 1, 1, 3);
        verticalLayout_2->addLayout(gridLayout);

        error = new QLabel(contentFrame);
        error->setObjectName(QStringLiteral("error"));
        // Text set here is parsed as markup, which the colour template in retranslateUi() depends
        // on; a literal < or & has to arrive escaped.
        error->setTextFormat(Qt::RichText);
        // A long message grows downwards instead of forcing the dialog wider.
        error->setWordWrap(true);
        verticalLayout_2->addWidget(error);
        verticalLayout_2->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

        formLayout = new QFormLayout();
        formLayout->setObjectName(QStringLiteral("formLayout"));
        // Stated because the default policy depends on the style, and some styles would leave the
        // fields at their preferred width.
        formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        formLayout->setHorizontalSpacing(11);
        formLayout->setVerticalSpacing(15);
        labelSaveTo = new QLabel(contentFrame);
        labelSaveTo->setObjectName(QStringLiteral("labelSaveTo"));
        formLayout->setWidget(0, QFormLayout::LabelRole, labelSaveTo);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(11);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        destination = new MComboBox(contentFrame);
        destination->setObjectName(QStringLiteral("destination"));
        // The user can type a path as well as pick one, so the current text need not match an
        // entry of the list.
        destination->setEditable(true);
        destination->setWidePopupEnabled(false);
        // Stretch 1 gives the spare width to the path, while the button beside it, with stretch 0,
        // keeps its preferred width.
        horizontalLayout->addWidget(destination, 1);
        browse = new QPushButton(contentFrame);
        browse->setObjectName(QStringLiteral("browse"));
        horizontalLayout->addWidget(browse);
        formLayout->setLayout(0, QFormLayout::FieldRole, horizontalLayout);
        labelName = new QLabel(contentFrame);
        labelName->setObjectName(QStringLiteral("labelName"));
        formLayout->setWidget(1, QFormLayout::LabelRole, labelName);
        name = new QLineEdit(contentFrame);
        name->setObjectName(QStringLiteral("name"));
        formLayout->setWidget(1, QFormLayout::FieldRole, name);
        verticalLayout_2->addLayout(formLayout);
        // The one vertically expanding item of this layout: it absorbs extra height and keeps the
        // buttons at the bottom.
        verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        exportButtonBox = new QDialogButtonBox(contentFrame);
        exportButtonBox->setObjectName(QStringLiteral("exportButtonBox"));
        exportButtonBox->setOrientation(Qt::Horizontal);
        // The order of the two buttons follows the platform's style, so look one up by its
        // standard role, not by its position.
        exportButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        exportButtonBox->setCenterButtons(true);
        verticalLayout_2->addWidget(exportButtonBox);

        // With stretch 1 against 0 for the tab widget, extra height goes to the content and not to
        // the tabs.
        verticalLayout_3->addWidget(contentFrame, 1);
        verticalLayout->addWidget(globalFrame);

        // Has to come after the last widget is made, since it writes to widgets from all parts of
        // the form.
        retranslateUi(ExportDialog);
        // accept() is virtual, so the pointer to QDialog's version still runs the override of the
        // actual dialog, with its checks and the export.
        QObject::connect(exportButtonBox, &QDialogButtonBox::accepted, ExportDialog, &QDialog::accept);
        QObject::connect(exportButtonBox, &QDialogButtonBox::rejected, ExportDialog, &QDialog::reject);
    }

    // Can be called again after a change of language, but it also empties the value labels and the
    // error line, so the caller has to fill those in afterwards.
    void retranslateUi(QDialog* ExportDialog)
    {
        // The context equals the class name that tr() uses inside the dialog, so both draw on the
        // same group of translations.
        const auto tr = [](const char* text) { return QCoreApplication::translate("ExportDialog", text); };
        ExportDialog->setWindowTitle(tr("Export"));
        labelProjectSettings->setText(tr("Project settings:"));
        projectSettings->setText(QString());
        projectSettingsButton->setToolTip(tr("Edit project settings"));
        projectSettingsButton->setText(QString());
        labelExportSettings->setText(tr("Export settings:"));
        exportSettings->setText(QString());
        exportSettingsHelpButton->setText(QString());
        labelFileSize->setText(tr("Estimated file size:"));
        fileSize->setText(QString());
        // Keeps the template on the label itself: %1 marks the place of the message, so "No name"
        // would give a coloured paragraph reading "No name". Translations must keep the %1.
        error->setProperty("format", tr("<p style=\"color: #E86E59\">%1</p>"));
        error->setText(QString());
        labelSaveTo->setText(tr("Save to:"));
        browse->setToolTip(tr("Select destination for your exported movie"));
        browse->setText(tr("Browse"));
        labelName->setText(tr("Name:"));
        name->setToolTip(tr("Name your movie"));
    }
};
