// The form of the project settings: frame size (a preset list, width and height fields with the keep-aspect toggle),
// resize method with its help button, sample rate and channels. The style sheet draws the toggle and the help button.
#pragma once

#include "ProjectSettingsWidget.h"

#include "widget/MComboBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

// Builds and wires the child widgets of one ProjectSettingsWidget and keeps pointers to them.
// setupUi has to run once before a pointer is used: until then they are null, and a second run
// would try to give the widget a second top layout, which Qt refuses.
class Ui_ProjectSettingsWidget
{
public:
    // None of these pointers owns its object. The widget is the parent of the controls and of the
    // grid, and deletes them, so the pointers must not be used after the widget is gone.
    QGridLayout* gridLayout = nullptr;
    QLabel* whLabel = nullptr;
    QLabel* resizeLabel = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLineEdit* width = nullptr;
    QLabel* xLabel = nullptr;
    QLineEdit* height = nullptr;
    QToolButton* resizeHelp = nullptr;
    QLabel* channelsLabel = nullptr;
    QToolButton* keepRatioButton = nullptr;
    MComboBox* channels = nullptr;
    MComboBox* resizeMethod = nullptr;
    MComboBox* geometry = nullptr;
    MComboBox* sampleRate = nullptr;
    QLabel* sampleLabel = nullptr;

    // The parameter hides the class name inside the body. The &ProjectSettingsWidget::slot
    // expressions below still compile because a name in front of :: is looked up among types and
    // namespaces only.
    void setupUi(ProjectSettingsWidget* ProjectSettingsWidget)
    {
        if (ProjectSettingsWidget->objectName().isEmpty())
            ProjectSettingsWidget->setObjectName(QStringLiteral("ProjectSettingsWidget"));
        ProjectSettingsWidget->resize(404, 162);
        gridLayout = new QGridLayout(ProjectSettingsWidget);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(0, 0, 0, 0);
        gridLayout->setHorizontalSpacing(11);
        gridLayout->setVerticalSpacing(15);
        // Word wrap lets a long translated caption grow in height instead of widening its column.
        // The name arrives as a run-time argument, so QStringLiteral, which needs a literal, can't
        // be used here.
        const auto label = [&](QLabel*& target, const char* name) {
            target = new QLabel(ProjectSettingsWidget);
            target->setObjectName(QString::fromLatin1(name));
            target->setWordWrap(true);
        };
        const auto combo = [&](MComboBox*& target, const char* name) {
            target = new MComboBox(ProjectSettingsWidget);
            target->setObjectName(QString::fromLatin1(name));
            target->setEliding(false);
        };
        label(whLabel, "whLabel");
        gridLayout->addWidget(whLabel, 0, 0);
        label(resizeLabel, "resizeLabel");
        gridLayout->addWidget(resizeLabel, 0, 2);
        combo(geometry, "geometry");
        // Spans columns 0 and 1, so the list is as wide as the size fields and the toggle together
        // in row 2.
        gridLayout->addWidget(geometry, 1, 0, 1, 2);
        combo(resizeMethod, "resizeMethod");
        gridLayout->addWidget(resizeMethod, 1, 2);
        resizeHelp = new QToolButton(ProjectSettingsWidget);
        resizeHelp->setObjectName(QStringLiteral("resizeHelp"));
        // A dynamic property that a style sheet selector can match. A change after the widget has
        // been polished shows only once the style is applied again.
        resizeHelp->setProperty("styleHint", QVariant(QStringLiteral("help")));
        gridLayout->addWidget(resizeHelp, 1, 3);
        // Created without a parent, since the widget already has its top layout; addLayout below
        // hands it to the grid.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        width = new QLineEdit(ProjectSettingsWidget);
        width->setObjectName(QStringLiteral("width"));
        horizontalLayout->addWidget(width);
        xLabel = new QLabel(ProjectSettingsWidget);
        xLabel->setObjectName(QStringLiteral("xLabel"));
        horizontalLayout->addWidget(xLabel);
        height = new QLineEdit(ProjectSettingsWidget);
        height->setObjectName(QStringLiteral("height"));
        horizontalLayout->addWidget(height);
        gridLayout->addLayout(horizontalLayout, 2, 0);
        keepRatioButton = new QToolButton(ProjectSettingsWidget);
        keepRatioButton->setObjectName(QStringLiteral("keepRatioButton"));
        keepRatioButton->setCheckable(true);
        keepRatioButton->setChecked(true);
        gridLayout->addWidget(keepRatioButton, 2, 1);
        label(sampleLabel, "sampleLabel");
        gridLayout->addWidget(sampleLabel, 3, 0, 1, 2);
        label(channelsLabel, "channelsLabel");
        gridLayout->addWidget(channelsLabel, 3, 2);
        combo(sampleRate, "sampleRate");
        gridLayout->addWidget(sampleRate, 4, 0, 1, 2);
        combo(channels, "channels");
        gridLayout->addWidget(channels, 4, 2);
        // Columns 0 and 2 share the spare width equally. Columns 1 and 3, with the two buttons,
        // have stretch 0 and stay near their natural width.
        gridLayout->setColumnStretch(0, 1);
        gridLayout->setColumnStretch(2, 1);

        retranslateUi(ProjectSettingsWidget);
        // The form puts no items into the box, so the first item added later moves the index from
        // -1 to 0 and already calls the slot, unless signals are blocked.
        QObject::connect(geometry, qOverload<int>(&QComboBox::currentIndexChanged), ProjectSettingsWidget,
            &ProjectSettingsWidget::displayResolution);
        // editingFinished comes on Return or loss of focus, not on setText, so a slot may write
        // into the other field without starting a loop between the two.
        QObject::connect(
            width, &QLineEdit::editingFinished, ProjectSettingsWidget, &ProjectSettingsWidget::widthEdited);
        QObject::connect(
            height, &QLineEdit::editingFinished, ProjectSettingsWidget, &ProjectSettingsWidget::heightEdited);
        QObject::connect(
            resizeHelp, &QToolButton::clicked, ProjectSettingsWidget, &ProjectSettingsWidget::showResizeTooltip);
        // clicked follows a user's click or click(), not setChecked, so code that switches the
        // toggle has to update the tooltip itself.
        QObject::connect(keepRatioButton, &QToolButton::clicked, ProjectSettingsWidget,
            &ProjectSettingsWidget::updateKeepAspectRatioTooltip);
        // Looks for slots named on_<object name>_<signal>, so it has to follow the creation and
        // naming of the children.
        QMetaObject::connectSlotsByName(ProjectSettingsWidget);
    }

    // Sets texts only and leaves entries, values and the toggle state alone, so it can run again
    // after a change of language.
    void retranslateUi(QWidget* ProjectSettingsWidget)
    {
        const auto tr = [](const char* text) { return QCoreApplication::translate("ProjectSettingsWidget", text); };
        ProjectSettingsWidget->setWindowTitle(tr("Project settings"));
        whLabel->setText(tr("With x Height"));
        resizeLabel->setText(tr("Resize method"));
        resizeHelp->setText(QString());
        xLabel->setText(tr("\u00d7"));
        keepRatioButton->setToolTip(tr("Scale proportionally"));
        keepRatioButton->setText(QString());
        sampleLabel->setText(tr("Sample rate"));
        channelsLabel->setText(tr("Channels"));
    }
};
