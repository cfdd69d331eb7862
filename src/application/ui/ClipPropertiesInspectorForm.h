// The form of the clip properties dialog: a note that changes reach all selected clips, then four blocks (volume,
// speed and image duration; the automatic enhancements; fades, never shown; the transition) and OK, Cancel and
// Restore Defaults. The inspector decides which blocks and rows show, fills the values and sets the page texts.
#pragma once

#include "ClipPropertiesInspector.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the widget tree of the clip dialog, gives it its texts and wires its controls to the
// inspector's private slots, which it can reach as a friend. One call of setupUi does all three in
// that order, so no slot of the inspector runs while the controls are still being made. Private
// helpers make the repeated parts: blocks with a grid, rows inside them, sliders and time edits.
// The fields point at objects that belong to their Qt parents or layouts, so nothing here deletes
// them, and they are null until setupUi has run. retranslateUi can run again later, but only on a
// form already built.
class Ui_ClipPropertiesInspector
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* changesToAllLabels = nullptr;
    QFrame* commonPropertiesFrame = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* volumeLabel = nullptr;
    QFrame* volumeFrame = nullptr;
    QHBoxLayout* volumeLayout = nullptr;
    QSlider* volume = nullptr;
    QSpinBox* volumeSpinbox = nullptr;
    QLabel* volumePixmap = nullptr;
    QLabel* speedLabel = nullptr;
    QFrame* speedFrame = nullptr;
    QHBoxLayout* speedLayout = nullptr;
    // Together with speedValueLabel this stands at the two ends of the speed slider: this label to
    // its left, the other to its right.
    QLabel* label = nullptr;
    QSlider* speed = nullptr;
    QLabel* speedValueLabel = nullptr;
    QLabel* speedIconLabel = nullptr;
    QLabel* durationLabel = nullptr;
    QFrame* durationFrame = nullptr;
    QHBoxLayout* durationLayout = nullptr;
    QTimeEdit* durationEdit = nullptr;
    // A spacer is no QObject and has no parent; the layout it was added to owns and deletes it.
    QSpacerItem* durationSpacer = nullptr;
    QFrame* videoEffectsFrame = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label_7 = nullptr;
    QFrame* magicEnhanceFrame = nullptr;
    QFrame* contrastFrame = nullptr;
    QFrame* saturationFrame = nullptr;
    QFrame* whiteBalanceFrame = nullptr;
    QCheckBox* magicEnhanceCheckBox = nullptr;
    QCheckBox* contrastCheckBox = nullptr;
    QCheckBox* saturationCheckBox = nullptr;
    QCheckBox* whiteBalanceCheckBox = nullptr;
    QFrame* audioEffectsFrame = nullptr;
    QGridLayout* gridLayout_4 = nullptr;
    QLabel* label_11 = nullptr;
    QFrame* fadeInFrame = nullptr;
    QSlider* fadeInSlider = nullptr;
    QSpinBox* spinBox_3 = nullptr;
    QLabel* label_12 = nullptr;
    QFrame* fadeOutFrame = nullptr;
    QSlider* fadeOutSlider = nullptr;
    QSpinBox* spinBox_4 = nullptr;
    QFrame* transitionFrame = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QLabel* label_2 = nullptr;
    QFrame* frame_2 = nullptr;
    QLabel* transitionNameLabel = nullptr;
    QToolButton* removeTransitionButton = nullptr;
    QLabel* label_13 = nullptr;
    QFrame* frame = nullptr;
    QTimeEdit* transitionDurationEdit = nullptr;
    QSpacerItem* transitionSpacer = nullptr;
    QCheckBox* applyToAllTransitions = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    // Meant for one call on a dialog that has no layout yet. The parameter has the same name as
    // the class and hides it in this body, which is why the alias before the connections needs the
    // leading "::" to reach the type.
    void setupUi(ClipPropertiesInspector* ClipPropertiesInspector)
    {
        // A name the caller has already given the dialog is kept. Translation does not depend on
        // it, since retranslateUi passes its context as a fixed text.
        if (ClipPropertiesInspector->objectName().isEmpty())
            ClipPropertiesInspector->setObjectName(QStringLiteral("ClipPropertiesInspector"));
        ClipPropertiesInspector->resize(388, 586);
        verticalLayout = new QVBoxLayout(ClipPropertiesInspector);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(15);
        verticalLayout->setContentsMargins(20, 20, 20, 20);

        changesToAllLabels = new QLabel(ClipPropertiesInspector);
        changesToAllLabels->setObjectName(QStringLiteral("changesToAllLabels"));
        changesToAllLabels->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(changesToAllLabels);

        // Common properties: volume, speed, image duration.
        commonPropertiesFrame = block(ClipPropertiesInspector, "commonPropertiesFrame", gridLayout, "gridLayout");
        // In this grid, label and control frame are separate cells of one line, so hiding a row
        // such as the image duration means hiding both the label and its frame.
        gridLayout->setVerticalSpacing(3);
        volumeLabel = named<QLabel>(commonPropertiesFrame, "volumeLabel");
        gridLayout->addWidget(volumeLabel, 0, 0);
        volumeFrame = row(commonPropertiesFrame, "volumeFrame", volumeLayout);
        volume = slider(volumeFrame, "volume");
        // Keep this range equal to that of the volume box, as each sets the other. If the slider
        // ended at 300, a typed 350 would be cut to 300 there and sent back to the box, changing
        // what the user typed.
        volume->setRange(0, 400);
        volume->setMinimumWidth(100);
        volumeLayout->addWidget(volume);
        // The box takes a typed volume, and a click gives it the keys, so they never go on to a control clicked
        // before it.
        volumeSpinbox = named<QSpinBox>(volumeFrame, "volumeSpinbox");
        // A spin box starts with the range 0 to 99. Without this line, a slider moved to 250 would
        // set the box to 99, and the box would pull the slider back to 99.
        volumeSpinbox->setMaximum(400);
        volumeSpinbox->setButtonSymbols(QAbstractSpinBox::NoButtons);
        volumeSpinbox->setFocusPolicy(Qt::StrongFocus);
        volumeSpinbox->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
        volumeSpinbox->setMaximumWidth(40);
        volumeLayout->addWidget(volumeSpinbox);
        volumePixmap = named<QLabel>(volumeFrame, "volumePixmap");
        volumeLayout->addWidget(volumePixmap);
        gridLayout->addWidget(volumeFrame, 0, 1);

        speedLabel = named<QLabel>(commonPropertiesFrame, "speedLabel");
        gridLayout->addWidget(speedLabel, 1, 0);
        speedFrame = row(commonPropertiesFrame, "speedFrame", speedLayout);
        label = named<QLabel>(speedFrame, "label");
        label->setAlignment(Qt::AlignCenter);
        speedLayout->addWidget(label);
        speed = slider(speedFrame, "speed");
        // Positions are hundredths of a power of ten, as valueToSpeed reads them: -100 gives 0.1,
        // 0 gives normal speed and 100 gives 10. Another range would also need other texts at the
        // slider's ends.
        speed->setRange(-100, 100);
        speed->setSingleStep(1);
        // As the scale is logarithmic, a step multiplies the speed instead of adding to it: 10
        // positions are a factor of 10^0.1, about 1.26, and a single position is about 1.02.
        speed->setPageStep(10);
        speedLayout->addWidget(speed);
        speedValueLabel = named<QLabel>(speedFrame, "speedValueLabel");
        speedValueLabel->setAlignment(Qt::AlignCenter);
        speedLayout->addWidget(speedValueLabel);
        speedIconLabel = named<QLabel>(speedFrame, "speedIconLabel");
        speedLayout->addWidget(speedIconLabel);
        gridLayout->addWidget(speedFrame, 1, 1);

        durationLabel = named<QLabel>(commonPropertiesFrame, "durationLabel");
        gridLayout->addWidget(durationLabel, 2, 0);
        durationFrame = row(commonPropertiesFrame, "durationFrame", durationLayout);
        durationEdit = timeEdit(durationFrame, "durationEdit");
        durationLayout->addWidget(durationEdit);
        // The spacer takes the spare width of the row, so the time edit stays at the left at its
        // own size.
        durationSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        durationLayout->addItem(durationSpacer);
        gridLayout->addWidget(durationFrame, 2, 1);
        // Blocks appear from top to bottom in the order they are added here. A hidden block takes
        // no room in the layout, so the ones below it move up.
        verticalLayout->addWidget(commonPropertiesFrame);

        // Automatic enhancements: one check box per flag, each in a frame of its own.
        videoEffectsFrame = block(ClipPropertiesInspector, "videoEffectsFrame", gridLayout_2, "gridLayout_2");
        // Makes one line of the grid and stores its widgets through the pointer references, so
        // each call fills three fields of the form. The row's layout needs no field: the frame
        // owns it, and the local pointer serves only to add the box and the spacer.
        const auto effect = [&](int line, QLabel*& text, const char* labelName, QFrame*& holder, const char* frameName,
                                QCheckBox*& box, const char* boxName) {
            text = named<QLabel>(videoEffectsFrame, labelName);
            gridLayout_2->addWidget(text, line, 0);
            QHBoxLayout* layout = nullptr;
            holder = row(videoEffectsFrame, frameName, layout);
            box = named<QCheckBox>(holder, boxName);
            // A check box shows its focus only when the keyboard brought it: only the keyboard gives it the keys.
            box->setFocusPolicy(Qt::TabFocus);
            layout->addWidget(box);
            layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
            gridLayout_2->addWidget(holder, line, 1);
        };
        effect(0, label_4, "label_4", magicEnhanceFrame, "magicEnhanceFrame", magicEnhanceCheckBox,
            "magicEnhanceCheckBox");
        effect(1, label_5, "label_5", contrastFrame, "contrastFrame", contrastCheckBox, "contrastCheckBox");
        effect(2, label_6, "label_6", saturationFrame, "saturationFrame", saturationCheckBox, "saturationCheckBox");
        effect(3, label_7, "label_7", whiteBalanceFrame, "whiteBalanceFrame", whiteBalanceCheckBox,
            "whiteBalanceCheckBox");
        verticalLayout->addWidget(videoEffectsFrame);

        // Fades: kept in the form, never shown.
        audioEffectsFrame = block(ClipPropertiesInspector, "audioEffectsFrame", gridLayout_4, "gridLayout_4");
        // The parameter named slider hides the helper of that name, so the control is made with
        // named directly and keeps the default focus policy of a slider. The connections below
        // include none for these controls, and nothing in this form hides the block: that is left
        // to the inspector.
        const auto fade = [&](int line, QLabel*& text, const char* labelName, QFrame*& holder, const char* frameName,
                              QSlider*& slider, const char* sliderName, QSpinBox*& seconds, const char* spinName) {
            text = named<QLabel>(audioEffectsFrame, labelName);
            gridLayout_4->addWidget(text, line, 0);
            QHBoxLayout* layout = nullptr;
            holder = row(audioEffectsFrame, frameName, layout);
            slider = named<QSlider>(holder, sliderName);
            slider->setOrientation(Qt::Horizontal);
            layout->addWidget(slider);
            seconds = named<QSpinBox>(holder, spinName);
            seconds->setReadOnly(true);
            seconds->setButtonSymbols(QAbstractSpinBox::NoButtons);
            layout->addWidget(seconds);
            gridLayout_4->addWidget(holder, line, 1);
        };
        fade(0, label_11, "label_11", fadeInFrame, "fadeInFrame", fadeInSlider, "fadeInSlider", spinBox_3, "spinBox_3");
        fade(1, label_12, "label_12", fadeOutFrame, "fadeOutFrame", fadeOutSlider, "fadeOutSlider", spinBox_4,
            "spinBox_4");
        verticalLayout->addWidget(audioEffectsFrame);

        // The transition: its name with the remove button, its duration, and the apply-to-all box.
        transitionFrame = block(ClipPropertiesInspector, "transitionFrame", gridLayout_3, "gridLayout_3");
        label_2 = named<QLabel>(transitionFrame, "label_2");
        gridLayout_3->addWidget(label_2, 0, 0);
        QHBoxLayout* nameLayout = nullptr;
        frame_2 = row(transitionFrame, "frame_2", nameLayout);
        transitionNameLabel = named<QLabel>(frame_2, "transitionNameLabel");
        // With a fixed width, the remove button stays in place whatever the length of the
        // transition's name; a name wider than 150 pixels is cut off.
        transitionNameLabel->setFixedWidth(150);
        nameLayout->addWidget(transitionNameLabel);
        removeTransitionButton = named<QToolButton>(frame_2, "removeTransitionButton");
        nameLayout->addWidget(removeTransitionButton);
        gridLayout_3->addWidget(frame_2, 0, 1);
        label_13 = named<QLabel>(transitionFrame, "label_13");
        gridLayout_3->addWidget(label_13, 1, 0);
        QHBoxLayout* durationRow = nullptr;
        frame = row(transitionFrame, "frame", durationRow);
        transitionDurationEdit = timeEdit(frame, "transitionDurationEdit");
        transitionDurationEdit->setCurrentSectionIndex(0);
        durationRow->addWidget(transitionDurationEdit);
        transitionSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        durationRow->addItem(transitionSpacer);
        gridLayout_3->addWidget(frame, 1, 1);
        applyToAllTransitions = named<QCheckBox>(transitionFrame, "applyToAllTransitions");
        applyToAllTransitions->setFocusPolicy(Qt::TabFocus);
        gridLayout_3->addWidget(applyToAllTransitions, 2, 0, 1, 2);
        verticalLayout->addWidget(transitionFrame);

        buttonBox = named<QDialogButtonBox>(ClipPropertiesInspector, "buttonBox");
        buttonBox->setOrientation(Qt::Horizontal);
        // OK and Cancel have the accept and reject roles and end the dialog through the accepted
        // and rejected signals. Restore Defaults has the reset role and raises neither, so it is
        // heard only through clicked and leaves the dialog open.
        buttonBox->setStandardButtons(
            QDialogButtonBox::Cancel | QDialogButtonBox::Ok | QDialogButtonBox::RestoreDefaults);
        verticalLayout->addWidget(buttonBox);

        // Must come after the last widget is made, since it writes to nearly all of them without a
        // null check, and before the connections, so that setting texts and display formats here
        // reaches no slot.
        retranslateUi(ClipPropertiesInspector);
        using Inspector = ::ClipPropertiesInspector;
        // The value, time and check box signals connected here fire when code sets a control as
        // well as when the user does. Filling the controls from the model therefore reaches the
        // same slots, which have to tell a fill from an edit.
        QObject::connect(volume, &QSlider::valueChanged, ClipPropertiesInspector, &Inspector::changeVolume);
        QObject::connect(durationEdit, &QTimeEdit::timeChanged, ClipPropertiesInspector, &Inspector::changeDuration);
        // Slider and box follow each other without an endless loop, because setting a value that
        // is already there raises no signal. Slots run in the order of connection, so changeVolume
        // is called while the box still shows the old number; it must use its argument, not the
        // box.
        QObject::connect(volume, &QSlider::valueChanged, volumeSpinbox, &QSpinBox::setValue);
        // The box reaches the inspector only by way of the slider. Typing 150 sends 1, 15 and 150
        // in turn, as the box reports each keystroke, so changeVolume runs for each of them.
        // qOverload picks the signal that carries the number, where the box also has one that
        // carries text.
        QObject::connect(volumeSpinbox, qOverload<int>(&QSpinBox::valueChanged), volume, &QSlider::setValue);
        QObject::connect(transitionDurationEdit, &QTimeEdit::timeChanged, ClipPropertiesInspector,
            &Inspector::changeTransitionDuration);
        // The four boxes share one slot without parameters, so Qt drops the new state. The slot
        // has to find out by itself which box changed and how it now stands.
        QObject::connect(
            magicEnhanceCheckBox, &QCheckBox::stateChanged, ClipPropertiesInspector, &Inspector::changeEffect);
        QObject::connect(contrastCheckBox, &QCheckBox::stateChanged, ClipPropertiesInspector, &Inspector::changeEffect);
        QObject::connect(
            saturationCheckBox, &QCheckBox::stateChanged, ClipPropertiesInspector, &Inspector::changeEffect);
        QObject::connect(
            whiteBalanceCheckBox, &QCheckBox::stateChanged, ClipPropertiesInspector, &Inspector::changeEffect);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, ClipPropertiesInspector, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, ClipPropertiesInspector, &QDialog::reject);
        // The button box raises clicked for every button, and before accepted or rejected. So
        // buttonClicked also runs for OK and Cancel, at a time when the dialog has not closed yet.
        QObject::connect(buttonBox, &QDialogButtonBox::clicked, ClipPropertiesInspector, &Inspector::buttonClicked);
        // Passes the slider's position, not a speed. Position 30, for example, stands for 10^0.3,
        // about twice the normal speed.
        QObject::connect(speed, &QSlider::valueChanged, ClipPropertiesInspector, &Inspector::changeSpeed);
        QObject::connect(
            removeTransitionButton, &QToolButton::clicked, ClipPropertiesInspector, &Inspector::removeTransition);
        // Fires when the box is cleared as well as when it is ticked, and the slot gets no state,
        // so it must read the box to know which it was.
        QObject::connect(applyToAllTransitions, &QCheckBox::stateChanged, ClipPropertiesInspector,
            &Inspector::applyTransitionDurationToAll);
        // Connects slots of the dialog named on_, then an object name, then a signal. A slot added
        // later as on_volume_valueChanged would be connected here by its name alone, so connecting
        // it above too would make it run twice.
        QMetaObject::connectSlotsByName(ClipPropertiesInspector);
    }

    // Can be called again after a change of language. It then also empties the transition's name
    // and resets the speed labels, so values shown there have to be filled in again afterwards.
    void retranslateUi(QDialog* ClipPropertiesInspector)
    {
        // The lookup goes by this context and the English text together. If either changes without
        // the catalogues, translate finds no match and returns the English text.
        const auto tr = [](const char* text) { return QCoreApplication::translate("ClipPropertiesInspector", text); };
        ClipPropertiesInspector->setWindowTitle(QString());
        changesToAllLabels->setText(tr("Changes will be applied to all selected clips."));
        volumeLabel->setText(tr("Video volume"));
        volumeLabel->setToolTip(QString());
        volumeSpinbox->setPrefix(placeholderText(tr("pre"), "pre"));
        volumeSpinbox->setSuffix(placeholderText(tr("suf"), "suf"));
        volumePixmap->setText(QString());
        speedLabel->setText(tr("Video speed"));
        speedLabel->setToolTip(QString());
        // The two ends of the speed scale, 10^-1 and 10^1. They pass through the catalogues, so a
        // language can write its own decimal sign.
        label->setText(tr("0.1"));
        speedValueLabel->setText(tr("10"));
        speedIconLabel->setText(QString());
        durationLabel->setText(tr("Image duration"));
        durationLabel->setToolTip(tr("Set the length of all selected image slides."));
        durationEdit->setToolTip(tr("hh:mm:ss:ms"));
        // Replaces the same format set in timeEdit, as a catalogue may supply another. A
        // translation must stay a valid Qt time format and keep the milliseconds, or a length of
        // 5.2 seconds, now 00:00:05.200, would lose its fraction on screen.
        durationEdit->setDisplayFormat(tr("HH:mm:ss.zzz"));
        // The name goes to the label in the first column and the check box itself stays without
        // text. Both get the same tip, so it appears over either of them.
        const auto effect = [&](QLabel* text, QCheckBox* box, const char* name, const char* tip) {
            text->setText(tr(name));
            text->setToolTip(tr(tip));
            box->setText(QString());
            box->setToolTip(tr(tip));
        };
        effect(label_4, magicEnhanceCheckBox, "Rudur Ivuzedo",
            "Automatically enhance the clip's contrast and saturation.");
        effect(label_5, contrastCheckBox, "Adjust Contrast", "Automatically enhance the selected clip's contrast.");
        effect(
            label_6, saturationCheckBox, "Adjust Saturation", "Automatically enhance the selected clip's saturation.");
        effect(label_7, whiteBalanceCheckBox, "Adjust White Balance",
            "Automatically enhance the selected clip's white balance.");
        label_11->setText(tr("Fade In"));
        spinBox_3->setSuffix(tr(" sec"));
        label_12->setText(tr("Fade Out"));
        spinBox_4->setSuffix(tr(" sec"));
        label_2->setText(tr("Applied transition:"));
        transitionNameLabel->setText(QString());
        removeTransitionButton->setText(QString());
        removeTransitionButton->setToolTip(tr("Remove transition"));
        label_13->setText(tr("Transition duration"));
        label_13->setToolTip(tr("Set the length of the current transition. Note that it cannot be longer than the "
                                "shortest of the clips it connects."));
        transitionDurationEdit->setToolTip(tr("hh:mm:ss:ms"));
        transitionDurationEdit->setDisplayFormat(tr("HH:mm:ss.zzz"));
        applyToAllTransitions->setText(tr("Apply duration to all transitions"));
        applyToAllTransitions->setToolTip(
            tr("The above duration will be applied to all transitions that are currently in your project."));
    }

private:
    // The spin box's prefix and suffix come from the catalogues; an untranslated placeholder shows nothing.
    static QString placeholderText(const QString& translated, const char* placeholder)
    {
        // If a catalogue turns "suf" into " %", a volume of 150 reads "150 %". A catalogue that
        // repeats the placeholder unchanged counts as untranslated.
        return translated == QLatin1String(placeholder) ? QString() : translated;
    }

    // Works for a widget type that can be made from a parent alone. The parent owns the result,
    // and the object name is what style sheets, findChild and connectSlotsByName go by, so it
    // should stay equal to the field's name.
    template <class W> static W* named(QWidget* parent, const char* name)
    {
        auto* widget = new W(parent);
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }

    // A block: a frame without frame whose grid has a label column and a control column of equal stretch.
    static QFrame* block(QWidget* parent, const char* name, QGridLayout*& grid, const char* gridName)
    {
        auto* frame = named<QFrame>(parent, name);
        frame->setFrameShape(QFrame::NoFrame);
        grid = new QGridLayout(frame);
        grid->setObjectName(QString::fromLatin1(gridName));
        // Without its own margins, a block lines up with the others inside the dialog's margin of
        // 20. At the initial width of 388, the two columns share 348 pixels less the gap between
        // them, as far as the minimum widths of their contents allow.
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        return frame;
    }

    // A frame holding a row of controls.
    static QFrame* row(QWidget* parent, const char* name, QHBoxLayout*& layout)
    {
        auto* frame = named<QFrame>(parent, name);
        frame->setFrameShape(QFrame::NoFrame);
        // Making the layout with the frame as parent installs it there and gives it to the frame,
        // so a caller may pass a local pointer and forget it.
        layout = new QHBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        return frame;
    }

    // The sliders never show a focus here, so they take no keys: a click moves them without taking the keys, which a
    // slider would otherwise turn into changes unseen. The volume box beside one takes typed values.
    static QSlider* slider(QWidget* parent, const char* name)
    {
        auto* control = named<QSlider>(parent, name);
        control->setOrientation(Qt::Horizontal);
        control->setFocusPolicy(Qt::NoFocus);
        return control;
    }

    static QTimeEdit* timeEdit(QWidget* parent, const char* name)
    {
        auto* edit = named<QTimeEdit>(parent, name);
        // Only a click gives a time edit the keys. Tab passes it by and, unlike with the default
        // policy of spin boxes, turning the wheel over it does not give it the focus, so an edit
        // that has the focus was chosen by the user.
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // The format comes before the current section, because a section can be made current only
        // if the format shows it.
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss.zzz"));
        edit->setCurrentSection(QDateTimeEdit::HourSection);
        return edit;
    }
};
